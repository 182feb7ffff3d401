// What decoding a picture is counted to hold, against the heap that stb_image really holds at its
// peak while it decodes: for every kind of file it reads and every request a loader makes, the count
// is never below it, and for the kinds the program reads, and HDR, not far above.
#include "render/ImageDecodeCost.h"
#include "render/ImageHeader.h"

#include "support/CraftedImages.h"
#include "support/HeapPeak.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One encoded picture to decode: its name goes into failure traces, and tight asks that the count
// also reach nine tenths of the measured peak, not only stay above it.
struct DecodeCase {
    std::string name;
    Bytes bytes;
    bool tight;  // counted as stb_image allocates, not bounded from above
};

// Encodes a flat picture, every sample 90, with one of stb_image_write's callback writers and
// returns the file's bytes. The lambda captures nothing, so it converts to a plain
// stbi_write_func, and the output buffer reaches it through the context pointer; each call appends
// its chunk, so a writer that emits many pieces still yields one file in order.
Bytes written(int (*write)(stbi_write_func*, void*, int, int, int, const void*), int width, int height, int channels)
{
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * size_t(channels), 90);
    Bytes out;
    write([](void* context, void* data, int size) {
        auto* bytes = static_cast<Bytes*>(context);
        bytes->insert(bytes->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    }, &out, width, height, channels, pixels.data());
    return out;
}

std::vector<DecodeCase> decodeCases()
{
    // Both sides are odd and neither is a multiple of 8, so no row or block grid divides the
    // picture evenly.
    const std::uint32_t w = 645;
    const std::uint32_t h = 483;
    // colourType and bitDepth are the PNG header's own codes, and extra adds that many inflated
    // bytes beyond the rows, as the PngRgbSpareBytes case uses.
    auto png = [&](int colourType, int bitDepth, bool interlaced, bool transparency, std::uint64_t extra = 0) {
        PngRecipe recipe;
        recipe.width = w;
        recipe.height = h;
        recipe.colourType = colourType;
        recipe.bitDepth = bitDepth;
        recipe.interlaced = interlaced;
        recipe.transparency = transparency;
        recipe.extraInflated = extra;
        recipe.chunkBytes = 8192;  // as encoders split them
        return craftedPng(recipe);
    };
    auto jpeg = [&](int components, int horizontal, int vertical, bool progressive) {
        return craftedJpeg({int(w), int(h), components, horizontal, vertical, progressive});
    };
    return {
        {"PngGrey", png(0, 8, false, false), true},
        {"PngGreyAlpha", png(4, 8, false, false), true},
        {"PngRgb", png(2, 8, false, false), true},
        {"PngRgba", png(6, 8, false, false), true},
        {"PngRgbKeyed", png(2, 8, false, true), true},
        {"PngGrey16", png(0, 16, false, false), true},
        {"PngRgba16", png(6, 16, false, false), true},
        {"PngPalette", png(3, 8, false, false), true},
        {"PngPaletteAlpha", png(3, 8, false, true), true},
        {"PngPalette1Bit", png(3, 1, false, false), true},
        {"PngRgbInterlaced", png(2, 8, true, false), true},
        {"PngRgbSpareBytes", png(2, 8, false, false, 1000), true},
        {"JpegGrey", jpeg(1, 1, 1, false), true},
        {"JpegColour", jpeg(3, 1, 1, false), true},
        {"JpegColour420", jpeg(3, 2, 2, false), true},
        {"JpegCmyk", jpeg(4, 1, 1, false), true},
        {"JpegProgressive", jpeg(3, 1, 1, true), true},
        {"JpegProgressive420", jpeg(3, 2, 2, true), true},
        {"HdrRunLength", hdrPicture(int(w), int(h)), true},
        {"HdrFlat", hdrPicture(7, int(h)), true},
        {"Bmp", written(stbi_write_bmp_to_func, int(w), int(h), 3), false},
        {"BmpAlpha", written(stbi_write_bmp_to_func, int(w), int(h), 4), false},
        {"Tga", written(stbi_write_tga_to_func, int(w), int(h), 4), false},
        {"Pgm", pnmPicture(int(w), int(h), 1, 8), false},
        {"Ppm16", pnmPicture(int(w), int(h), 3, 16), false},
        {"Gif", gifPicture(int(w), int(h)), false},
        {"Psd", psdPicture(int(w), int(h)), false},
    };
}

// Every request a loader makes (a texture, a sky face, the brush), and the others stb_image takes.
const ImageRequest kRequests[] = {
    {0, ImageSamples::Bytes}, {1, ImageSamples::Bytes},  {2, ImageSamples::Bytes},  {3, ImageSamples::Bytes},
    {4, ImageSamples::Bytes}, {0, ImageSamples::Floats}, {1, ImageSamples::Floats}, {3, ImageSamples::Floats}};

// The decoders' own records and tables, beside the pixel buffers that the count follows.
constexpr std::uint64_t kTableBytes = 64 << 10;

} // namespace

// For every case and every request, decodes through stb_image while the heap peak is measured,
// then checks the peak against what imageDecodeBytes counted for the same header and request.
TEST(ImageDecodeCost, NeverBelowWhatTheDecoderHoldsAtItsPeak)
{
#ifndef KELVARIN_HEAP_PEAK
    GTEST_SKIP() << "the heap cannot be measured in this build";
#endif
    for (const DecodeCase& c : decodeCases()) {
        // The limit of 1 GiB is far above any case here, so a header is refused only if the file
        // itself is not understood.
        std::optional<ImageHeader> header = readImageHeader(c.bytes.data(), c.bytes.size(), std::uint64_t(1) << 30);
        ASSERT_TRUE(header) << c.name;
        for (ImageRequest request : kRequests) {
            SCOPED_TRACE(c.name + ", " + std::to_string(request.channels) + " channels of " +
                         (request.samples == ImageSamples::Bytes ? "bytes" : "floats"));
            // Requests for which decoderOverreads holds are skipped: they are neither measured nor
            // compared.
            if (decoderOverreads(*header, request))
                continue;
            int width = 0, height = 0, channels = 0;
            void* pixels = nullptr;
            // The pixels outlive the lambda and are freed only after the peak is taken, so the
            // output buffer is part of what held covers.
            const std::uint64_t held = heapPeakDuring([&] {
                const int size = static_cast<int>(c.bytes.size());
                if (request.samples == ImageSamples::Bytes)
                    pixels = stbi_load_from_memory(c.bytes.data(), size, &width, &height, &channels, request.channels);
                else
                    pixels = stbi_loadf_from_memory(c.bytes.data(), size, &width, &height, &channels, request.channels);
            });
            ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
            stbi_image_free(pixels);
            // stb_image reports the file's own channel count, not the requested one, so channels
            // is compared with the header and not with request.channels.
            EXPECT_EQ(width, header->width);
            EXPECT_EQ(height, header->height);
            EXPECT_EQ(channels, header->channels);

            // The comparison leaves decoderWorkingBytes out of the count and allows kTableBytes on
            // top. With a count of 1,000,000 bytes, held may reach 1,065,536, and for a tight case
            // it must be at least 900,000.
            const std::uint64_t counted = imageDecodeBytes(*header, request) - decoderWorkingBytes;
            EXPECT_LE(held, counted + kTableBytes);
            if (c.tight) {
                // counted * 9 / 10 is integer division, so the lower bound rounds down.
                EXPECT_GE(held, counted * 9 / 10) << "counted " << counted;
            }
        }
    }
}
