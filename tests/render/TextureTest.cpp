// loadTexture: what reaches the GPU for each channel count, the failure line, and the GL state that
// the loader leaves behind.
#include "render/Texture.h"

#include "support/GlContext.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

#include <stb_image_write.h>

#include <string>
#include <vector>

namespace {

// Distinct bytes, so that a sheared or reordered upload cannot read back equal.
std::vector<unsigned char> pattern(int width, int height, int channels)
{
    // One byte per channel per pixel, tightly packed, which is the layout writePng hands to stb.
    std::vector<unsigned char> bytes(static_cast<size_t>(width * height * channels));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(17 + 11 * i);
    return bytes;
}

std::string writePng(const TempDir& dir, const std::string& name, int width, int height, int channels,
                     const std::vector<unsigned char>& bytes)
{
    std::string path = dir.path(name);
    // The row stride is width * channels with no padding. For example, 3 pixels of RGB give 9
    // bytes per row.
    stbi_write_png(path.c_str(), width, height, channels, bytes.data(), width * channels);
    return path;
}

GLint level(GLint lod, GLenum parameter)
{
    // -1 is the value left behind when the query itself fails.
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, lod, parameter, &value);
    return value;
}

GLint parameter(GLenum name)
{
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// Checks the texture bound on the active unit at the time of the call.
void expectSamplingParameters()
{
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
}

class TextureTest : public GlTest {
protected:
    // Undoes the unit, binding and alignment changes that tests make, setting both alignments back
    // to GL's default of 4, before GlTest's own tear-down runs.
    void TearDown() override
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        GlTest::TearDown();
    }

    TempDir dir;
};

} // namespace

// Odd widths make rows that are not a multiple of four bytes long for one and three channels.
TEST_F(TextureTest, EachChannelCountUploadsItsFormatWithMipmaps)
{
    struct Case {
        int channels;
        int width;
        int height;
        // Two channels is the one case where the expected internal format is 0.
        GLint format; // 0: nothing uploaded
    } cases[] = {{1, 3, 2, GL_RED}, {1, 5, 4, GL_RED}, {3, 3, 2, GL_RGB},  {3, 4, 4, GL_RGB},
                 {4, 3, 5, GL_RGBA}, {2, 3, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.width) + " wide");
        std::vector<unsigned char> bytes = pattern(c.width, c.height, c.channels);
        // The two one-channel cases write the same file name. The second overwrites the first
        // after the first has been loaded.
        std::string path = writePng(dir, "image" + std::to_string(c.channels) + ".png", c.width, c.height,
                                    c.channels, bytes);
        StdoutCapture out;
        unsigned int texture = loadTexture(path.c_str());
        // A successful load prints nothing.
        EXPECT_EQ(out.text(), "");
        ASSERT_NE(texture, 0u);
        // The loader leaves nothing bound on the active unit.
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);

        glBindTexture(GL_TEXTURE_2D, texture);
        expectSamplingParameters();
        if (c.format == 0) {
            EXPECT_EQ(level(0, GL_TEXTURE_WIDTH), 0) << "a two-channel image must not be uploaded";
        } else {
            EXPECT_EQ(level(0, GL_TEXTURE_INTERNAL_FORMAT), c.format);
            EXPECT_EQ(level(0, GL_TEXTURE_WIDTH), c.width);
            EXPECT_EQ(level(0, GL_TEXTURE_HEIGHT), c.height);
            // Level 1 is half of level 0, rounded down and at least 1. Width 3 gives 1, width 5
            // gives 2, width 4 gives 2.
            EXPECT_EQ(level(1, GL_TEXTURE_WIDTH), c.width / 2 > 0 ? c.width / 2 : 1) << "no mipmap chain";
            // Pack alignment 1 reads rows back tightly packed to match pattern. At 4, a 3-wide RGB
            // row of 9 bytes would be padded to 12.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            std::vector<unsigned char> back(bytes.size(), 0);
            glGetTexImage(GL_TEXTURE_2D, 0, static_cast<GLenum>(c.format), GL_UNSIGNED_BYTE, back.data());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            // The file's first row is the first row uploaded: nothing is flipped.
            EXPECT_EQ(back, bytes);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture);
    }
}

TEST_F(TextureTest, MissingFileReportsOnceAndStillReturnsATextureWithoutImage)
{
    StdoutCapture out;
    unsigned int texture = loadTexture(dir.path("missing.png").c_str());
    // The exact failure line, printed once.
    EXPECT_EQ(out.text(), "Failed to load texture!\n");
    ASSERT_NE(texture, 0u);
    // A texture object is still created and returned.
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A level-0 width of 0 means no image was uploaded, but the sampling parameters below are
    // still set.
    EXPECT_EQ(level(0, GL_TEXTURE_WIDTH), 0);
    expectSamplingParameters();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    // GlTest's tear-down also proves that no invalid mipmap request was left pending.
}

TEST_F(TextureTest, BindsOnTheActiveUnitAndRestoresTheUnpackAlignment)
{
    std::string path = writePng(dir, "rgb.png", 3, 3, 3, pattern(3, 3, 3));
    unsigned int onUnitZero = 0;
    glGenTextures(1, &onUnitZero);
    // This texture sits on unit 0 and must still be bound there afterwards.
    glBindTexture(GL_TEXTURE_2D, onUnitZero);
    glActiveTexture(GL_TEXTURE5);
    // 8 is not GL's default of 4, so a loader that reset the alignment to 4 would fail the check
    // below.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);

    unsigned int texture = loadTexture(path.c_str());

    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE5) << "the loader must not select a unit";
    // This is the binding of unit 5, which the loader used because it was active.
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 8);
    glActiveTexture(GL_TEXTURE0);
    // Unit 0's earlier binding is untouched.
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(onUnitZero));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &onUnitZero);
}

TEST_F(TextureTest, JpegLoadsAsThreeChannels)
{
    std::string path = dir.path("colour.jpg");
    std::vector<unsigned char> bytes(8 * 8 * 3, 200);
    // A flat grey 8 x 8 image at JPEG quality 95.
    stbi_write_jpg(path.c_str(), 8, 8, 3, bytes.data(), 95);
    unsigned int texture = loadTexture(path.c_str());
    glBindTexture(GL_TEXTURE_2D, texture);
    // The JPEG decodes to three channels, so it is uploaded as GL_RGB.
    EXPECT_EQ(level(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
    EXPECT_EQ(level(0, GL_TEXTURE_WIDTH), 8);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}
