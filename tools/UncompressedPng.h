// UncompressedPng: writes a PNG whose rows are stored as they are, unfiltered and in uncompressed
// deflate blocks. The program decodes such a file at the speed of a copy, where inflating and
// unfiltering a compressed one costs it tens of milliseconds at every start; the file is larger.
#pragma once

#include "AssetFile.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gen {

namespace png {

inline std::uint32_t crc32(const std::vector<std::uint8_t>& bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

inline std::uint32_t adler32(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

inline void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Length, type, data and the checksum of type and data.
inline void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBigEndian32(out, crc32(typed));
}

} // namespace png

inline bool writeUncompressedPng(const std::filesystem::path& file, const Image& image)
{
    static const std::uint8_t colourTypes[5] = {0, 0, 4, 2, 6};  // by channel count: grey, grey and alpha, RGB, RGBA

    // Every row behind its filter byte, 0: no filter.
    const size_t rowBytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.channels);
    std::vector<std::uint8_t> rows;
    rows.reserve((rowBytes + 1) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(0);
        const std::uint8_t* row = image.pixels.data() + rowBytes * static_cast<size_t>(y);
        rows.insert(rows.end(), row, row + rowBytes);
    }

    // A zlib stream of stored blocks, each at most 65535 bytes behind its header.
    std::vector<std::uint8_t> stream = {0x78, 0x01};  // deflate with a 32 KiB window, no dictionary
    const size_t maxBlock = 65535;
    size_t at = 0;
    do {
        const size_t length = std::min(maxBlock, rows.size() - at);
        const bool last = at + length == rows.size();
        stream.insert(stream.end(), {static_cast<std::uint8_t>(last ? 1 : 0), static_cast<std::uint8_t>(length & 0xFF),
                                     static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(~length & 0xFF),
                                     static_cast<std::uint8_t>((~length >> 8) & 0xFF)});
        const auto block = rows.begin() + static_cast<std::ptrdiff_t>(at);
        stream.insert(stream.end(), block, block + static_cast<std::ptrdiff_t>(length));
        at += length;
    } while (at < rows.size());
    png::putBigEndian32(stream, png::adler32(rows));

    std::vector<std::uint8_t> header;
    png::putBigEndian32(header, static_cast<std::uint32_t>(image.width));
    png::putBigEndian32(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, colourTypes[image.channels], 0, 0, 0});  // 8 bits, deflate, no interlace

    std::vector<std::uint8_t> out = {137, 80, 78, 71, 13, 10, 26, 10};
    png::putChunk(out, "IHDR", header);
    png::putChunk(out, "IDAT", stream);
    png::putChunk(out, "IEND", {});

    return writeText(file, std::string(out.begin(), out.end()));  // written in binary, byte for byte
}

} // namespace gen
