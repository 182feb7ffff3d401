// loadCubemap and loadCubemapFace: the sky box's cube-map texture, made from six face images that lie
// in one folder.
#pragma once

#include "render/ImageFile.h"

#include <glad/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <string>

// What loading the six faces may hold together, their files' bytes and the decoder's buffers: 2.3
// times what the program's own sky holds (42 MiB). A face alone keeps to maxImageDecodeBytes as well.
inline constexpr std::uint64_t maxCubemapDecodeBytes = std::uint64_t(96) << 20;

// Three 8-bit channels a face, whatever the file holds (stb_image drops alpha or expands grey).
inline constexpr ImageRequest cubemapFaceRequest{3, ImageSamples::Bytes};

struct CubemapFace {
    const char* fileName;
    GLenum target;
};

// The faces in the order they load.
inline constexpr CubemapFace cubemapFaces[6] = {
    {"posx.jpg", GL_TEXTURE_CUBE_MAP_POSITIVE_X}, {"negx.jpg", GL_TEXTURE_CUBE_MAP_NEGATIVE_X},
    {"posy.jpg", GL_TEXTURE_CUBE_MAP_POSITIVE_Y}, {"negy.jpg", GL_TEXTURE_CUBE_MAP_NEGATIVE_Y},
    {"posz.jpg", GL_TEXTURE_CUBE_MAP_POSITIVE_Z}, {"negz.jpg", GL_TEXTURE_CUBE_MAP_NEGATIVE_Z}};

// A sky box folder's six face files, each read once through the checked read, in face order.
struct CubemapFiles {
    std::string directory;
    std::array<ImageFile, 6> faces;
};

// The path of a face is the directory followed directly by the file name, so the directory must end
// with a separator. The six files together keep to `maxFileBytes`: a face beyond what the faces
// before it left is refused as too large, without being read.
inline CubemapFiles readCubemapFiles(const std::string& directory, std::uint64_t maxFileBytes = maxCubemapDecodeBytes)
{
    CubemapFiles files;
    files.directory = directory;
    std::uint64_t left = maxFileBytes;
    for (size_t i = 0; i < files.faces.size(); ++i) {
        const std::uint64_t maxFaceBytes = std::min<std::uint64_t>(maxImageFileBytes, left);
        files.faces[i] = readImageFile(directory + cubemapFaces[i].fileName, maxFaceBytes);
        left -= files.faces[i].bytes.size();
    }
    return files;
}

// What loading the faces that may be decoded holds, their files' bytes included.
inline std::uint64_t cubemapLoadBytes(const CubemapFiles& files)
{
    std::uint64_t bytes = 0;
    for (const ImageFile& face : files.faces)
        if (imageDecodable(face, cubemapFaceRequest, 0))
            bytes += imageLoadBytes(face, cubemapFaceRequest);
    return bytes;
}

enum class CubemapFaceCheck { Usable, Refused, NotSquare };

// What a face allows before it is decoded: a face that is not a regular file, cannot be decoded,
// or declares more than the driver's largest cube map or whose decoding would hold more than the
// memory cap is refused; GL refuses a face that is not square, which leaves the cube map incomplete.
inline CubemapFaceCheck checkCubemapFace(const ImageFile& face)
{
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxSide);
    if (!imageDecodable(face, cubemapFaceRequest, maxSide))
        return CubemapFaceCheck::Refused;
    return face.header->width == face.header->height ? CubemapFaceCheck::Usable : CubemapFaceCheck::NotSquare;
}

// The line of a face that is not decoded: a refused one gets the line of a missing one.
inline void reportUnusedCubemapFace(const ImageFile& face, CubemapFaceCheck check)
{
    if (check == CubemapFaceCheck::NotSquare)
        std::cout << "Cube map face is not square: " << face.path << " is " << face.header->width << " x "
                  << face.header->height << std::endl;
    else
        std::cout << "Failed to load texture!" << std::endl;
}

// Uploads a face that loadCubemap has checked into the cube map bound on the active unit, decoded
// from the bytes that were checked.
inline void loadCubemapFace(const ImageFile& face, GLenum target)
{
    int width = 0;
    int height = 0;
    unsigned char* pixels = decodeImage(face, cubemapFaceRequest.channels, &width, &height, nullptr);
    if (pixels == nullptr) {
        std::cout << "Failed to load texture!" << std::endl;
        return;
    }
    uploadImage(target, GL_RGB, width, height, pixels, face.path);
    stbi_image_free(pixels);
}

// One face on its own: the file read once through the checked read; a face that it rules out is
// reported and not decoded.
inline void loadCubemapFace(const std::string& directory, const std::string& fileName, GLenum target)
{
    ImageFile face = readImageFile(directory + fileName);
    CubemapFaceCheck check = checkCubemapFace(face);
    if (check == CubemapFaceCheck::Usable)
        loadCubemapFace(face, target);
    else
        reportUnusedCubemapFace(face, check);
}

// Always returns a new texture name; faces that fail are reported and left out, and the rest still
// load. Leaves GL_TEXTURE0 as the active unit.
inline unsigned int loadCubemap(CubemapFiles files)
{
    unsigned int texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);

    // Every face is checked before any is decoded: a cube map lacking a face, or beyond what the six
    // may hold together, is incomplete or refused, and every decode for it would be wasted. The
    // faces of a set beyond the budget all get the line of a missing face.
    CubemapFaceCheck checks[6] = {};
    std::uint64_t decodedBytes = 0;
    for (size_t i = 0; i < files.faces.size(); ++i) {
        checks[i] = checkCubemapFace(files.faces[i]);
        if (checks[i] == CubemapFaceCheck::Usable)
            decodedBytes += imageLoadBytes(files.faces[i], cubemapFaceRequest);
    }
    const bool withinBudget = decodedBytes <= maxCubemapDecodeBytes;
    for (size_t i = 0; i < files.faces.size(); ++i) {
        if (checks[i] != CubemapFaceCheck::Usable)
            reportUnusedCubemapFace(files.faces[i], checks[i]);
        else if (!withinBudget)
            std::cout << "Failed to load texture!" << std::endl;
    }
    if (withinBudget)
        for (size_t i = 0; i < files.faces.size(); ++i)
            if (checks[i] == CubemapFaceCheck::Usable)
                loadCubemapFace(files.faces[i], cubemapFaces[i].target);

    // Faces of different sizes are each accepted by GL but make the cube map incomplete.
    GLint firstSize = 0;
    for (const CubemapFace& face : cubemapFaces) {
        GLint size = 0;
        glGetTexLevelParameteriv(face.target, 0, GL_TEXTURE_WIDTH, &size);
        if (size == 0)
            continue;
        if (firstSize == 0) {
            firstSize = size;
        } else if (size != firstSize) {
            std::cout << "Cube map faces are not all of one size in " << files.directory << std::endl;
            break;
        }
    }

    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);

    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return texture;
}

// The six files read once through the checked read, then as above.
inline unsigned int loadCubemap(const std::string& directory) { return loadCubemap(readCubemapFiles(directory)); }
