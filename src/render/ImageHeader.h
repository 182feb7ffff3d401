// ImageHeader: what an image file's bytes declare, read the way stb_image (2.27) reads them: the
// kind of file, the picture's size and channels, and for PNG and JPEG the layout on which what a
// decode holds depends. Bytes that would make stb_image spin or hold what no header shows declare
// nothing.
#pragma once

#include <stb_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

// stb_image picks its decoder by the first bytes, PNG first; Other stands for BMP, GIF, PSD, PIC and TGA.
enum class ImageFormat { Png, Jpeg, Hdr, Pnm, Other };

// A PNG's chunks, as stb_image gathers and inflates them.
struct PngLayout {
    int bitDepth = 8;
    bool paletted = false;
    bool transparency = false;  // a tRNS chunk: a colour key, or alpha for the palette
    bool interlaced = false;
    std::uint64_t rowBytes = 0;              // the inflated rows as stb_image first sizes their buffer
    std::uint64_t inflatedBytes = 0;         // what the compressed rows really inflate to
    std::uint64_t compressedCapacity = 0;    // the buffer stb_image gathers the compressed rows in
    std::uint64_t compressedGrowthPeak = 0;  // that buffer's old and new block together, as it grows
};

// A JPEG's frame: how its components are sampled, and whether it is progressive.
struct JpegFrame {
    int components = 0;
    int horizontal[4] = {};
    int vertical[4] = {};
    bool progressive = false;
};

struct ImageHeader {
    ImageFormat format = ImageFormat::Other;
    int width = 0;
    int height = 0;
    int channels = 0;         // what a decode that asks for no particular count returns
    int bytesPerChannel = 1;  // 2 for a 16-bit PNG, PSD or PNM
    PngLayout png;
    JpegFrame jpeg;
};

inline std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
           std::uint32_t(bytes[3]);
}

inline ImageFormat imageFormat(const unsigned char* bytes, size_t size)
{
    static const unsigned char pngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (size >= 8 && std::memcmp(bytes, pngSignature, 8) == 0)
        return ImageFormat::Png;
    // A JPEG's first marker, start of image, may follow any number of fill bytes.
    if (size >= 2 && bytes[0] == 0xFF) {
        size_t at = 1;
        while (at < size && bytes[at] == 0xFF)
            ++at;
        if (at < size && bytes[at] == 0xD8)
            return ImageFormat::Jpeg;
    }
    if (stbi_is_hdr_from_memory(bytes, static_cast<int>(size)) != 0)
        return ImageFormat::Hdr;
    if (size >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6'))
        return ImageFormat::Pnm;
    return ImageFormat::Other;
}

// The frame header that stb_image decodes by: the markers from the start of image walked as it
// walks them, up to the first start of frame. Empty where it would fail before one.
inline std::optional<JpegFrame> readJpegFrame(const unsigned char* bytes, size_t size)
{
    size_t at = 0;
    const int none = -1;
    auto marker = [&]() {
        if (at >= size || bytes[at] != 0xFF) {
            ++at;
            return none;
        }
        while (at < size && bytes[at] == 0xFF)
            ++at;
        return at < size ? int(bytes[at++]) : 0;
    };
    auto isFrame = [](int m) { return m == 0xC0 || m == 0xC1 || m == 0xC2; };
    if (marker() != 0xD8)
        return std::nullopt;
    int m = marker();
    while (!isFrame(m)) {
        // Tables, restart interval, application data and comments: stb_image reads nothing else.
        const bool segment = m == 0xC4 || m == 0xDB || m == 0xDD || (m >= 0xE0 && m <= 0xEF) || m == 0xFE;
        if (!segment || at + 2 > size)
            return std::nullopt;
        const size_t length = (size_t(bytes[at]) << 8) | bytes[at + 1];
        if (length < 2)
            return std::nullopt;
        at += length;
        m = marker();
        while (m == none) {
            if (at >= size)
                return std::nullopt;
            m = marker();
        }
    }
    // Length, precision, height, width, component count, then three bytes a component.
    if (at + 8 > size)
        return std::nullopt;
    JpegFrame frame;
    frame.progressive = m == 0xC2;
    frame.components = bytes[at + 7];
    const bool counted = frame.components == 1 || frame.components == 3 || frame.components == 4;
    if (!counted || at + 8 + 3 * size_t(frame.components) > size)
        return std::nullopt;
    for (int i = 0; i < frame.components; ++i) {
        const unsigned char sampling = bytes[at + 9 + 3 * size_t(i)];
        frame.horizontal[i] = sampling >> 4;
        frame.vertical[i] = sampling & 15;
        if (frame.horizontal[i] < 1 || frame.horizontal[i] > 4 || frame.vertical[i] < 1 || frame.vertical[i] > 4)
            return std::nullopt;
    }
    return frame;
}

// stb_image reads a run-length scanline count by count and never moves on from a count of 0, which
// a truncated or crafted file holds: it would spin for ever. True when every scanline that it reads
// run-length encoded moves on.
inline bool hdrScanlinesEnd(const unsigned char* bytes, size_t size, int width, int height)
{
    size_t at = 0;
    auto next = [&]() { return at < size ? int(bytes[at++]) : 0; };  // zero past the end, as stb_image reads
    // The signature, the lines up to an empty one, then the resolution.
    auto skipLine = [&]() {
        const size_t start = at;
        while (at < size && bytes[at] != '\n')
            ++at;
        const bool empty = at == start;
        if (at < size)
            ++at;
        return empty;
    };
    skipLine();
    while (!skipLine()) {
    }
    skipLine();
    if (width < 8 || width >= 32768)
        return true;  // read flat, a pixel at a time
    for (int row = 0; row < height; ++row) {
        const int c1 = next();
        const int c2 = next();
        int length = next();
        if (c1 != 2 || c2 != 2 || (length & 0x80) != 0)
            return true;  // the rest is read flat
        length = (length << 8) | next();
        if (length != width)
            return true;  // stb_image gives up
        for (int channel = 0; channel < 4; ++channel) {
            int filled = 0;
            while (filled < width) {
                int count = next();
                if (count > 128) {
                    count -= 128;
                    next();
                } else if (count == 0) {
                    return false;
                } else {
                    at += size_t(count);
                }
                if (count > width - filled)
                    return true;  // stb_image gives up
                filled += count;
            }
        }
    }
    return true;
}

// A PNG's chunks up to the end marker. The compressed rows are inflated once, to learn what they
// inflate to: a PNG of one pixel can hold a stream that inflates to gigabytes, and stb_image grows
// its buffer for all of it. Only a picture that a decode holding `maxDecodeBytes` could hold is
// inflated, into a buffer that keeps within that bound. Empty when the chunks end early or the
// rows do not inflate within twice the room that stb_image first gives them, nor within the bound.
inline std::optional<PngLayout> readPngLayout(const unsigned char* bytes, size_t size, const ImageHeader& header,
                                              std::uint64_t maxDecodeBytes)
{
    // stb_image takes the header chunk only as the first one, which stbi_info has found.
    if (size < 33)
        return std::nullopt;
    PngLayout png;
    png.bitDepth = bytes[24];
    const int colourType = bytes[25];
    png.paletted = colourType == 3;
    png.interlaced = bytes[28] != 0;
    const int colourChannels = ((colourType & 2) != 0 ? 3 : 1) + ((colourType & 4) != 0 ? 1 : 0);
    const std::uint64_t filteredChannels = png.paletted ? 1 : std::uint64_t(colourChannels);

    std::vector<char> compressed;
    bool headerless = false;  // Apple's CgBI variant: a raw deflate stream
    for (size_t at = 8;;) {
        if (at + 8 > size)
            return std::nullopt;
        const std::uint64_t length = bigEndian32(bytes + at);
        const unsigned char* type = bytes + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;  // stb_image reads no further, its checksum included
        if (at + 12 + length > size)
            return std::nullopt;
        if (std::memcmp(type, "CgBI", 4) == 0)
            headerless = true;
        else if (std::memcmp(type, "tRNS", 4) == 0)
            png.transparency = true;
        else if (std::memcmp(type, "IDAT", 4) == 0) {
            // stb_image's buffer starts at the first chunk or 4096 bytes and doubles as chunks come.
            const std::uint64_t needed = compressed.size() + length;
            if (needed > png.compressedCapacity) {
                const std::uint64_t old = png.compressedCapacity;
                if (png.compressedCapacity == 0)
                    png.compressedCapacity = std::max<std::uint64_t>(length, 4096);
                while (needed > png.compressedCapacity)
                    png.compressedCapacity *= 2;
                png.compressedGrowthPeak = std::max(png.compressedGrowthPeak, old + png.compressedCapacity);
            }
            compressed.insert(compressed.end(), bytes + at + 8, bytes + at + 8 + length);
        }
        at += 12 + size_t(length);
    }

    const std::uint64_t width = std::uint64_t(header.width);
    const std::uint64_t height = std::uint64_t(header.height);
    png.rowBytes = (width * std::uint64_t(png.bitDepth) + 7) / 8 * height * filteredChannels + height;
    // The least that unfiltering the rows holds beside them.
    const std::uint64_t picture = width * height * filteredChannels * (png.bitDepth == 16 ? 2 : 1);
    if (png.rowBytes + picture > maxDecodeBytes) {
        // Beyond the bound however it inflates; counted as it is declared.
        png.inflatedBytes = png.rowBytes;
        return png;
    }
    // Room for one doubling of stb_image's buffer, which interlaced rows and a few spare bytes need.
    const std::uint64_t room = std::min(2 * png.rowBytes, maxDecodeBytes - picture);
    std::unique_ptr<char[]> inflated(new char[room]);  // left unwritten, so only what inflates is touched
    const int roomSize = static_cast<int>(room);
    const int compressedSize = static_cast<int>(compressed.size());
    const int inflatedSize =
        headerless ? stbi_zlib_decode_noheader_buffer(inflated.get(), roomSize, compressed.data(), compressedSize)
                   : stbi_zlib_decode_buffer(inflated.get(), roomSize, compressed.data(), compressedSize);
    if (inflatedSize < 0)
        return std::nullopt;  // corrupt, which stb_image refuses too, or more than the room
    png.inflatedBytes = std::uint64_t(inflatedSize);
    return png;
}

// What the bytes declare, or nothing when stb_image finds no picture in them or they would make it
// spin or hold more than their header shows. `maxDecodeBytes`, what one decode may hold, bounds
// what a PNG's rows are inflated into to learn their size.
inline std::optional<ImageHeader> readImageHeader(const unsigned char* bytes, size_t size,
                                                  std::uint64_t maxDecodeBytes)
{
    ImageHeader header;
    const int length = static_cast<int>(size);
    if (stbi_info_from_memory(bytes, length, &header.width, &header.height, &header.channels) == 0 ||
        header.width <= 0 || header.height <= 0)
        return std::nullopt;
    if (stbi_is_16_bit_from_memory(bytes, length) != 0)
        header.bytesPerChannel = 2;
    header.format = imageFormat(bytes, size);
    switch (header.format) {
    case ImageFormat::Png: {
        std::optional<PngLayout> png = readPngLayout(bytes, size, header, maxDecodeBytes);
        if (!png)
            return std::nullopt;
        header.png = *png;
        // stbi_info stops at the header chunk; a colour key then adds an alpha channel.
        if (png->transparency && !png->paletted)
            ++header.channels;
        break;
    }
    case ImageFormat::Jpeg: {
        std::optional<JpegFrame> frame = readJpegFrame(bytes, size);
        if (!frame)
            return std::nullopt;
        header.jpeg = *frame;
        break;
    }
    case ImageFormat::Hdr:
        if (!hdrScanlinesEnd(bytes, size, header.width, header.height))
            return std::nullopt;
        break;
    case ImageFormat::Pnm:
    case ImageFormat::Other:
        break;
    }
    return header;
}
