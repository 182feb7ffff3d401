// ImageFile: the checks an image file passes before stb_image decodes it (a regular file within the
// file cap, whose header declares a picture that the driver takes and that memory can sensibly
// hold: a few hundred bytes of PNG can declare 26000 x 26000 pixels), and the upload of the decoded
// picture, which GL may still refuse.
#pragma once

#include "render/AssetFile.h"

#include <glad/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>

// The decoded pixels of one image, at most: 64 MiB, a 4096 x 4096 RGBA picture. The program's
// largest image, the snow normal map, needs 3 MiB.
inline constexpr std::uint64_t maxDecodedImageBytes = std::uint64_t(64) << 20;

// What an image file's header declares.
struct ImageHeader {
    int width = 0;
    int height = 0;
    int channels = 0;
    int bytesPerChannel = 1;  // 2 for a 16-bit PNG
};

// Reads the header through the checked opening, so that a folder, a FIFO or a device is refused
// before stb_image opens anything. False when the file cannot be used or declares no picture.
inline bool readImageHeader(const char* path, ImageHeader& header)
{
    AssetFileState state = AssetFileState::Usable;
    std::FILE* file = openAssetFile(path, maxImageFileBytes, state);
    if (file == nullptr)
        return false;
    header = ImageHeader();
    bool declared = stbi_info_from_file(file, &header.width, &header.height, &header.channels) != 0;
    if (declared && stbi_is_16_bit_from_file(file) != 0)
        header.bytesPerChannel = 2;
    std::fclose(file);
    return declared && header.width > 0 && header.height > 0;
}

// The largest buffer that decoding the picture into `channels` channels (0: the file's own count)
// of `bytesPerChannel` bytes holds: stb_image decodes at the file's own channels and depth, then
// converts the channels at that depth, then the depth.
inline std::uint64_t decodedImageBytes(const ImageHeader& header, int channels, int bytesPerChannel)
{
    const std::uint64_t pixels = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    const std::uint64_t fileBytes = static_cast<std::uint64_t>(header.channels) * header.bytesPerChannel;
    const std::uint64_t converted = static_cast<std::uint64_t>(channels > 0 ? channels : header.channels) *
                                    std::max(header.bytesPerChannel, bytesPerChannel);
    return pixels * std::max(fileBytes, converted);
}

// True when the declared picture can be decoded into `channels` channels (0: the file's own count)
// of `bytesPerChannel` bytes within `maxSide` pixels a side (0: no such limit) and
// maxDecodedImageBytes.
inline bool imageHeaderFits(const ImageHeader& header, int channels, int bytesPerChannel, int maxSide)
{
    if (maxSide > 0 && (header.width > maxSide || header.height > maxSide))
        return false;
    return decodedImageBytes(header, channels, bytesPerChannel) <= maxDecodedImageBytes;
}

// The same for a file, whose header is read first. A refused file fails as one that cannot be
// decoded, without being decoded.
inline bool imageFileFits(const char* path, int channels, int bytesPerChannel, int maxSide)
{
    ImageHeader header;
    return readImageHeader(path, header) && imageHeaderFits(header, channels, bytesPerChannel, maxSide);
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
