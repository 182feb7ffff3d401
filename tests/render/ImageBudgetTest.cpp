// ImageBudget: images take from one budget in the order they are read, before any is decoded; one
// beyond what is left is refused (and its file not even read when the file alone is beyond it),
// while a later one that fits still loads; an image that its loader refuses anyway takes nothing;
// a sky box's six faces are kept or refused together.
#include "render/ImageBudget.h"

#include "support/CraftedImages.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr ImageRequest kTexture{0, ImageSamples::Bytes};

class ImageBudgetTest : public ::testing::Test {
protected:
    // A black RGBA picture of side x side, and what loading it as a texture holds.
    std::uint64_t writePicture(const std::string& name, std::uint32_t side)
    {
        writeBytes(dir.path(name), blackPng(side, side, 4));
        return imageLoadBytes(readImageFile(dir.path(name)), kTexture);
    }

    TempDir dir;
};

bool kept(const ImageFile& file) { return file.state == AssetFileState::Usable && file.withinBudget; }

} // namespace

TEST_F(ImageBudgetTest, ImagesTakeInTurnAndOneBeyondWhatIsLeftIsRefused)
{
    const std::uint64_t small = writePicture("small.png", 64);
    const std::uint64_t large = writePicture("large.png", 1024);
    ImageBudget budget(small + large + small / 2);

    EXPECT_TRUE(kept(budget.read(dir.path("small.png"), kTexture)));
    EXPECT_TRUE(kept(budget.read(dir.path("large.png"), kTexture)));
    ImageFile beyond = budget.read(dir.path("large.png"), kTexture);
    EXPECT_FALSE(kept(beyond));
    EXPECT_FALSE(imageDecodable(beyond, kTexture, 0));
    EXPECT_FALSE(kept(budget.read(dir.path("small.png"), kTexture))) << "half of it is left";
}

TEST_F(ImageBudgetTest, ALaterImageThatFitsStillLoads)
{
    const std::uint64_t small = writePicture("small.png", 64);
    writePicture("large.png", 1024);
    ImageBudget budget(2 * small);

    EXPECT_FALSE(kept(budget.read(dir.path("large.png"), kTexture)));
    EXPECT_TRUE(kept(budget.read(dir.path("small.png"), kTexture)));
    EXPECT_TRUE(kept(budget.read(dir.path("small.png"), kTexture)));
}

TEST_F(ImageBudgetTest, AFileBeyondWhatIsLeftIsNotRead)
{
    const std::uint64_t small = writePicture("small.png", 64);
    Bytes noise(4096, 0);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
    writeBytes(dir.path("big-file.png"), noise);
    ImageBudget budget(small + 1000);
    ASSERT_TRUE(kept(budget.read(dir.path("small.png"), kTexture)));

    ImageFile file = budget.read(dir.path("big-file.png"), kTexture);
    EXPECT_EQ(file.state, AssetFileState::TooLarge);
    EXPECT_TRUE(file.bytes.empty());
}

TEST_F(ImageBudgetTest, AnImageItsLoaderRefusesTakesNothing)
{
    const std::uint64_t small = writePicture("small.png", 64);
    writeBytes(dir.path("text.png"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    ImageBudget budget(small);

    EXPECT_FALSE(kept(budget.read(dir.path("missing.png"), kTexture)));
    EXPECT_FALSE(imageDecodable(budget.read(dir.path("text.png"), kTexture), kTexture, 0));
    EXPECT_TRUE(kept(budget.read(dir.path("small.png"), kTexture))) << "the whole budget is still there";
}

TEST_F(ImageBudgetTest, SkyBoxFacesAreKeptOrRefusedTogether)
{
    for (const CubemapFace& face : cubemapFaces)
        writeBytes(dir.path(face.fileName), craftedJpeg({256, 256, 3, 1, 1, false}));
    const std::uint64_t sky = cubemapLoadBytes(readCubemapFiles(dir.path("")));

    for (std::uint64_t budgetBytes : {sky, sky - 1}) {
        SCOPED_TRACE(budgetBytes == sky ? "the whole sky fits" : "one byte short");
        ImageBudget budget(budgetBytes);
        CubemapFiles files = budget.readCubemap(dir.path(""));
        for (const ImageFile& face : files.faces)
            EXPECT_EQ(kept(face), budgetBytes == sky) << face.path;
    }
}
