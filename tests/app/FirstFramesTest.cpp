// The start-up as the first frames meet it: the nine height maps made once and uploaded alike, and
// every draw of the second frame finding the textures that the same draw of the first frame found,
// so that the driver has nothing to compile again after the first picture.
#include "AppTest.h"

#include "terrain/Heightmap.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <set>
#include <vector>

namespace {

constexpr int recordedUnits = 8;

// What a draw call meets: the program and the 2D and cube-map textures on the first units.
struct DrawState {
    GLint program = 0;
    std::array<GLint, recordedUnits> textures2D{};
    std::array<GLint, recordedUnits> cubeMaps{};

    bool operator==(const DrawState& other) const
    {
        return program == other.program && textures2D == other.textures2D && cubeMaps == other.cubeMaps;
    }
};

std::ostream& operator<<(std::ostream& out, const DrawState& state)
{
    out << "program " << state.program << ", units";
    for (int unit = 0; unit < recordedUnits; ++unit)
        out << ' ' << unit << ':' << state.textures2D[unit] << '/' << state.cubeMaps[unit];
    return out;
}

std::vector<DrawState>* recording = nullptr;

void recordDraw()
{
    DrawState state;
    glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (int unit = 0; unit < recordedUnits; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.textures2D[static_cast<size_t>(unit)]);
        glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &state.cubeMaps[static_cast<size_t>(unit)]);
    }
    glActiveTexture(static_cast<GLenum>(active));
    recording->push_back(state);
}

PFNGLDRAWELEMENTSPROC realDrawElements = nullptr;
PFNGLMULTIDRAWELEMENTSPROC realMultiDrawElements = nullptr;
PFNGLDRAWARRAYSINSTANCEDPROC realDrawArraysInstanced = nullptr;

void GLAD_API_PTR recordingDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    recordDraw();
    realDrawElements(mode, count, type, indices);
}

void GLAD_API_PTR recordingMultiDrawElements(GLenum mode, const GLsizei* counts, GLenum type,
                                             const void* const* indices, GLsizei drawCount)
{
    recordDraw();
    realMultiDrawElements(mode, counts, type, indices, drawCount);
}

void GLAD_API_PTR recordingDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances)
{
    recordDraw();
    realDrawArraysInstanced(mode, first, count, instances);
}

// While it lives, the scene's three kinds of draw call note what each one meets.
class DrawRecorder {
public:
    explicit DrawRecorder(std::vector<DrawState>& draws)
    {
        recording = &draws;
        realDrawElements = glad_glDrawElements;
        realMultiDrawElements = glad_glMultiDrawElements;
        realDrawArraysInstanced = glad_glDrawArraysInstanced;
        glad_glDrawElements = recordingDrawElements;
        glad_glMultiDrawElements = recordingMultiDrawElements;
        glad_glDrawArraysInstanced = recordingDrawArraysInstanced;
    }
    ~DrawRecorder()
    {
        glad_glDrawElements = realDrawElements;
        glad_glMultiDrawElements = realMultiDrawElements;
        glad_glDrawArraysInstanced = realDrawArraysInstanced;
        recording = nullptr;
    }
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;
};

using FirstFramesTest = AppTest;

} // namespace

TEST_F(FirstFramesTest, EveryChunkHasItsOwnHeightMapOfTheGeneratedBytes)
{
    const std::vector<unsigned char> generated =
        heightmapPixels(heightmapFrequency, heightmapSeed, heightmapMinValue, heightmapMaxValue);
    const size_t chunks = static_cast<size_t>(chunkColumns * chunkRows);
    std::set<unsigned int> names;
    ASSERT_EQ(terrainScene().heightMaps.size(), chunks);
    for (size_t i = 0; i < terrainScene().heightMaps.size(); ++i) {
        names.insert(terrainScene().heightMaps[i]);
        EXPECT_TRUE(heightMapBytes(i) == generated) << "height map " << i;
    }
    EXPECT_EQ(names.size(), chunks) << "a texture shared between chunks";
}

// A frame whose draws meet other textures than the frame before makes the driver compile the
// programs' shaders once more; the first frame is the one most likely to, since nothing drew before.
TEST_F(FirstFramesTest, TheSecondFrameDrawsWithTheTexturesOfTheFirst)
{
    std::vector<std::vector<DrawState>> frames(3);
    for (std::vector<DrawState>& draws : frames) {
        DrawRecorder recorder(draws);
        step(1.0f / 60.0f);
        app->render();
    }
    ASSERT_FALSE(frames[0].empty());
    EXPECT_EQ(frames[1], frames[0]);
    EXPECT_EQ(frames[2], frames[1]);
}
