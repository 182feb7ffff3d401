// The snow's shape as the terrain's shaders draw it, with the program's own height maps: on a slope
// and across a chunk border, at low and high Terrain Heights, the light has no steps and follows the
// displaced surface; the surface has no terraces and meets its neighbour at the border; what
// plane.vert does to a vertex stays inside the culling's bound whatever the maps hold; and it presses
// the snow as src/terrain/SnowShape.h says, handing basic.frag the slopes that it draws.
#include "AppTest.h"

#include "terrain/SnowShape.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

const int kWidth = static_cast<int>(windowWidth);
const int kHeight = static_cast<int>(windowHeight);
const float kPixel = 0.01f;  // world units a pixel of the views from above: ten pixels a height-map texel
// The border between the middle chunk and the one along +x.
const float kBorderX = static_cast<float>(planeCellsX) * planeCellSize / 2.0f;
const size_t kHeightmapSide = static_cast<size_t>(heightmapSize);
const size_t kHeightmapTexels = kHeightmapSide * kHeightmapSide;

// The terrain pass alone, seen straight down through an orthographic view: pixel (i, j) shows world
// x = centre.x + (i + 0.5 - kWidth / 2) × kPixel and z = centre.y - (j + 0.5 - kHeight / 2) × kPixel,
// so the height map's texel grid lies on every tenth pixel. The light is the plain diffuse term: a
// white sun, no ambient light, no specular light and no detail normal map, so a pixel's red channel
// is 255 × max(N · L, 0) of the normal that basic.frag built.
struct ViewFromAbove {
    std::vector<float> light;   // 0 to 1, bottom row first
    std::vector<float> height;  // world y of the surface, from the depth buffer
    glm::vec2 centre;

    float lightAt(int i, int j) const { return light[static_cast<size_t>(j) * kWidth + i]; }
    float heightAt(int i, int j) const { return height[static_cast<size_t>(j) * kWidth + i]; }
    float xAt(int i) const { return centre.x + (static_cast<float>(i) + 0.5f - kWidth / 2.0f) * kPixel; }
};

// What plane.vert hands on for one vertex, as basic.frag receives it.
struct PlaneVertex {
    glm::vec3 worldPos;
    glm::vec2 snowSlope;
    glm::vec2 fullPress;
    glm::vec2 traceCoords;
};
static_assert(sizeof(PlaneVertex) == 9 * sizeof(float), "captured tightly packed, in this order");

class SnowShapeTest : public AppTest {
protected:
    // What plane.vert makes of every vertex of the plane with chunk `index`'s maps, the chunk at the
    // origin (so world positions are local ones), in the mesh's vertex order, captured by transform
    // feedback from a program built from the asset files like the program's own.
    std::vector<PlaneVertex> planeVertices(size_t index, float heightWeight)
    {
        TerrainScene& terrain = terrainScene();
        Shader plane("../assets/shaders/plane.vert", "../assets/shaders/basic.frag");
        const char* captured[] = {"vWorldPos", "vSnowSlope", "vFullPress", "vTraceCoords"};
        glTransformFeedbackVaryings(plane.ID, 4, captured, GL_INTERLEAVED_ATTRIBS);
        glLinkProgram(plane.ID);
        int linked = 0;
        glGetProgramiv(plane.ID, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);

        const size_t count = terrain.planeMesh.vertices.size();
        unsigned int buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffer);
        glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLsizeiptr>(count * sizeof(PlaneVertex)), nullptr,
                     GL_STATIC_READ);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer);

        plane.use();
        plane.setMat4("projection", glm::mat4(1.0f));
        plane.setMat4("view", glm::mat4(1.0f));
        plane.setMat4("model", glm::mat4(1.0f));
        terrain.terrainMaterial.heightWeight = heightWeight;
        terrain.terrainMaterial.heightMap = terrain.heightMaps[index];
        terrain.terrainMaterial.Apply(plane);
        plane.setInt("traceMap", 4);
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, terrain.traceMaps[index].GetTexture());

        glEnable(GL_RASTERIZER_DISCARD);
        glBeginTransformFeedback(GL_POINTS);
        glBindVertexArray(terrain.planeMesh.VAO);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
        glBindVertexArray(0);
        glEndTransformFeedback();
        glDisable(GL_RASTERIZER_DISCARD);

        std::vector<PlaneVertex> vertices(count);
        glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(PlaneVertex)),
                           vertices.data());
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
        plane.destroy();
        return vertices;
    }

    // The displaced positions alone.
    std::vector<glm::vec3> displacedVertices(size_t index, float heightWeight)
    {
        std::vector<glm::vec3> positions;
        for (const PlaneVertex& vertex : planeVertices(index, heightWeight))
            positions.push_back(vertex.worldPos);
        return positions;
    }

    // Chunk `index`'s height map given other bytes, heightmapSize a side, with its smaller levels made anew as
    // the program makes them; and its trace map given other values.
    void setHeightMap(size_t index, const std::vector<unsigned char>& bytes)
    {
        glBindTexture(GL_TEXTURE_2D, terrainScene().heightMaps[index]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, heightmapSize, heightmapSize, GL_RED, GL_UNSIGNED_BYTE, bytes.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void setTraceMap(size_t index, float (*valueAt)(int x, int y))
    {
        const TraceMap& map = terrainScene().traceMaps[index];
        const glm::ivec2 size = map.GetResolution();
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                map.GetData()[static_cast<size_t>(y) * size.x + x] = valueAt(x, y);
        glBindTexture(GL_TEXTURE_2D, map.GetTexture());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.x, size.y, GL_RED, GL_FLOAT, map.GetData());
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    ViewFromAbove viewFromAbove(glm::vec2 centre, float heightWeight)
    {
        TerrainScene& terrain = terrainScene();
        terrain.terrainMaterial.heightWeight = heightWeight;
        terrain.terrainMaterial.normalMap = 0;
        terrain.terrainMaterial.specularColor = glm::vec3(0.0f);
        terrain.terrainMaterial.diffuseColor = glm::vec3(1.0f);
        terrain.ambientColor = glm::vec3(0.0f);
        lightColor = glm::vec3(1.0f);

        // The eye stands near enough to all the snow that no haze reaches it (the haze grows with
        // the depth in front of the eye), and the orthographic view's depth range reaches behind it,
        // up to the highest snow.
        const glm::vec3 eye(centre.x, 20.0f, centre.y);
        const float nearPlane = eye.y - (std::max(heightWeight, 0.0f) + 1.0f), farPlane = eye.y + 1.0f;
        const FrameView frame{glm::lookAt(eye, eye - glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f)),
                              glm::ortho(-kWidth * kPixel / 2.0f, kWidth * kPixel / 2.0f, -kHeight * kPixel / 2.0f,
                                         kHeight * kPixel / 2.0f, nearPlane, farPlane),
                              eye};
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        terrain.draw(app->programs->planeProgram, frame);

        ViewFromAbove view;
        view.centre = centre;
        const std::vector<unsigned char> rgb = readBackBufferRgb(0, 0, kWidth, kHeight);
        view.light.resize(static_cast<size_t>(kWidth) * kHeight);
        for (size_t p = 0; p < view.light.size(); ++p)
            view.light[p] = rgb[3 * p] / 255.0f;
        view.height.resize(view.light.size());
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, view.height.data());
        for (float& h : view.height)
            h = eye.y - (nearPlane + h * (farPlane - nearPlane));
        return view;
    }
};

// What a view from above shows of the light, in pixels where it is lit (where it is not, N · L is
// clipped at 0 and tells nothing).
struct LightMeasure {
    long litPixels = 0;
    long steps = 0;             // lit pixels where the light jumps, along x or z
    long stepsAtBorder = 0;     // of those, within half a unit of kBorderX
    double meanMismatch = 0.0;  // mean |light - the light of the surface's own slope| over patches
    double worstMismatch = 0.0;
};

// A step: the change of the light from one pixel to the next differs from the change into the
// pixel by 5/255 or more. A smooth light, seen at ten pixels a texel, changes its gradient by far
// less from pixel to pixel; a slope that is constant over each texel cell, or that jumps where a
// filtered read rounds to the next byte, makes the light jump by more.
LightMeasure measureLight(const ViewFromAbove& view, glm::vec3 toSun)
{
    LightMeasure m;
    const float stepLimit = 4.5f / 255.0f;
    auto lit = [&](int i, int j) { return view.lightAt(i, j) > 0.05f; };
    for (int j = 1; j < kHeight - 1; ++j) {
        for (int i = 1; i < kWidth - 1; ++i) {
            if (!lit(i, j) || !lit(i - 1, j) || !lit(i + 1, j) || !lit(i, j - 1) || !lit(i, j + 1))
                continue;
            ++m.litPixels;
            const float alongX = std::abs(view.lightAt(i + 1, j) - 2.0f * view.lightAt(i, j) + view.lightAt(i - 1, j));
            const float alongZ = std::abs(view.lightAt(i, j + 1) - 2.0f * view.lightAt(i, j) + view.lightAt(i, j - 1));
            if (alongX > stepLimit || alongZ > stepLimit) {
                ++m.steps;
                if (std::abs(view.xAt(i) - kBorderX) < 0.5f)
                    ++m.stepsAtBorder;
            }
        }
    }

    // Patches of 20 × 20 pixels, two texels a side: the surface's slope fitted to the heights that
    // the depth buffer holds, the light that slope would catch, and the light drawn there.
    const int patch = 20;
    long patches = 0;
    for (int j0 = 0; j0 + patch <= kHeight; j0 += patch) {
        for (int i0 = 0; i0 + patch <= kWidth; i0 += patch) {
            double sumLight = 0.0, sumXH = 0.0, sumZH = 0.0;
            bool allLit = true;
            for (int j = j0; j < j0 + patch && allLit; ++j) {
                for (int i = i0; i < i0 + patch; ++i) {
                    if (!lit(i, j)) {
                        allLit = false;
                        break;
                    }
                    const double x = (i - i0 - (patch - 1) / 2.0) * kPixel;
                    const double z = -(j - j0 - (patch - 1) / 2.0) * kPixel;
                    sumLight += view.lightAt(i, j);
                    sumXH += x * view.heightAt(i, j);
                    sumZH += z * view.heightAt(i, j);
                }
            }
            if (!allLit)
                continue;
            // Least squares over a square grid centred on the patch: the two slopes come apart.
            double sumXX = 0.0;
            for (int k = 0; k < patch; ++k)
                sumXX += std::pow((k - (patch - 1) / 2.0) * kPixel, 2.0) * patch;
            const glm::dvec3 normal = glm::normalize(glm::dvec3(-sumXH / sumXX, 1.0, -sumZH / sumXX));
            const double expected = std::max(glm::dot(normal, glm::dvec3(toSun)), 0.0);
            const double drawn = sumLight / (patch * patch);
            const double mismatch = std::abs(drawn - expected);
            m.meanMismatch += mismatch;
            m.worstMismatch = std::max(m.worstMismatch, mismatch);
            ++patches;
        }
    }
    if (patches > 0)
        m.meanMismatch /= static_cast<double>(patches);
    return m;
}

// A straight track pressed by the whole program's sweep, the car a fifth of a unit on in each frame.
void pressTrack(TerrainScene& terrain, glm::vec2 from, glm::vec2 to)
{
    Transform car;
    const int steps = static_cast<int>(std::ceil(glm::distance(from, to) / 0.2f));
    for (int s = 0; s <= steps; ++s) {
        const glm::vec2 at = glm::mix(from, to, static_cast<float>(s) / static_cast<float>(steps));
        car.setLocalPosition(glm::vec3(at.x, 0.0f, at.y));
        terrain.update(car);
    }
}

// Steps in the light (as measureLight finds them) in a band of the view along world z, 0.3 units
// either side of x = bandX: on a track's floor, within 1.6 units of its path, and on its walls, 1.6
// to 2.6 units out.
struct TrackSteps {
    long floor = 0;
    long floorPixels = 0;
    long walls = 0;
    long wallPixels = 0;
};
TrackSteps stepsAlongTrack(const ViewFromAbove& view, glm::vec2 from, glm::vec2 to, float bandX)
{
    const float stepLimit = 4.5f / 255.0f;
    const glm::vec2 along = glm::normalize(to - from);
    TrackSteps m;
    for (int j = 1; j < kHeight - 1; ++j) {
        const float z = view.centre.y - (static_cast<float>(j) + 0.5f - kHeight / 2.0f) * kPixel;
        for (int i = 1; i < kWidth - 1; ++i) {
            if (std::abs(view.xAt(i) - bandX) >= 0.3f)
                continue;
            const glm::vec2 d = glm::vec2(view.xAt(i), z) - from;
            const float fromPath = std::abs(d.x * along.y - d.y * along.x);
            const float alongX = std::abs(view.lightAt(i + 1, j) - 2.0f * view.lightAt(i, j) + view.lightAt(i - 1, j));
            const float alongZ = std::abs(view.lightAt(i, j + 1) - 2.0f * view.lightAt(i, j) + view.lightAt(i, j - 1));
            const long step = alongX > stepLimit || alongZ > stepLimit ? 1 : 0;
            if (fromPath < 1.6f) {
                ++m.floorPixels;
                m.floor += step;
            } else if (fromPath < 2.6f) {
                ++m.wallPixels;
                m.walls += step;
            }
        }
    }
    return m;
}

struct SnowView {
    const char* name;
    glm::vec2 centre;
    float heightWeight;
};

} // namespace

// A slope of the middle chunk and the border to the next chunk, each seen from above at Terrain
// Heights 5, 10 and 30, without tracks.
TEST_F(SnowShapeTest, LightHasNoStepsAndFollowsTheSurface)
{
    const SnowView views[] = {
        {"a slope, Terrain Height 5", {-6.0f, 4.0f}, 5.0f},
        {"a slope, Terrain Height 10", {-6.0f, 4.0f}, 10.0f},
        {"a slope, Terrain Height 30", {-6.0f, 4.0f}, 30.0f},
        {"the chunk border, Terrain Height 5", {kBorderX, 3.0f}, 5.0f},
        {"the chunk border, Terrain Height 10", {kBorderX, 3.0f}, 10.0f},
        {"the chunk border, Terrain Height 30", {kBorderX, 3.0f}, 30.0f},
    };
    const glm::vec3 toSun = -glm::normalize(light.getForward());
    for (const SnowView& v : views) {
        SCOPED_TRACE(v.name);
        const LightMeasure m = measureLight(viewFromAbove(v.centre, v.heightWeight), toSun);
        ASSERT_GT(m.litPixels, kWidth * kHeight / 4) << "the view shows too little lit snow to judge";
        EXPECT_LT(m.steps, m.litPixels / 1000) << "steps in the light";
        EXPECT_EQ(m.stepsAtBorder, 0) << "a line along the border";
        EXPECT_LT(m.meanMismatch, 0.005) << "the light does not follow the surface";
        EXPECT_LT(m.worstMismatch, 0.05) << "the light does not follow the surface";
    }
}

// The vertices of the middle chunk as plane.vert displaces them with the program's height map: no
// terrace (a step of the snow, which its third difference from one vertex to the next picks out
// against the smooth rise around it, whatever the slope) at any Terrain Height, and along each
// edge the same heights as along the opposite edge, where the next chunk, with its map alike,
// meets it.
TEST_F(SnowShapeTest, SurfaceHasNoTerracesAndMeetsItsNeighbourAtTheBorder)
{
    const int side = planeCellsX + 1;  // vertices along each edge; vertex (i, j) is number i × side + j
    for (float heightWeight : {5.0f, 10.0f, 30.0f}) {
        SCOPED_TRACE("Terrain Height " + std::to_string(heightWeight));
        const std::vector<glm::vec3> vertices = displacedVertices(4, heightWeight);
        auto y = [&](int i, int j) { return vertices[static_cast<size_t>(i) * side + j].y; };

        // A byte of the height map raises the snow by heightWeight / 255; a terrace of half a byte
        // makes a third difference of at least that.
        const float terraceLimit = heightWeight / 255.0f / 2.0f;
        float worst = 0.0f;
        for (int a = 0; a < side; ++a) {
            for (int b = 0; b + 3 < side; ++b) {
                worst = std::max(worst, std::abs(y(b + 3, a) - 3.0f * y(b + 2, a) + 3.0f * y(b + 1, a) - y(b, a)));
                worst = std::max(worst, std::abs(y(a, b + 3) - 3.0f * y(a, b + 2) + 3.0f * y(a, b + 1) - y(a, b)));
            }
        }
        EXPECT_LT(worst, terraceLimit) << "a terrace in the snow";

        for (int a = 0; a < side; ++a) {
            ASSERT_NEAR(y(0, a), y(side - 1, a), 1e-5f) << "along x, at vertex " << a << " of the edge";
            ASSERT_NEAR(y(a, 0), y(a, side - 1), 1e-5f) << "along z, at vertex " << a << " of the edge";
        }
    }
}

// Height maps and trace maps from the program's own to the most extreme, at Terrain Heights from 0
// to 30 and a weight below the slider's range: every vertex that plane.vert moves stays within
// snowDisplacementBounds, which the terrain pass culls by, and the highest and lowest snow reach
// it.
TEST_F(SnowShapeTest, DisplacementStaysWithinTheCullingBoundWhateverTheMapsHold)
{
    const std::vector<unsigned char> own = heightMapBytes(4);
    std::vector<unsigned char> blocks(kHeightmapTexels), noise(kHeightmapTexels);
    std::mt19937 random(7);
    for (size_t p = 0; p < blocks.size(); ++p) {
        blocks[p] = (((p % kHeightmapSide) / 8 + (p / kHeightmapSide) / 8) % 2) != 0 ? 255 : 0;
        noise[p] = static_cast<unsigned char>(random() % 256);
    }
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } heightMaps[] = {
        {"the program's height map", own},
        {"all 255", std::vector<unsigned char>(kHeightmapTexels, 255)},
        {"all 0", std::vector<unsigned char>(kHeightmapTexels, 0)},
        {"blocks of 8 x 8 texels of 0 and 255", blocks},
        {"random bytes", noise},
    };
    const struct {
        const char* name;
        float (*valueAt)(int x, int y);
    } traceMaps[] = {
        {"no track", [](int, int) { return 0.0f; }},
        {"a full track everywhere", [](int, int) { return 1.0f; }},
        {"full and no track pixel by pixel", [](int x, int y) { return static_cast<float>((x + y) % 2); }},
    };

    for (const auto& heightMap : heightMaps) {
        setHeightMap(4, heightMap.bytes);
        for (const auto& traceMap : traceMaps) {
            setTraceMap(4, traceMap.valueAt);
            for (float heightWeight : {0.0f, 2.0f, 30.0f, -5.0f}) {
                SCOPED_TRACE(std::string(heightMap.name) + ", " + traceMap.name + ", weight " +
                             std::to_string(heightWeight));
                const SnowDisplacementBounds bounds = snowDisplacementBounds(heightWeight);
                const float slack = 1e-5f * (1.0f + std::abs(heightWeight));
                float lowest = 1e30f, highest = -1e30f;
                for (const glm::vec3& v : displacedVertices(4, heightWeight)) {
                    lowest = std::min(lowest, v.y);
                    highest = std::max(highest, v.y);
                }
                EXPECT_GE(lowest, bounds.lowest - slack);
                EXPECT_LE(highest, bounds.highest + slack);
            }
        }
    }

    // The bound is no wider than the snow can go: the fullest map rises to its top, and a full
    // track in the emptiest one sinks to its bottom.
    setTraceMap(4, traceMaps[0].valueAt);
    setHeightMap(4, heightMaps[1].bytes);
    float highest = -1e30f;
    for (const glm::vec3& v : displacedVertices(4, 30.0f))
        highest = std::max(highest, v.y);
    EXPECT_NEAR(highest, snowDisplacementBounds(30.0f).highest, 1e-4f);
    setTraceMap(4, traceMaps[1].valueAt);
    setHeightMap(4, heightMaps[2].bytes);
    float lowest = 1e30f;
    for (const glm::vec3& v : displacedVertices(4, 30.0f))
        lowest = std::min(lowest, v.y);
    EXPECT_NEAR(lowest, snowDisplacementBounds(30.0f).lowest, 1e-4f);
}

// plane.vert against the program's snow shape, so that neither changes without the other: on flat
// snow of any height under a full track, the snow lies at snowDisplacement and the depth and rate of
// the press that basic.frag lights are those of snowFullPress, measured in the trace-map
// coordinates that the vertices read; on a slope, the slope handed on is the one the vertices make,
// over the plane's own extent.
TEST_F(SnowShapeTest, PlaneVertPressesAsSnowShapeSaysAndHandsOnTheSlopesItMakes)
{
    const int side = planeCellsX + 1;  // vertex (i, j) is number i × side + j, i along x
    auto at = [&](const std::vector<PlaneVertex>& vertices, int i, int j) {
        return vertices[static_cast<size_t>(i) * side + j];
    };
    const int middle = planeCellsX / 2;

    setHeightMap(4, std::vector<unsigned char>(kHeightmapTexels, 255));  // a shape of 1: the height is the weight
    setTraceMap(4, [](int, int) { return 1.0f; });
    for (float height : {-1.0f, 0.0f, 0.1f, 0.15f, 0.2f, 0.3f, 0.4f, 0.45f, 0.6f, 2.0f, 30.0f}) {
        SCOPED_TRACE("snow " + std::to_string(height) + " high under a full track");
        const std::vector<PlaneVertex> vertices = planeVertices(4, height);
        const PlaneVertex centre = at(vertices, middle, middle);
        EXPECT_NEAR(centre.worldPos.y, snowDisplacement(height, 1.0f), 1e-5f * (1.0f + std::abs(height)));

        // The depth, as the vertices show it, per trace-map coordinate along x and along z.
        const float depth = height - centre.worldPos.y;
        for (int axis : {0, 1}) {
            const PlaneVertex before = axis == 0 ? at(vertices, middle - 1, middle) : at(vertices, middle, middle - 1);
            const PlaneVertex after = axis == 0 ? at(vertices, middle + 1, middle) : at(vertices, middle, middle + 1);
            const float worldStep = (after.worldPos - before.worldPos)[axis == 0 ? 0 : 2];
            const float coordStep = after.traceCoords[axis] - before.traceCoords[axis];
            EXPECT_NEAR(centre.fullPress.x, depth * coordStep / worldStep, 2e-4f * centre.fullPress.x)
                << "axis " << axis;
        }
        const float dh = 1e-3f * std::max(1.0f, std::abs(height));
        EXPECT_NEAR(centre.fullPress.y, (snowFullPress(height + dh) - snowFullPress(height - dh)) / (2.0f * dh), 2e-3f);
    }

    // A height map that rises evenly along x and z: its mean over every 4 × 4 texels, which the
    // shape is made of, is the sum of their column and row, so the shape is a plane there.
    std::vector<unsigned char> ramp(kHeightmapTexels);
    for (size_t p = 0; p < ramp.size(); ++p)
        ramp[p] = static_cast<unsigned char>((p % kHeightmapSide) / 4 + (p / kHeightmapSide) / 4);
    setHeightMap(4, ramp);
    setTraceMap(4, [](int, int) { return 0.0f; });
    const std::vector<PlaneVertex> vertices = planeVertices(4, 10.0f);
    // Clear of the edges, where the shape eases into the edge's height.
    for (int i = 64; i <= 448; i += 64) {
        for (int j = 64; j <= 448; j += 64) {
            const PlaneVertex v = at(vertices, i, j);
            const glm::vec3 alongX = at(vertices, i + 1, j).worldPos - at(vertices, i - 1, j).worldPos;
            const glm::vec3 alongZ = at(vertices, i, j + 1).worldPos - at(vertices, i, j - 1).worldPos;
            SCOPED_TRACE("at vertex " + std::to_string(i) + ", " + std::to_string(j));
            EXPECT_NEAR(v.snowSlope.x, alongX.y / alongX.x, 2e-3f * std::abs(v.snowSlope.x));
            EXPECT_NEAR(v.snowSlope.y, alongZ.y / alongZ.z, 2e-3f * std::abs(v.snowSlope.y));
        }
    }
}

// A track across the border to the next chunk along x, seen from above, at Terrain Heights 2 and 10:
// at right angles, on a slant of 30 degrees to the border, and along it 1 unit inside. Along the
// border its floor shows no step in the light (the trace map read past its edge brought in the
// opposite edge's, and drew a line across the floor there), and its walls no more than they show
// two units before and after it.
TEST_F(SnowShapeTest, TrackAcrossABorderShowsNoStepInTheLightThere)
{
    // Paths off the trace map's pixel grid, so that no press sits on a pixel's edge.
    const struct {
        const char* name;
        glm::vec2 from, to;
    } tracks[] = {
        {"at right angles", {18.013f, 3.037f}, {33.013f, 3.037f}},
        {"on a slant of 30 degrees", {kBorderX - 7.5f, 3.0f - 13.0f}, {kBorderX + 7.5f, 3.0f + 13.0f}},
        {"along it, 1 unit inside", {kBorderX - 1.0f, -10.013f}, {kBorderX - 1.0f, 15.013f}},
    };
    for (const auto& track : tracks) {
        for (float heightWeight : {2.0f, 10.0f}) {
            SCOPED_TRACE(std::string(track.name) + ", Terrain Height " + std::to_string(heightWeight));
            restart();
            pressTrack(terrainScene(), track.from, track.to);
            const ViewFromAbove view = viewFromAbove({kBorderX, 3.0f}, heightWeight);

            const TrackSteps atBorder = stepsAlongTrack(view, track.from, track.to, kBorderX);
            ASSERT_GT(atBorder.floorPixels, 10000) << "the view shows too little of the floor at the border";
            EXPECT_EQ(atBorder.floor, 0) << "a line across the floor along the border";
            long wallStepsAway = 0;
            for (float away : {-2.0f, 2.0f}) {
                const TrackSteps beside = stepsAlongTrack(view, track.from, track.to, kBorderX + away);
                wallStepsAway = std::max(wallStepsAway, beside.walls);
            }
            EXPECT_LE(atBorder.walls, wallStepsAway) << "the walls break at the border";
        }
    }
}
