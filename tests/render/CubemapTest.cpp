// loadCubemap: six faces in their targets as RGB, the clamped sampling state, and faces that are
// missing, not square or not of one size.
#include "render/Cubemap.h"

#include "support/GlContext.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

#include <stb_image_write.h>

#include <string>
#include <vector>

namespace {

const char* kFaceFiles[6] = {"posx.jpg", "negx.jpg", "posy.jpg", "negy.jpg", "posz.jpg", "negz.jpg"};
const GLenum kFaceTargets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

// stb_image reads by content, not by name: PNG data under the face names keeps pixels exact and
// lets a face carry an alpha channel.
std::vector<unsigned char> writeFace(const TempDir& dir, const std::string& name, int width, int height,
                                     int channels, int seed)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(width * height * channels));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(seed * 40 + 7 * i);
    stbi_write_png(dir.path(name).c_str(), width, height, channels, bytes.data(), width * channels);
    return bytes;
}

// The RGB part of each pixel, which is what a three-channel load keeps.
std::vector<unsigned char> rgbOf(const std::vector<unsigned char>& bytes, int channels)
{
    std::vector<unsigned char> rgb;
    for (size_t i = 0; i < bytes.size(); i += static_cast<size_t>(channels))
        rgb.insert(rgb.end(), bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i) + 3);
    return rgb;
}

GLint faceLevel(GLenum target, GLenum parameter)
{
    GLint value = -1;
    glGetTexLevelParameteriv(target, 0, parameter, &value);
    return value;
}

GLint integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

class CubemapTest : public GlTest {
protected:
    void TearDown() override
    {
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glActiveTexture(GL_TEXTURE0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (texture != 0)
            glDeleteTextures(1, &texture);
        GlTest::TearDown();
    }

    // Loads the folder and leaves the cube map bound for the read-backs.
    std::string load(const std::string& directory)
    {
        StdoutCapture out;
        texture = loadCubemap(directory);
        std::string text = out.text();
        EXPECT_NE(texture, 0u);
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_CUBE_MAP), 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
        return text;
    }

    std::string folder() const { return dir.path(""); }

    TempDir dir;
    unsigned int texture = 0;
};

} // namespace

// Odd sizes, an alpha channel and a grey face: every face still arrives as tightly read RGB.
TEST_F(CubemapTest, SixFacesArriveInTheirTargetsAsRgb)
{
    const int channels[6] = {3, 4, 1, 3, 3, 2};
    std::vector<unsigned char> expected[6];
    for (int i = 0; i < 6; ++i) {
        std::vector<unsigned char> bytes = writeFace(dir, kFaceFiles[i], 3, 3, channels[i], i);
        if (channels[i] >= 3) {
            expected[i] = rgbOf(bytes, channels[i]);
        } else {
            // Grey (and grey with alpha) is expanded to three equal channels.
            for (size_t p = 0; p < bytes.size(); p += static_cast<size_t>(channels[i]))
                expected[i].insert(expected[i].end(), 3, bytes[p]);
        }
    }
    glActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(load(folder()), "");

    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kFaceFiles[i]);
        EXPECT_EQ(faceLevel(kFaceTargets[i], GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
        EXPECT_EQ(faceLevel(kFaceTargets[i], GL_TEXTURE_WIDTH), 3);
        std::vector<unsigned char> back(27, 0);
        glGetTexImage(kFaceTargets[i], 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
        EXPECT_EQ(back, expected[i]);
    }
    auto parameter = [](GLenum name) {
        GLint value = -1;
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, name, &value);
        return value;
    };
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
}

TEST_F(CubemapTest, MissingFacesAreReportedEachAndTheOthersStillLoad)
{
    for (int i = 0; i < 6; ++i) {
        if (i != 3)
            writeFace(dir, kFaceFiles[i], 2, 2, 3, i);
    }
    EXPECT_EQ(load(folder()), "Failed to load texture!\n");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(faceLevel(kFaceTargets[i], GL_TEXTURE_WIDTH), i == 3 ? 0 : 2) << kFaceFiles[i];
}

TEST_F(CubemapTest, FolderWithoutTrailingSeparatorFailsAllSixFaces)
{
    for (int i = 0; i < 6; ++i)
        writeFace(dir, kFaceFiles[i], 2, 2, 3, i);
    std::string noSeparator = folder();
    noSeparator.pop_back();
    std::string expected;
    for (int i = 0; i < 6; ++i)
        expected += "Failed to load texture!\n";
    EXPECT_EQ(load(noSeparator), expected);
    for (GLenum target : kFaceTargets)
        EXPECT_EQ(faceLevel(target, GL_TEXTURE_WIDTH), 0);
}

TEST_F(CubemapTest, FaceThatIsNotSquareIsReportedAndLeftOut)
{
    for (int i = 0; i < 6; ++i)
        writeFace(dir, kFaceFiles[i], i == 2 ? 4 : 2, 2, 3, i);
    std::string text = load(folder());
    EXPECT_EQ(text, "Cube map face is not square: " + folder() + "posy.jpg is 4 x 2\n");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(faceLevel(kFaceTargets[i], GL_TEXTURE_WIDTH), i == 2 ? 0 : 2) << kFaceFiles[i];
    // GlTest's tear-down proves that GL was not handed the face it would refuse.
}

TEST_F(CubemapTest, FacesOfDifferentSizesAreReportedOnceAndAllStillLoad)
{
    for (int i = 0; i < 6; ++i)
        writeFace(dir, kFaceFiles[i], i >= 4 ? 4 : 2, i >= 4 ? 4 : 2, 3, i);
    EXPECT_EQ(load(folder()), "Cube map faces are not all of one size in " + folder() + "\n");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(faceLevel(kFaceTargets[i], GL_TEXTURE_WIDTH), i >= 4 ? 4 : 2) << kFaceFiles[i];
}

// One face on its own goes into the cube map bound on the active unit, with the same lines as in a
// whole cube map.
TEST_F(CubemapTest, OneFaceOnItsOwnLoadsIntoTheBoundCubeMap)
{
    writeFace(dir, "square.png", 2, 2, 3, 0);
    writeFace(dir, "wide.png", 4, 2, 3, 1);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    StdoutCapture out;
    loadCubemapFace(folder(), "square.png", GL_TEXTURE_CUBE_MAP_POSITIVE_Y);
    loadCubemapFace(folder(), "wide.png", GL_TEXTURE_CUBE_MAP_NEGATIVE_Y);
    loadCubemapFace(folder(), "missing.png", GL_TEXTURE_CUBE_MAP_POSITIVE_Z);
    EXPECT_EQ(out.text(), "Cube map face is not square: " + folder() + "wide.png is 4 x 2\nFailed to load texture!\n");
    EXPECT_EQ(faceLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(faceLevel(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_WIDTH), 0);
    EXPECT_EQ(faceLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_WIDTH), 0);
}
