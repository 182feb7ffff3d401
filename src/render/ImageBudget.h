// ImageBudget: what a set of images may hold while they load, handed out image by image before the
// first is decoded; an image beyond what is left is refused and fails as a missing file does.
#pragma once

#include "render/AssetFile.h"
#include "render/Cubemap.h"
#include "render/ImageFile.h"

#include <algorithm>
#include <cstdint>
#include <string>

class ImageBudget {
public:
    explicit ImageBudget(std::uint64_t bytes) : left(bytes) {}

    // The file read within what is left, and kept for decoding when what that holds for `request`
    // fits too. A file that its loader refuses for its bytes or what decoding them holds takes
    // nothing; one that only the driver's limits rule out (wider than its largest texture, a face
    // that is not square) is still charged, since those are asked of GL at the upload.
    ImageFile read(const std::string& path, ImageRequest request)
    {
        ImageFile file = readImageFile(path, std::min<std::uint64_t>(maxImageFileBytes, left));
        if (imageDecodable(file, request, 0))
            file.withinBudget = take(imageLoadBytes(file, request));
        return file;
    }

    // The six faces, kept or refused together: a cube map lacking a face is incomplete.
    CubemapFiles readCubemap(const std::string& directory)
    {
        CubemapFiles files = readCubemapFiles(directory, left);
        if (!take(cubemapLoadBytes(files)))
            for (ImageFile& face : files.faces)
                face.withinBudget = false;
        return files;
    }

private:
    bool take(std::uint64_t bytes)
    {
        if (bytes > left)
            return false;
        left -= bytes;
        return true;
    }

    std::uint64_t left;
};
