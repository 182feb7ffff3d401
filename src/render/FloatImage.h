// FloatImage and loadFloatImage: an image decoded into memory as 32-bit floats, such as the track
// brush; no texture is made.
#pragma once

#include "render/ImageFile.h"

#include <iostream>

// Copies share one pixel array, which nothing frees; whoever releases it uses stbi_image_free.
struct FloatImage {
    int width = 0;
    int height = 0;
    int channels = 0; // the file's own count, even when another count was requested
    float* data = nullptr;
};

// requestedChannels 0 keeps the file's count, 1 to 4 force that count. 8-bit colour values arrive as
// (v / 255)^2.2 and alpha as v / 255. On failure data is null and every size is 0. No texture is
// made, so only the memory cap bounds the picture; a file whose decoding would hold more, or one
// that is not a regular file, fails without being decoded.
inline FloatImage loadFloatImage(ImageFile file, int requestedChannels)
{
    FloatImage image;
    if (imageDecodable(file, ImageRequest{requestedChannels, ImageSamples::Floats}, 0))
        image.data = decodeFloatImage(file, requestedChannels, &image.width, &image.height, &image.channels);
    if (image.data == nullptr) {
        std::cout << "Failed to load texture!" << std::endl;
        // The decoder may have filled in sizes before it gave up.
        image.width = 0;
        image.height = 0;
        image.channels = 0;
    }
    return image;
}

// The file read once through the checked read, then as above.
inline FloatImage loadFloatImage(const char* path, int requestedChannels)
{
    return loadFloatImage(readImageFile(path), requestedChannels);
}
