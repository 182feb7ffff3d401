// loadTexture: a mipmapped, repeating 2D texture made from a PNG or JPG file with the file's own
// channel count.
#pragma once

#include "render/ImageFile.h"

#include <glad/gl.h>
#include <stb_image.h>

#include <iostream>

// 8-bit samples, the file's own channel count.
inline constexpr ImageRequest textureRequest{0, ImageSamples::Bytes};

// Always returns a new texture name; when the file cannot be decoded (or has two channels) the
// texture is left without an image, which GL samples as (0, 0, 0, 1). A file that is not a regular
// file, or whose header declares a picture beyond the driver's largest texture or whose decoding
// would hold more than the memory cap, counts as one that cannot be decoded, and is not decoded.
inline unsigned int loadTexture(ImageFile file)
{
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = nullptr;
    if (imageDecodable(file, textureRequest, maxSide))
        pixels = decodeImage(file, textureRequest.channels, &width, &height, &channels);
    if (pixels == nullptr)
        std::cout << "Failed to load texture!" << std::endl;

    unsigned int texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);

    GLenum format = 0;
    if (channels == 1)
        format = GL_RED;
    else if (channels == 3)
        format = GL_RGB;
    else if (channels == 4)
        format = GL_RGBA;

    bool uploaded = pixels != nullptr && format != 0 &&
                    uploadImage(GL_TEXTURE_2D, format, width, height, pixels, file.path);
    // Without a base image there is nothing to build the chain from, and GL would reject the call.
    if (uploaded)
        glGenerateMipmap(GL_TEXTURE_2D);

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    stbi_image_free(pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The file read once through the checked read, then as above.
inline unsigned int loadTexture(const char* path) { return loadTexture(readImageFile(path)); }
