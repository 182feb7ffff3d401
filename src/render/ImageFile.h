// ImageFile: an image file read into memory with its header checked by stbi_info, so that the
// decoder never starts on a picture larger than the driver takes or than memory can sensibly hold
// (a few hundred bytes of PNG can declare 26000 x 26000 pixels).
#pragma once

#include "render/AssetFile.h"

#include <stb_image.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The decoded pixels of one image, at most: 256 MiB, an 8192 x 8192 RGBA picture. The program's
// largest image, the snow normal map, needs 3 MiB.
inline constexpr std::uint64_t maxDecodedImageBytes = std::uint64_t(256) << 20;

// The file's bytes, ready for stbi_load_from_memory or stbi_loadf_from_memory, when its picture can
// be decoded at `bytesPerChannel` bytes for each of `channels` channels (0: the file's own count)
// within `maxSide` pixels a side (0: no such limit) and maxDecodedImageBytes. Nothing otherwise, as
// for a missing file or one that stb_image cannot read.
inline std::optional<std::vector<unsigned char>> readImageFile(const std::string& path, int channels,
                                                               int bytesPerChannel, int maxSide)
{
    AssetFileContents file = readAssetFile(path, maxImageFileBytes);
    if (file.state != AssetFileState::Usable || file.bytes.empty())
        return std::nullopt;
    int width = 0;
    int height = 0;
    int fileChannels = 0;
    if (stbi_info_from_memory(file.bytes.data(), static_cast<int>(file.bytes.size()), &width, &height,
                              &fileChannels) == 0)
        return std::nullopt;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    if (maxSide > 0 && (width > maxSide || height > maxSide))
        return std::nullopt;
    std::uint64_t decodedBytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                                 static_cast<std::uint64_t>(channels > 0 ? channels : fileChannels) *
                                 static_cast<std::uint64_t>(bytesPerChannel);
    if (decodedBytes > maxDecodedImageBytes)
        return std::nullopt;
    return std::move(file.bytes);
}
