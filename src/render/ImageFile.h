// ImageFile: the checks an image file passes before stb_image decodes it (a regular file within the
// file cap, whose header, read with stbi_info, declares a picture that the driver takes and that
// memory can sensibly hold: a few hundred bytes of PNG can declare 26000 x 26000 pixels), and the
// upload of the decoded picture, which GL may still refuse.
#pragma once

#include "render/AssetFile.h"

#include <glad/gl.h>
#include <stb_image.h>

#include <cstdint>
#include <iostream>

// The decoded pixels of one image, at most: 256 MiB, an 8192 x 8192 RGBA picture. The program's
// largest image, the snow normal map, needs 3 MiB.
inline constexpr std::uint64_t maxDecodedImageBytes = std::uint64_t(256) << 20;

// True when the file's picture can be decoded at `bytesPerChannel` bytes for each of `channels`
// channels (0: the file's own count) within `maxSide` pixels a side (0: no such limit) and
// maxDecodedImageBytes. The path is looked at without being opened first, so a folder, a FIFO or a
// device is refused before stb_image opens anything; a refused file fails as one that cannot be
// decoded.
inline bool imageFileFits(const char* path, int channels, int bytesPerChannel, int maxSide)
{
    if (inspectAssetFile(path, maxImageFileBytes) != AssetFileState::Usable)
        return false;
    int width = 0;
    int height = 0;
    int fileChannels = 0;
    if (stbi_info(path, &width, &height, &fileChannels) == 0 || width <= 0 || height <= 0)
        return false;
    if (maxSide > 0 && (width > maxSide || height > maxSide))
        return false;
    std::uint64_t decodedBytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                                 static_cast<std::uint64_t>(channels > 0 ? channels : fileChannels) *
                                 static_cast<std::uint64_t>(bytesPerChannel);
    return decodedBytes <= maxDecodedImageBytes;
}

// Level 0 of `target` on the texture bound to it, from tightly packed rows (one- and three-channel
// rows need not be a multiple of four bytes long); the unpack alignment ends as it was. GL may still
// refuse the image (out of memory, a pixel buffer left bound): the line then names the file left
// black rather than let it vanish without a word. True when the image was taken.
inline bool uploadImage(GLenum target, GLenum format, int width, int height, const unsigned char* pixels,
                        const char* path)
{
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(target, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    GLint uploadedWidth = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &uploadedWidth);
    if (uploadedWidth == 0)
        std::cout << "OpenGL refused the texture image of " << path << std::endl;
    return uploadedWidth != 0;
}
