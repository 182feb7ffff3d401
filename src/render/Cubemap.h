// loadCubemap and loadCubemapFace: the sky box's cube-map texture, made from six face images that lie
// in one folder.
#pragma once

#include "render/ImageFile.h"

#include <glad/gl.h>
#include <stb_image.h>

#include <cstdint>
#include <iostream>
#include <string>

// The six decoded faces together, at most: 96 MiB, six 2048 x 2048 faces. The program's own sky
// needs 18 MiB. A face alone keeps to maxDecodedImageBytes as well.
inline constexpr std::uint64_t maxDecodedCubemapBytes = std::uint64_t(96) << 20;

enum class CubemapFaceCheck { Usable, Refused, NotSquare };

// What a face's header allows, before it is decoded: a face that is not a regular file, cannot be
// decoded, or declares more than the driver's largest cube map or the memory cap is refused; GL
// refuses a face that is not square, which leaves the cube map incomplete.
inline CubemapFaceCheck checkCubemapFace(const std::string& path, ImageHeader& header)
{
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxSide);
    if (!readImageHeader(path.c_str(), header) || !imageHeaderFits(header, 3, 1, maxSide))
        return CubemapFaceCheck::Refused;
    return header.width == header.height ? CubemapFaceCheck::Usable : CubemapFaceCheck::NotSquare;
}

// The line of a face that is not decoded: a refused one gets the line of a missing one.
inline void reportUnusedCubemapFace(const std::string& path, CubemapFaceCheck check, const ImageHeader& header)
{
    if (check == CubemapFaceCheck::NotSquare)
        std::cout << "Cube map face is not square: " << path << " is " << header.width << " x " << header.height
                  << std::endl;
    else
        std::cout << "Failed to load texture!" << std::endl;
}

// Uploads one face into the cube map bound on the active unit. The path is the directory followed
// directly by the file name, so the directory must end with a separator. A face that its header
// rules out is reported and not decoded.
inline void loadCubemapFace(const std::string& directory, const std::string& fileName, GLenum target)
{
    std::string path = directory + fileName;
    ImageHeader header;
    CubemapFaceCheck check = checkCubemapFace(path, header);
    if (check != CubemapFaceCheck::Usable) {
        reportUnusedCubemapFace(path, check, header);
        return;
    }
    int width = 0;
    int height = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, nullptr, 3);
    if (pixels == nullptr) {
        std::cout << "Failed to load texture!" << std::endl;
        return;
    }
    uploadImage(target, GL_RGB, width, height, pixels, path.c_str());
    stbi_image_free(pixels);
}

// Always returns a new texture name; faces that fail are reported and left out, and the rest still
// load. Leaves GL_TEXTURE0 as the active unit.
inline unsigned int loadCubemap(const std::string& directory)
{
    unsigned int texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);

    struct Face {
        const char* fileName;
        GLenum target;
        CubemapFaceCheck check;
        ImageHeader header;
    };
    Face faces[] = {{"posx.jpg", GL_TEXTURE_CUBE_MAP_POSITIVE_X, {}, {}},
                    {"negx.jpg", GL_TEXTURE_CUBE_MAP_NEGATIVE_X, {}, {}},
                    {"posy.jpg", GL_TEXTURE_CUBE_MAP_POSITIVE_Y, {}, {}},
                    {"negy.jpg", GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, {}, {}},
                    {"posz.jpg", GL_TEXTURE_CUBE_MAP_POSITIVE_Z, {}, {}},
                    {"negz.jpg", GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, {}, {}}};

    // Every header is read before any face is decoded: a cube map lacking a face, or beyond what
    // the six may cost together, is incomplete or refused, and every decode for it would be wasted.
    // The faces of a set beyond the budget all get the line of a missing face.
    std::uint64_t decodedBytes = 0;
    for (Face& face : faces) {
        face.check = checkCubemapFace(directory + face.fileName, face.header);
        if (face.check == CubemapFaceCheck::Usable)
            decodedBytes += decodedImageBytes(face.header, 3, 1);
    }
    const bool withinBudget = decodedBytes <= maxDecodedCubemapBytes;
    for (const Face& face : faces) {
        if (face.check != CubemapFaceCheck::Usable)
            reportUnusedCubemapFace(directory + face.fileName, face.check, face.header);
        else if (!withinBudget)
            std::cout << "Failed to load texture!" << std::endl;
    }
    if (withinBudget)
        for (const Face& face : faces)
            if (face.check == CubemapFaceCheck::Usable)
                loadCubemapFace(directory, face.fileName, face.target);

    // Faces of different sizes are each accepted by GL but make the cube map incomplete.
    GLint firstSize = 0;
    for (const Face& face : faces) {
        GLint size = 0;
        glGetTexLevelParameteriv(face.target, 0, GL_TEXTURE_WIDTH, &size);
        if (size == 0)
            continue;
        if (firstSize == 0) {
            firstSize = size;
        } else if (size != firstSize) {
            std::cout << "Cube map faces are not all of one size in " << directory << std::endl;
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
