// Image files built byte by byte for the loader tests.
#include "support/CraftedImages.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace {

// Deflate's and JPEG's bits. Deflate packs from the least significant end of each byte (its Huffman
// codes going most significant first); JPEG packs from the most significant end.
class BitWriter {
public:
    // fromTop selects JPEG's order, most significant bit first within each byte; false gives
    // deflate's.
    explicit BitWriter(bool fromTop = false) : fromTop(fromTop) {}
    void bits(std::uint32_t value, int count)
    {
        // Sends value's least significant bit first, as deflate's header fields and extra bits are
        // read; bits(2, 2) pushes 0 then 1.
        for (int i = 0; i < count; ++i)
            push((value >> i) & 1u);
    }
    void code(std::uint32_t value, int length)
    {
        // Sends the most significant bit first, as Huffman codes are read; code(0b10, 2) pushes 1
        // then 0.
        for (int i = length - 1; i >= 0; --i)
            push((value >> i) & 1u);
    }
    // JPEG fills the last byte with ones.
    void padWithOnes()
    {
        // Stops at the byte boundary; a full last byte gets nothing added.
        while (used != 0)
            push(1);
    }
    // The packed output; its last byte may be only partly filled.
    Bytes bytes;

private:
    void push(std::uint32_t bit)
    {
        // A new byte starts at zero whenever the previous one is full, so only the 1 bits need
        // OR-ing in.
        if (used == 0)
            bytes.push_back(0);
        // used counts the bits already in the last byte, 0 to 7.
        const int shift = fromTop ? 7 - used : used;
        bytes.back() = static_cast<unsigned char>(bytes.back() | (bit << shift));
        used = (used + 1) % 8;
    }
    bool fromTop;
    int used = 0;
};

// Writes the low `bytes` bytes of value, most significant first; bytes = 2 gives the 16-bit fields
// of JPEG and PSD.
void appendBigEndian(Bytes& out, std::uint32_t value, int bytes = 4)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// Low byte first, the order of deflate's stored-block lengths and of GIF's fields.
void appendLittleEndian16(Bytes& out, int value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void appendText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Bitwise reflected CRC-32 as PNG chunks use: 0u − (crc & 1) is all ones when the low bit is set,
// so the polynomial is XORed in only then.
std::uint32_t crc32(const unsigned char* data, size_t size)
{
    std::uint32_t crc = ~0u;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendChunk(Bytes& png, const char* type, const Bytes& data)
{
    // The length counts the data alone, while the CRC covers the four type letters and the data,
    // hence the separate body.
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    appendBigEndian(png, crc32(body.data(), body.size()));
}

// The zlib trailer checksum: a starts at 1, b sums each running a, both modulo 65521.
std::uint32_t adler32(const Bytes& data)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (unsigned char byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// A PNG colour type's samples a pixel: 2 is RGB, 4 grey with alpha, 6 RGBA.
int pngChannels(int colourType)
{
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;  // grey, and a palette's indices
    }
}

} // namespace

// One dynamic-Huffman deflate block inflating to count zero bytes: a literal 0 first, then as many
// length-258 distance-1 copies as fit, then single literals for the rest.
Bytes zlibZeros(std::uint64_t count)
{
    // The header counts are stored minus their bases: 29 + 257 = 286, 0 + 1 = 1, 14 + 4 = 18.
    BitWriter w;
    w.bits(1, 1);   // last block
    w.bits(2, 2);   // dynamic Huffman codes
    w.bits(29, 5);  // 286 literal/length codes
    w.bits(0, 5);   // one distance code
    w.bits(14, 4);  // 18 code-length codes
    // Code-length code lengths, in their fixed order: 18 gets 1 bit, 2 and 1 get 2 bits.
    const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    // Each of the 18 entries is a 3-bit length, 0 meaning the code-length symbol is unused.
    for (int symbol : order)
        w.bits(symbol == 18 ? 1 : (symbol == 1 || symbol == 2) ? 2 : 0, 3);
    // Literal 0 and end of block get 2 bits, length 258 (symbol 285) 1 bit; distance 1 gets 1 bit.
    // Their code: 18 (a run of 11 to 138 zero lengths, 7 extra bits) is 0, 1 is 10, 2 is 11.
    auto zeroLengths = [&w](int run) {
        // run − 11 fits 7 bits for runs up to 138; 138 and 117 zeros cover symbols 1 to 255 and 28
        // cover 257 to 284, giving 286 lengths in all.
        w.code(0, 1);
        w.bits(static_cast<std::uint32_t>(run - 11), 7);
    };
    w.code(0b11, 2);   // symbol 0: length 2
    zeroLengths(138);  // symbols 1 to 138
    zeroLengths(117);  // symbols 139 to 255
    w.code(0b11, 2);   // symbol 256: length 2
    zeroLengths(28);   // symbols 257 to 284
    w.code(0b10, 2);   // symbol 285: length 1
    w.code(0b10, 2);   // distance code 0: length 1
    // Canonical codes: 285 is 0, literal 0 is 10, end of block 11; distance 0 is 0.
    w.code(0b10, 2);
    std::uint64_t left = count - 1;
    // Each copy is two 1-bit codes, length symbol 285 and distance code 0, neither with extra
    // bits, so code(0, 2) writes both; count 600 gives one literal, two copies of 258 and 83
    // literals.
    for (; left >= 258; left -= 258)
        w.code(0, 2);
    for (; left > 0; --left)
        w.code(0b10, 2);
    // End of block.
    w.code(0b11, 2);

    Bytes stream = w.bytes;
    // The zlib header: deflate with a 32 KiB window and no preset dictionary, its 16-bit value a
    // multiple of 31 as the header check requires.
    stream.insert(stream.begin(), {0x78, 0x01});
    // All zeros need no Adler loop: a stays 1 and b gains 1 a byte, so b = count mod 65521.
    appendBigEndian(stream, (static_cast<std::uint32_t>(count % 65521) << 16) | 1u);  // all bytes zero
    return stream;
}

Bytes zlibStored(const Bytes& data)
{
    // Stored blocks hold at most 65535 bytes; the do-while makes empty data still give one final
    // empty block.
    Bytes stream = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t length = std::min<size_t>(data.size() - at, 65535);
        const bool last = at + length == data.size();
        // Bit 0 marks the last block and type bits 00 mean stored; the rest of the byte pads to
        // the boundary where LEN starts.
        stream.push_back(last ? 1 : 0);
        appendLittleEndian16(stream, static_cast<int>(length));
        // NLEN is LEN's ones' complement, which the inflater checks.
        appendLittleEndian16(stream, static_cast<int>(~length & 0xFFFF));
        stream.insert(stream.end(), data.begin() + static_cast<long>(at),
                      data.begin() + static_cast<long>(at + length));
        at += length;
    } while (at < data.size());
    appendBigEndian(stream, adler32(data));
    return stream;
}

// The bytes PNG's inflated data must hold: each row is its bits rounded up to whole bytes plus one
// filter-type byte; 3 RGB pixels at depth 8 take 72 bits, 9 bytes, 10 a row.
std::uint64_t pngRowBytes(const PngRecipe& recipe)
{
    const std::uint64_t bitsPerPixel = std::uint64_t(pngChannels(recipe.colourType)) * std::uint64_t(recipe.bitDepth);
    auto rows = [&](std::uint64_t width, std::uint64_t height) {
        // An empty picture or pass has no rows, so not even filter bytes.
        return width == 0 || height == 0 ? 0 : ((width * bitsPerPixel + 7) / 8 + 1) * height;
    };
    if (!recipe.interlaced)
        return rows(recipe.width, recipe.height);
    // Adam7: each pass a picture of its own.
    const int xStart[7] = {0, 4, 0, 2, 0, 1, 0};
    const int yStart[7] = {0, 0, 4, 0, 2, 0, 1};
    const int xStep[7] = {8, 8, 4, 4, 2, 2, 1};
    const int yStep[7] = {8, 8, 8, 4, 4, 2, 2};
    // Pixels a pass takes along one side; start is always below step, so a side shorter than start
    // gives 0 through unsigned wrap: width 1, start 4, step 8 is (1 − 4 + 7) / 8 = 0.
    auto count = [](std::uint64_t size, int start, int step) {
        return (size - std::uint64_t(start) + std::uint64_t(step) - 1) / std::uint64_t(step);
    };
    std::uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass)
        total += rows(count(recipe.width, xStart[pass], xStep[pass]), count(recipe.height, yStart[pass], yStep[pass]));
    return total;
}

Bytes pngWithStream(const PngRecipe& recipe, const Bytes& stream)
{
    Bytes header;
    // IHDR: width, height, depth, colour type, then compression 0, filter 0 and the interlace
    // flag.
    appendBigEndian(header, recipe.width);
    appendBigEndian(header, recipe.height);
    header.push_back(static_cast<unsigned char>(recipe.bitDepth));
    header.push_back(static_cast<unsigned char>(recipe.colourType));
    header.insert(header.end(), {0, 0, static_cast<unsigned char>(recipe.interlaced ? 1 : 0)});
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(png, "IHDR", header);
    // Colour type 3 is a palette, here of two entries, black and white.
    if (recipe.colourType == 3)
        appendChunk(png, "PLTE", {0, 0, 0, 255, 255, 255});
    if (recipe.transparency) {
        // For a palette, tRNS gives entry 0 alpha 0 and entry 1 alpha 255; otherwise two zero
        // bytes a channel name the transparent colour.
        if (recipe.colourType == 3)
            appendChunk(png, "tRNS", {0, 255});
        else
            appendChunk(png, "tRNS", Bytes(size_t(pngChannels(recipe.colourType)) * 2, 0));
    }
    // chunkBytes 0 puts the whole stream in one IDAT; otherwise it is cut into pieces of that
    // size, the last one shorter, and an empty stream gives no IDAT.
    const size_t chunk = recipe.chunkBytes == 0 ? stream.size() : recipe.chunkBytes;
    for (size_t at = 0; at < stream.size(); at += chunk) {
        const auto first = stream.begin() + static_cast<long>(at);
        appendChunk(png, "IDAT", Bytes(first, first + static_cast<long>(std::min(chunk, stream.size() - at))));
    }
    appendChunk(png, "IEND", {});
    return png;
}

Bytes craftedPng(const PngRecipe& recipe)
{
    // Zero bytes mean filter type 0 and zero samples, so the picture is black; extraInflated adds
    // bytes beyond what the rows need.
    return pngWithStream(recipe, zlibZeros(pngRowBytes(recipe) + recipe.extraInflated));
}

Bytes blackPng(std::uint32_t width, std::uint32_t height, int channels, int bitDepth)
{
    PngRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    // One channel is grey, three RGB, any other count RGBA.
    recipe.colourType = channels == 1 ? 0 : channels == 3 ? 2 : 6;
    recipe.bitDepth = bitDepth;
    return craftedPng(recipe);
}

Bytes craftedJpeg(const JpegRecipe& recipe)
{
    Bytes jpeg = {0xFF, 0xD8};
    // Quantisation table 0, all ones.
    jpeg.insert(jpeg.end(), {0xFF, 0xDB, 0x00, 67, 0x00});
    jpeg.insert(jpeg.end(), 64, 1);
    // Frame: precision, height, width, then id, sampling and table of each component.
    jpeg.insert(jpeg.end(), {0xFF, static_cast<unsigned char>(recipe.progressive ? 0xC2 : 0xC0)});
    appendBigEndian(jpeg, static_cast<std::uint32_t>(8 + 3 * recipe.components), 2);
    jpeg.push_back(8);
    appendBigEndian(jpeg, static_cast<std::uint32_t>(recipe.height), 2);
    appendBigEndian(jpeg, static_cast<std::uint32_t>(recipe.width), 2);
    jpeg.push_back(static_cast<unsigned char>(recipe.components));
    for (int i = 0; i < recipe.components; ++i) {
        // Only the first component takes the recipe's sampling factors, horizontal in the high
        // nibble; the others are 1×1, and every component uses quantisation table 0.
        const int sampling = i == 0 ? (recipe.horizontal << 4) | recipe.vertical : 0x11;
        jpeg.insert(jpeg.end(), {static_cast<unsigned char>(i + 1), static_cast<unsigned char>(sampling), 0});
    }
    // Huffman tables of one one-bit code each: DC difference 0, and for the AC coefficients the end
    // of the block.
    for (int table : {0x00, 0x10}) {
        // The progressive scan here codes DC alone, so it needs no AC table.
        if (table == 0x10 && recipe.progressive)
            break;
        // Length 20 is 2 + 1 class-and-id byte + 16 counts + 1 symbol: one code of length 1, then
        // 15 zero counts.
        jpeg.insert(jpeg.end(), {0xFF, 0xC4, 0x00, 20, static_cast<unsigned char>(table), 1});
        jpeg.insert(jpeg.end(), 15, 0);
        // Symbol 0 is DC category 0 in the DC table and end of block in the AC table.
        jpeg.push_back(0);
    }
    // One scan of every component, interleaved; a progressive one holds the DC coefficients alone.
    jpeg.insert(jpeg.end(), {0xFF, 0xDA});
    appendBigEndian(jpeg, static_cast<std::uint32_t>(6 + 2 * recipe.components), 2);
    jpeg.push_back(static_cast<unsigned char>(recipe.components));
    for (int i = 0; i < recipe.components; ++i)
        jpeg.insert(jpeg.end(), {static_cast<unsigned char>(i + 1), 0x00});
    // Spectral selection 0 to 63 for baseline, 0 to 0 for the progressive DC scan; the last byte
    // sets successive approximation to 0.
    jpeg.insert(jpeg.end(), {0, static_cast<unsigned char>(recipe.progressive ? 0 : 63), 0});
    // MCUs along each side, rounded up: width 20 with horizontal 2 gives (20 + 15) / 16 = 2.
    const long mcuColumns = (recipe.width + 8 * recipe.horizontal - 1) / (8 * recipe.horizontal);
    const long mcuRows = (recipe.height + 8 * recipe.vertical - 1) / (8 * recipe.vertical);
    // The first component adds horizontal × vertical blocks to each MCU, each other component one.
    const long blocksPerMcu = recipe.horizontal * recipe.vertical + (recipe.components - 1);
    BitWriter bits(true);
    const int codesPerBlock = recipe.progressive ? 1 : 2;
    // Each block is a one-bit DC difference of 0, plus a one-bit end of block when baseline, so
    // every coefficient decodes to zero.
    for (long i = 0; i < mcuColumns * mcuRows * blocksPerMcu * codesPerBlock; ++i)
        bits.code(0, 1);
    bits.padWithOnes();
    jpeg.insert(jpeg.end(), bits.bytes.begin(), bits.bytes.end());
    // End-of-image marker.
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

namespace {

Bytes hdrHeader(int width, int height)
{
    Bytes hdr;
    // The resolution line -Y height +X width orders rows top to bottom and pixels left to right.
    appendText(hdr, "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
                        std::to_string(width) + "\n");
    return hdr;
}

} // namespace

Bytes hdrPicture(int width, int height)
{
    Bytes hdr = hdrHeader(width, height);
    const unsigned char rgbe[4] = {128, 128, 128, 128};  // a grey of 0.5
    for (int row = 0; row < height; ++row) {
        // The run-length scanline form covers only widths 8 to 32767, so any other width writes
        // every pixel flat.
        if (width < 8 || width >= 32768) {
            for (int i = 0; i < width; ++i)
                hdr.insert(hdr.end(), rgbe, rgbe + 4);
            continue;
        }
        // A run-length scanline opens with 2, 2 and the width big-endian, then holds each of the
        // four channels in full.
        hdr.insert(hdr.end(), {2, 2, static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width & 0xFF)});
        for (unsigned char value : rgbe)
            for (int left = width; left > 0; left -= 127)
                hdr.insert(hdr.end(), {static_cast<unsigned char>(128 + std::min(left, 127)), value});
    }
    return hdr;
}

Bytes hdrWithEmptyRun(int width, int height)
{
    Bytes hdr = hdrHeader(width, height);
    // A valid scanline opening whose first count byte is 0, a run of no pixels, after which the
    // data ends.
    hdr.insert(hdr.end(), {2, 2, static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width & 0xFF), 0});
    return hdr;
}

Bytes pnmPicture(int width, int height, int channels, int bitDepth)
{
    Bytes pnm;
    // P5 for one channel, P6 otherwise; a maxval of 65535 marks 16-bit samples.
    appendText(pnm, std::string(channels == 1 ? "P5" : "P6") + "\n" + std::to_string(width) + " " +
                        std::to_string(height) + "\n" + (bitDepth == 16 ? "65535" : "255") + "\n");
    // Every sample byte is 0x80, so a 16-bit sample reads 0x8080.
    pnm.insert(pnm.end(), size_t(width) * size_t(height) * size_t(channels) * size_t(bitDepth / 8), 0x80);
    return pnm;
}

Bytes gifPicture(int width, int height)
{
    Bytes gif;
    appendText(gif, "GIF89a");
    appendLittleEndian16(gif, width);
    appendLittleEndian16(gif, height);
    // 0x80 sets a global colour table with size field 0, two entries; background index and aspect
    // ratio follow as 0, then black and white.
    gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // a table of two colours
    gif.push_back(0x2C);                                        // the frame: place, size, no table
    appendLittleEndian16(gif, 0);
    appendLittleEndian16(gif, 0);
    appendLittleEndian16(gif, width);
    appendLittleEndian16(gif, height);
    gif.push_back(0);
    // Codes of two bits' colours: clear (4), then end of data (5), three bits each.
    gif.insert(gif.end(), {2, 1, 4 | (5 << 3), 0, 0x3B});
    return gif;
}

Bytes psdPicture(int width, int height)
{
    Bytes psd;
    appendText(psd, "8BPS");
    appendBigEndian(psd, 1, 2);  // version
    // Six reserved zero bytes.
    psd.insert(psd.end(), 6, 0);
    appendBigEndian(psd, 3, 2);  // channels
    appendBigEndian(psd, static_cast<std::uint32_t>(height));
    appendBigEndian(psd, static_cast<std::uint32_t>(width));
    appendBigEndian(psd, 8, 2);  // bits a channel
    appendBigEndian(psd, 3, 2);  // RGB
    for (int section = 0; section < 3; ++section)
        appendBigEndian(psd, 0);  // colour data, resources, layers: none
    appendBigEndian(psd, 0, 2);   // raw
    // Raw data is planar, all of one channel before the next, width × height bytes each.
    psd.insert(psd.end(), size_t(width) * size_t(height) * 3, 0x80);
    return psd;
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    // Truncates any earlier content; binary so the bytes go out untranslated.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
