// What a PNG's header check learns of rows stored uncompressed, which it reads off the blocks'
// lengths instead of inflating them: the same verdict and the same size as for the same rows
// compressed, and a stored stream that is not sound is refused as stb_image refuses it.
#include "render/ImageHeader.h"

#include "support/CraftedImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr std::uint64_t kMaxDecodeBytes = std::uint64_t(64) << 20;

PngRecipe rgbaRecipe()
{
    PngRecipe recipe;
    recipe.width = 64;
    recipe.height = 48;
    recipe.colourType = 6;
    return recipe;
}

std::optional<ImageHeader> headerOf(const Bytes& png) { return readImageHeader(png.data(), png.size(), kMaxDecodeBytes); }

} // namespace

// The rows, then zero bytes beyond them: stb_image's buffer takes up to twice the declared rows.
TEST(PngHeaderOfStoredRows, AgreesWithTheSameRowsCompressed)
{
    const PngRecipe base = rgbaRecipe();
    const std::uint64_t rows = pngRowBytes(base);
    struct Case {
        std::uint64_t extra;
        std::size_t chunkBytes;
        bool accepted;
    } cases[] = {
        {0, 0, true},       {0, 1000, true},     {1, 0, true},          {rows, 0, true},
        {rows, 777, true},  {rows + 1, 0, false}, {rows + 1, 777, false}, {5 * rows, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("extra " + std::to_string(c.extra) + ", chunks of " + std::to_string(c.chunkBytes));
        PngRecipe recipe = base;
        recipe.extraInflated = c.extra;
        recipe.chunkBytes = c.chunkBytes;
        const std::optional<ImageHeader> stored = headerOf(pngWithStream(recipe, zlibStored(Bytes(rows + c.extra, 0))));
        const std::optional<ImageHeader> compressed = headerOf(craftedPng(recipe));
        ASSERT_EQ(stored.has_value(), c.accepted);
        ASSERT_EQ(compressed.has_value(), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(stored->png.inflatedBytes, rows + c.extra);
        EXPECT_EQ(stored->png.inflatedBytes, compressed->png.inflatedBytes);
        EXPECT_EQ(stored->png.rowBytes, compressed->png.rowBytes);
    }
}

// A block whose length and complement disagree, a stream cut inside a block, and a stream that ends
// without its final block: stb_image's inflate fails on each, so the check refuses each.
TEST(PngHeaderOfStoredRows, RefusesAStreamThatIsNotSound)
{
    const PngRecipe recipe = rgbaRecipe();
    const Bytes sound = zlibStored(Bytes(pngRowBytes(recipe), 0));
    ASSERT_TRUE(headerOf(pngWithStream(recipe, sound)));

    Bytes badComplement = sound;
    badComplement[2 + 3] ^= 1;  // the first block's complement, behind the two header bytes
    Bytes cut(sound.begin(), sound.end() - 4 - 100);  // no checksum, and the last block short
    Bytes unfinished = sound;
    unfinished[2] &= 0xFE;  // the only block no longer final
    for (const Bytes* stream : {&badComplement, &cut, &unfinished})
        EXPECT_FALSE(headerOf(pngWithStream(recipe, *stream)));
}
