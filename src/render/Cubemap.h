// loadCubemap and loadCubemapFace: the sky box's cube-map texture, made from six face images that lie
// in one folder.
#pragma once

#include "render/ImageFile.h"

#include <glad/gl.h>
#include <stb_image.h>

#include <iostream>
#include <string>

// Uploads one face into the cube map bound on the active unit. The path is the directory followed
// directly by the file name, so the directory must end with a separator. A face that is not a
// regular file, or whose header declares more than the driver's largest cube map or the memory cap,
// fails as one that cannot be decoded, without being decoded.
inline void loadCubemapFace(const std::string& directory, const std::string& fileName, GLenum target)
{
    std::string path = directory + fileName;
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxSide);
    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;
    if (imageFileFits(path.c_str(), 3, 1, maxSide))
        pixels = stbi_load(path.c_str(), &width, &height, nullptr, 3);
    if (pixels == nullptr) {
        std::cout << "Failed to load texture!" << std::endl;
        return;
    }
    if (width != height) {
        // GL refuses a face that is not square; the cube map is then incomplete, so say which.
        std::cout << "Cube map face is not square: " << path << " is " << width << " x " << height << std::endl;
    } else {
        uploadImage(target, GL_RGB, width, height, pixels, path.c_str());
    }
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
    };
    const Face faces[] = {{"posx.jpg", GL_TEXTURE_CUBE_MAP_POSITIVE_X}, {"negx.jpg", GL_TEXTURE_CUBE_MAP_NEGATIVE_X},
                          {"posy.jpg", GL_TEXTURE_CUBE_MAP_POSITIVE_Y}, {"negy.jpg", GL_TEXTURE_CUBE_MAP_NEGATIVE_Y},
                          {"posz.jpg", GL_TEXTURE_CUBE_MAP_POSITIVE_Z}, {"negz.jpg", GL_TEXTURE_CUBE_MAP_NEGATIVE_Z}};
    for (const Face& face : faces)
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
