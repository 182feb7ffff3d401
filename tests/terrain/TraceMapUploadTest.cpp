// Trace-map uploads: the rectangle that stamps wrote, and the upload of only that rectangle, which
// must leave the texture exactly as a whole upload would and the unpack state at its defaults.
#include "terrain/TraceMap.h"

#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Found by the test macros' printing through PixelRect's own namespace.
static std::ostream& operator<<(std::ostream& out, const PixelRect& r)
{
    return out << "x " << r.x0 << ".." << r.x1 << ", y " << r.y0 << ".." << r.y1;
}

namespace {

const glm::vec2 kChunk(51.2f, 51.2f);
const glm::ivec2 kResolution(1024, 1024);

// Level 0 as the shader reads it: Mesa keeps an unsized GL_RED float upload in 8 bits.
std::vector<unsigned char> level0(unsigned int texture, glm::ivec2 resolution)
{
    std::vector<unsigned char> texels(static_cast<size_t>(resolution.x) * static_cast<size_t>(resolution.y));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

class TraceMapUploadTest : public GlTest {
protected:
    // A brush with a gradient, so that a wrongly placed rectangle shows as wrong texels.
    std::vector<float> ramp = [] {
        std::vector<float> values(64 * 64);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<float>((i * 37) % 256) / 255.0f;
        return values;
    }();
    TraceBrush brush{glm::vec2(5.0f, 5.0f), glm::ivec2(64, 64), ramp.data()};
    ChunkBounds origin{glm::vec3(0.0f), kChunk};
};

} // namespace

struct StampCase {
    const char* where;
    glm::vec3 position;
    PixelRect expected;
};

TEST_F(TraceMapUploadTest, StampRecordsTheRectangleItWroteInsideTheMap)
{
    const StampCase cases[] = {
        {"centre", glm::vec3(0.0f), {462, 462, 562, 562}},
        {"over the corner of smallest x and z", glm::vec3(-25.6f, 0.0f, -25.6f), {0, 0, 50, 50}},
        {"over the edge of largest x", glm::vec3(25.6f, 0.0f, 0.0f), {974, 462, 1024, 562}},
        {"outside the chunk", glm::vec3(40.0f, 0.0f, 0.0f), {}},
    };
    for (const StampCase& c : cases) {
        TraceMap map(kResolution);
        EXPECT_TRUE(map.GetChangedRect().IsEmpty()) << "a new map is wholly uploaded already";
        map.Stamp(origin, brush, c.position);
        EXPECT_EQ(map.GetChangedRect(), c.expected) << c.where;
    }
}

TEST_F(TraceMapUploadTest, StampsAddUpUntilTheUploadAndCopiesShareTheRecord)
{
    const glm::vec3 second(10.0f, 0.0f, -5.0f);
    TraceMap alone(kResolution);
    alone.Stamp(origin, brush, second);
    const PixelRect secondRect = alone.GetChangedRect();
    ASSERT_FALSE(secondRect.IsEmpty());
    ASSERT_GT(secondRect.x1, 562);
    ASSERT_LT(secondRect.y0, 462);

    TraceMap map(kResolution);
    TraceMap copy = map;
    copy.Stamp(origin, brush, glm::vec3(0.0f));
    copy.Stamp(origin, brush, second);
    EXPECT_EQ(map.GetChangedRect(), (PixelRect{462, secondRect.y0, secondRect.x1, 562}));

    glBindTexture(GL_TEXTURE_2D, map.GetTexture());
    map.UploadChanged();
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(copy.GetChangedRect().IsEmpty()) << "the upload through one copy serves them all";

    // A brush without pixels, a footprint below a pixel and a stamp far away write nothing.
    TraceBrush none(glm::vec2(5.0f, 5.0f), glm::ivec2(0, 0), nullptr);
    TraceBrush tiny(glm::vec2(0.01f, 0.01f), glm::ivec2(64, 64), ramp.data());
    map.Stamp(origin, none, glm::vec3(0.0f));
    map.Stamp(origin, tiny, glm::vec3(0.0f));
    map.Stamp(origin, brush, glm::vec3(1e9f, 0.0f, 0.0f));
    EXPECT_TRUE(map.GetChangedRect().IsEmpty());
}

// A drive's worth of stamps, across the map and over its edges, some frames with two stamps and
// some with none: after each frame's upload of the changes the texture equals a whole upload of
// the same buffer, texel for texel.
TEST_F(TraceMapUploadTest, UploadingTheChangesMirrorsTheBufferAsAWholeUploadDoes)
{
    TraceMap map(kResolution);
    TraceMap whole(kResolution);  // the same stamps, uploaded whole
    for (int frame = 0; frame < 40; ++frame) {
        const float t = static_cast<float>(frame);
        const glm::vec3 path(-30.0f + 1.6f * t, 0.0f, 20.0f * std::sin(t * 0.3f));
        const int stamps = frame % 7 == 3 ? 0 : (frame % 5 == 0 ? 2 : 1);
        for (int s = 0; s < stamps; ++s) {
            const glm::vec3 at = path + glm::vec3(0.0f, 0.0f, 3.0f * static_cast<float>(s));
            map.Stamp(origin, brush, at);
            whole.Stamp(origin, brush, at);
        }
        glBindTexture(GL_TEXTURE_2D, map.GetTexture());
        map.UploadChanged();
        glBindTexture(GL_TEXTURE_2D, whole.GetTexture());
        whole.UploadAll();
        glBindTexture(GL_TEXTURE_2D, 0);
        if (frame % 8 == 7 || frame == 39) {
            ASSERT_EQ(level0(map.GetTexture(), kResolution), level0(whole.GetTexture(), kResolution))
                << "frame " << frame;
        }
    }
    EXPECT_NE(level0(map.GetTexture(), kResolution), std::vector<unsigned char>(1024 * 1024, 0))
        << "the stamps reached the texture";
}

// The upload sets the unpack state it needs, whatever an earlier call left there, and ends with
// OpenGL's defaults, on which a whole upload relies.
TEST_F(TraceMapUploadTest, UploadLeavesTheUnpackStateAtItsDefaults)
{
    TraceMap map(glm::ivec2(256, 128));
    map.Stamp(ChunkBounds(glm::vec3(0.0f), glm::vec2(12.8f, 6.4f)), brush, glm::vec3(1.0f, 0.0f, 0.5f));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 3);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);

    glBindTexture(GL_TEXTURE_2D, map.GetTexture());
    map.UploadChanged();
    glBindTexture(GL_TEXTURE_2D, 0);

    int rowLength = -1, skipPixels = -1, skipRows = -1;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    EXPECT_EQ(rowLength, 0);
    EXPECT_EQ(skipPixels, 0);
    EXPECT_EQ(skipRows, 0);

    // And the rectangle went where it belongs in a map that is not square.
    TraceMap whole(glm::ivec2(256, 128));
    whole.Stamp(ChunkBounds(glm::vec3(0.0f), glm::vec2(12.8f, 6.4f)), brush, glm::vec3(1.0f, 0.0f, 0.5f));
    glBindTexture(GL_TEXTURE_2D, whole.GetTexture());
    whole.UploadAll();
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(level0(map.GetTexture(), glm::ivec2(256, 128)), level0(whole.GetTexture(), glm::ivec2(256, 128)));
}
