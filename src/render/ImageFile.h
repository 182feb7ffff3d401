// ImageFile: an image file read once through the checked read, what its bytes declare and what
// decoding them holds; stb_image decodes those bytes and never opens the file, so whatever takes
// the file's place after its check cannot reach the decoder. Also the upload of a decoded picture,
// which GL may still refuse.
#pragma once

#include "render/AssetFile.h"
#include "render/ImageDecodeCost.h"
#include "render/ImageHeader.h"

#include <glad/gl.h>
#include <stb_image.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What loading one image may hold at once, its file's bytes and the decoder's buffers together:
// 15 times what the program's largest, the snow normal map, holds (8.3 MiB).
inline constexpr std::uint64_t maxImageDecodeBytes = std::uint64_t(128) << 20;

struct ImageFile {
    std::string path;
    AssetFileState state = AssetFileState::Missing;
    std::vector<unsigned char> bytes;   // the whole file when state is Usable
    std::optional<ImageHeader> header;  // when stb_image can decode the bytes safely
    bool withinBudget = true;           // false: a budget shared by several images refused it
};

// A folder, a FIFO or a device is refused before anything is read, and so is a file larger than
// `maxFileBytes`.
inline ImageFile readImageFile(const std::string& path, std::uintmax_t maxFileBytes = maxImageFileBytes)
{
    ImageFile file;
    file.path = path;
    AssetFileContents contents = readAssetFile(path, maxFileBytes);
    file.state = contents.state;
    file.bytes = std::move(contents.bytes);
    if (file.state == AssetFileState::Usable)
        file.header = readImageHeader(file.bytes.data(), file.bytes.size(), maxImageDecodeBytes);
    return file;
}

// What loading the file for `request` holds at its peak: its bytes and the decoder's buffers.
inline std::uint64_t imageLoadBytes(const ImageFile& file, ImageRequest request)
{
    return file.bytes.size() + (file.header ? imageDecodeBytes(*file.header, request) : 0);
}

// True when the file may be decoded for `request`: it was read, declares a picture no more than
// `maxSide` pixels a side (0: no such limit), keeps within maxImageDecodeBytes and any budget it
// shares, and stb_image reads it soundly.
inline bool imageDecodable(const ImageFile& file, ImageRequest request, int maxSide)
{
    if (file.state != AssetFileState::Usable || !file.header || !file.withinBudget)
        return false;
    const ImageHeader& header = *file.header;
    if (maxSide > 0 && (header.width > maxSide || header.height > maxSide))
        return false;
    return !decoderOverreads(header, request) && imageLoadBytes(file, request) <= maxImageDecodeBytes;
}

// Tests only: runs after an image file was checked and read, just before stb_image decodes it.
inline void (*beforeImageDecode)(const std::string& path) = nullptr;

// stb_image on the file's bytes: 8-bit samples, `channels` of them a pixel (0: the file's count).
inline unsigned char* decodeImage(const ImageFile& file, int channels, int* width, int* height, int* fileChannels)
{
    if (beforeImageDecode != nullptr)
        beforeImageDecode(file.path);
    return stbi_load_from_memory(file.bytes.data(), static_cast<int>(file.bytes.size()), width, height,
                                 fileChannels, channels);
}

// The same as 32-bit floats.
inline float* decodeFloatImage(const ImageFile& file, int channels, int* width, int* height, int* fileChannels)
{
    if (beforeImageDecode != nullptr)
        beforeImageDecode(file.path);
    return stbi_loadf_from_memory(file.bytes.data(), static_cast<int>(file.bytes.size()), width, height,
                                  fileChannels, channels);
}

// Level 0 of `target` on the texture bound to it, from tightly packed rows (one- and three-channel
// rows need not be a multiple of four bytes long); the unpack alignment ends as it was. GL may still
// refuse the image (out of memory, a pixel buffer left bound): the line then names the file left
// black rather than let it vanish without a word. True when the image was taken.
inline bool uploadImage(GLenum target, GLenum format, int width, int height, const unsigned char* pixels,
                        const std::string& path)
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
