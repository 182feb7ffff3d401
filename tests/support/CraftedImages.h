// Image files built byte by byte for the tests of the loaders and of what decoding them holds:
// valid pictures of any size that cost little on disk (so that a decoder would really decode them),
// and the malformed ones a hostile file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// A zlib stream of `count` zero bytes, two bits for 258 of them: 676 MB fit in 655 KB.
Bytes zlibZeros(std::uint64_t count);
// A zlib stream that holds `data` uncompressed.
Bytes zlibStored(const Bytes& data);

struct PngRecipe {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int colourType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    bool transparency = false;        // a tRNS chunk: a colour key, or alpha for the palette
    std::uint64_t extraInflated = 0;  // zero bytes that the stream inflates to beyond the rows
    std::size_t chunkBytes = 0;       // the compressed rows in chunks of at most this many bytes; 0: one
};

// The bytes that a PNG's rows inflate to, a filter byte before each row of each pass.
std::uint64_t pngRowBytes(const PngRecipe& recipe);
// A complete, valid PNG whose rows are zeros: black (or the first palette colour), and a
// decompression bomb when large.
Bytes craftedPng(const PngRecipe& recipe);
// The same with the compressed stream given.
Bytes pngWithStream(const PngRecipe& recipe, const Bytes& stream);
// Black grey, RGB or RGBA by channel count (1, 3, 4), of 8 or 16 bits a channel.
Bytes blackPng(std::uint32_t width, std::uint32_t height, int channels, int bitDepth = 8);

struct JpegRecipe {
    int width = 8;
    int height = 8;
    int components = 3;  // 1, 3 or 4
    int horizontal = 1;  // the first component's sampling; the others are sampled 1 x 1
    int vertical = 1;
    bool progressive = false;
};

// A valid JPEG of one grey: every coefficient zero, two bits a block (one in a progressive scan of
// the DC coefficients alone).
Bytes craftedJpeg(const JpegRecipe& recipe);

// A valid Radiance picture of one colour, run-length encoded where stb_image reads it so.
Bytes hdrPicture(int width, int height);
// A Radiance picture whose first scanline starts with a run of no pixels.
Bytes hdrWithEmptyRun(int width, int height);

// A binary PGM (one channel) or PPM (three) of 8 or 16 bits a channel.
Bytes pnmPicture(int width, int height, int channels, int bitDepth);
// A GIF screen with one frame that draws no pixel.
Bytes gifPicture(int width, int height);
// An uncompressed PSD of three channels.
Bytes psdPicture(int width, int height);

void writeBytes(const std::string& path, const Bytes& bytes);
