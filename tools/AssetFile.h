// AssetFile: the shared command line and file writing of the asset generators. Every generator is
// started with the assets folder as its one argument and writes its files below it.
#pragma once

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gen {

// The assets folder from the command line, or an empty path after printing the usage line.
inline std::filesystem::path assetsFolder(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ASSETS_FOLDER\n", argc > 0 ? argv[0] : "generator");
        return {};
    }
    return std::filesystem::path(argv[1]);
}

// Creates the folder that will hold `file`; false (with a message) when that fails.
inline bool prepareFolder(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", file.parent_path().string().c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

inline uint8_t toByte(double value)
{
    double scaled = std::floor(value * 255.0 + 0.5);
    return static_cast<uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

// 8-bit pixels, rows from the top, channels interleaved.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> pixels;

    Image(int width, int height, int channels)
        : width(width), height(height), channels(channels),
          pixels(static_cast<size_t>(width) * height * channels, 0)
    {
    }

    uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
};

inline bool writePng(const std::filesystem::path& file, const Image& image)
{
    if (!prepareFolder(file))
        return false;
    // The default level, fixed here so the bytes never depend on a library default.
    stbi_write_png_compression_level = 8;
    if (stbi_write_png(file.string().c_str(), image.width, image.height, image.channels, image.pixels.data(),
                       image.width * image.channels) == 0) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

// Quality 95 keeps the full colour resolution (no chroma subsampling), which smooth skies need.
inline bool writeJpg(const std::filesystem::path& file, const Image& image)
{
    if (!prepareFolder(file))
        return false;
    if (stbi_write_jpg(file.string().c_str(), image.width, image.height, image.channels, image.pixels.data(),
                       95) == 0) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

inline bool writeText(const std::filesystem::path& file, const std::string& text)
{
    if (!prepareFolder(file))
        return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

} // namespace gen
