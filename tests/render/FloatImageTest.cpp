// loadFloatImage: the file's channel count beside the requested one, stb_image's conversion of
// 8-bit values to floats, and the empty record on failure.
#include "render/FloatImage.h"

#include "support/StdoutCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <string>

namespace {

// Three grey pixels 255, 0 and 128 with alphas 255, 64 and 0.
const unsigned char kGreyAlpha[12] = {255, 255, 255, 255, 0, 0, 0, 64, 128, 128, 128, 0};

// The float stb_image gives for an 8-bit colour value by default: scaled to 0..1, then raised to
// 2.2, so 128 gives about 0.2195.
float linear(int value) { return std::pow(value / 255.0f, 2.2f); }

} // namespace

TEST(FloatImageTest, OneRequestedChannelFromAnRgbaFile)
{
    TempDir dir;
    std::string path = dir.path("brush.png");
    // A 3 x 1 RGBA picture whose rows are 12 bytes, the four channels of each pixel side by side.
    stbi_write_png(path.c_str(), 3, 1, 4, kGreyAlpha, 12);

    StdoutCapture out;
    // With one channel requested, data holds one float a pixel, so indices 0 to 2 are the three
    // greys and the alphas are gone.
    FloatImage image = loadFloatImage(path.c_str(), 1);
    // A successful load prints nothing.
    EXPECT_EQ(out.text(), "");
    ASSERT_NE(image.data, nullptr);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.channels, 4) << "the field tells the file's count, not the requested one";
    EXPECT_FLOAT_EQ(image.data[0], 1.0f);
    EXPECT_FLOAT_EQ(image.data[1], 0.0f);
    EXPECT_NEAR(image.data[2], linear(128), 1e-6f);
    // The caller frees the pixels with stb_image's own free.
    stbi_image_free(image.data);
}

TEST(FloatImageTest, FileChannelCountKeepsAlphaLinear)
{
    TempDir dir;
    std::string path = dir.path("rgba.png");
    stbi_write_png(path.c_str(), 3, 1, 4, kGreyAlpha, 12);

    // A request of 0 keeps the file's four channels, so pixel p starts at index 4p.
    FloatImage image = loadFloatImage(path.c_str(), 0);
    ASSERT_NE(image.data, nullptr);
    EXPECT_EQ(image.channels, 4);
    for (int pixel = 0; pixel < 3; ++pixel) {
        SCOPED_TRACE(pixel);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(image.data[pixel * 4 + channel], linear(kGreyAlpha[pixel * 4 + channel]), 1e-6f);
        // Alpha skips the gamma curve: 64 gives 64 / 255, about 0.251.
        EXPECT_NEAR(image.data[pixel * 4 + 3], kGreyAlpha[pixel * 4 + 3] / 255.0f, 1e-6f);
    }
    stbi_image_free(image.data);
}

TEST(FloatImageTest, UnreadableFileGivesAnEmptyRecord)
{
    TempDir dir;
    // A missing file, and one that exists but is no image at all.
    const std::string paths[] = {dir.path("missing.png"), dir.write("garbage.png", "not an image")};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        StdoutCapture out;
        FloatImage image = loadFloatImage(path.c_str(), 1);
        // Either failure prints the same single line.
        EXPECT_EQ(out.text(), "Failed to load texture!\n");
        EXPECT_EQ(image.data, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.channels, 0);
    }
}
