// The track at any frame rate: the same drives stepped at 60 and at 3 frames a second leave the snow
// fully pressed wherever the wheels went, also across chunk borders at right angles and on a slant
// and along a border, in whichever map holds the ground, with the edge texels of maps that meet
// alike and every texture mirroring its map, and walls without scallops; a jump longer than a chunk
// leaves the ground it skipped untouched, and the first frame presses only under the car.
#include "AppTest.h"

#include "support/TraceSeams.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const float kSpeed = 12.0f;
const float kWheelReach = 1.9f;  // the outer faces of the wheels, from the car's centre line
const float kPressed = 0.99f;

struct Drive {
    std::vector<glm::vec3> positions;  // the car's, after each frame's update
    std::set<int> chunksEntered;
    float turned = 0.0f;  // degrees of heading, right turns positive
};

// Where a scripted drive starts and how it goes: straight ahead at a steady 12 units a second, then
// with the wheel turned to full lock.
struct DriveScript {
    const char* name;
    glm::vec3 start;
    float heading;  // degrees: 0 drives along +z, 90 along +x
    float straightSeconds;
    float turnSeconds;
};

// From the middle of the middle chunk along +z for 3 seconds, out of it across its border; then 4
// seconds at full lock, almost a whole circle.
const DriveScript kStraightThenTurning{"straight along +z and across the border, then a full-lock turn",
                                       {0.0f, 0.0f, 0.0f}, 0.0f, 3.0f, 4.0f};

std::string describe(glm::vec2 p)
{
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ")";
    return out.str();
}

class UnbrokenTrackTest : public AppTest {
protected:
    // Every point on the straight segments between the car's successive positions, and up to the
    // wheels' reach either side of them, fully pressed in the map that holds it.
    void expectWheelsReachFullyPressed(const Drive& drive)
    {
        long checked = 0, unpressed = 0;
        float least = 1.0f;
        glm::vec2 leastAt(0.0f);
        for (size_t k = 0; k + 1 < drive.positions.size(); ++k) {
            const glm::vec2 a(drive.positions[k].x, drive.positions[k].z);
            const glm::vec2 b(drive.positions[k + 1].x, drive.positions[k + 1].z);
            const float length = glm::distance(a, b);
            ASSERT_GT(length, 0.0f);
            const glm::vec2 along = (b - a) / length;
            const glm::vec2 side(-along.y, along.x);
            const int steps = static_cast<int>(std::ceil(length / 0.05f));
            for (int s = 0; s <= steps; ++s) {
                const glm::vec2 onPath = a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps));
                for (int l = -19; l <= 19; ++l) {
                    const glm::vec2 point = onPath + side * (kWheelReach * static_cast<float>(l) / 19.0f);
                    const float trace = traceAt(point);
                    ++checked;
                    if (trace < kPressed) {
                        ++unpressed;
                        if (trace < least) {
                            least = trace;
                            leastAt = point;
                        }
                    }
                }
            }
        }
        EXPECT_EQ(unpressed, 0) << unpressed << " of " << checked << " points within the wheels' reach are not fully "
                                << "pressed; the least, " << least << ", at " << describe(leastAt);
    }

    // Where two chunks meet, the edge texels of their maps hold the same values.
    void expectEdgesOfMapsThatMeetAlike()
    {
        const SeamCheck check = checkSeams(terrainScene().terrain.GetChunks(), terrainScene().traceMaps);
        EXPECT_EQ(check.seams, 12) << "the seams of a 3 x 3 ring";
        EXPECT_EQ(check.differing, 0) << "edge texels that differ, the first between " << check.first;
    }

    // Every map's texture against its buffer (Mesa keeps 8 bits of it).
    void expectTexturesMirrorTheMaps()
    {
        std::vector<float> texels(static_cast<size_t>(traceMapResolution.x * traceMapResolution.y));
        for (size_t i = 0; i < terrainScene().traceMaps.size(); ++i) {
            const TraceMap& map = terrainScene().traceMaps[i];
            glBindTexture(GL_TEXTURE_2D, map.GetTexture());
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, texels.data());
            size_t differing = 0;
            for (size_t p = 0; p < texels.size(); ++p)
                differing += std::abs(texels[p] - map.GetData()[p]) > 1.0f / 255.0f ? 1 : 0;
            EXPECT_EQ(differing, 0u) << "pixels of chunk " << i << "'s texture that its map's changes did not reach";
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // The drive from its start, every frame's trace-map changes reaching the textures as in the
    // terrain pass.
    Drive scriptedDrive(const DriveScript& script, float dt)
    {
        TerrainScene& terrain = terrainScene();
        const float steady = car.drag / car.acceleration;  // the throttle that holds the speed
        car.transform.setLocalPosition(script.start);
        car.transform.setLocalRotation(glm::vec3(0.0f, script.heading, 0.0f));
        car.speed = kSpeed;
        const int straightFrames = static_cast<int>(std::lround(script.straightSeconds / dt));
        const int turnFrames = static_cast<int>(std::lround(script.turnSeconds / dt));
        Drive drive;
        float lastYaw = car.transform.getLocalRotation().y;
        for (int frame = 0; frame < straightFrames + turnFrames; ++frame) {
            carInput = glm::vec2(frame < straightFrames ? 0.0f : 1.0f, steady);
            step(dt);
            for (size_t i = 0; i < terrain.traceMaps.size(); ++i)
                terrain.uploadTraceMap(i);
            drive.positions.push_back(car.transform.getLocalPosition());
            drive.chunksEntered.insert(terrain.terrain.GetCurrentChunkIndex());
            const float yaw = car.transform.getLocalRotation().y;
            drive.turned += lastYaw - yaw;
            lastYaw = yaw;
        }
        return drive;
    }
};

} // namespace

// Every point on the straight segments between the car's successive positions, and up to the
// wheels' reach either side of them, is fully pressed, at 60 frames a second and at 3.
TEST_F(UnbrokenTrackTest, ScriptedDrivePressesAllTheWheelsCrossedAtSixtyAndAtThreeFramesASecond)
{
    for (float dt : {1.0f / 60.0f, 1.0f / 3.0f}) {
        SCOPED_TRACE("a time step of " + std::to_string(dt) + " s");
        restart();
        const Drive drive = scriptedDrive(kStraightThenTurning, dt);
        // The drive does what it claims: a border crossed, the wheel at full lock, the car turned.
        EXPECT_GE(drive.chunksEntered.size(), 2u);
        EXPECT_EQ(car.steerAngle, 90.0f);
        EXPECT_GT(drive.turned, 250.0f);
        EXPECT_NEAR(car.speed, kSpeed, 1e-3f);
        expectWheelsReachFullyPressed(drive);
        expectEdgesOfMapsThatMeetAlike();
        expectTexturesMirrorTheMaps();
    }
}

// Where the brush reaches over a border, the chunk beyond takes its part: across the border of the
// middle chunk along +x at right angles and on a slant of 30 degrees to it, and along it 1 unit
// inside, the wheels' way is fully pressed on both sides of the border, at 60 frames a second and
// at 3.
TEST_F(UnbrokenTrackTest, DrivesAcrossAndAlongABorderPressTheWheelsWayOnBothSides)
{
    const float borderX = terrainScene().chunkSize.x / 2.0f;
    const struct {
        DriveScript script;
        bool crosses;  // or runs along the border
    } drives[] = {
        {{"across at right angles", {14.0f, 0.0f, 6.0f}, 90.0f, 2.0f, 0.0f}, true},
        {{"across on a slant of 30 degrees to the border", {13.0f, 0.0f, -14.0f}, 30.0f, 3.0f, 0.0f}, true},
        {{"along the border, 1 unit inside it", {borderX - 1.0f, 0.0f, -12.0f}, 0.0f, 2.0f, 0.0f}, false},
    };
    for (const auto& d : drives) {
        for (float dt : {1.0f / 60.0f, 1.0f / 3.0f}) {
            SCOPED_TRACE(std::string(d.script.name) + ", a time step of " + std::to_string(dt) + " s");
            restart();
            const Drive drive = scriptedDrive(d.script, dt);
            // The drive does what it claims: straight on, across the border and clear of it, or along it.
            EXPECT_NEAR(drive.turned, 0.0f, 1e-3f);
            if (d.crosses) {
                EXPECT_GT(drive.positions.back().x, borderX + 3.0f);
            } else {
                for (const glm::vec3& at : drive.positions)
                    ASSERT_NEAR(at.x, borderX - 1.0f, 1e-3f);
            }
            expectWheelsReachFullyPressed(drive);
            expectEdgesOfMapsThatMeetAlike();
            expectTexturesMirrorTheMaps();
        }
    }
}

// Along the straight, each column of the trace map across the track's walls holds one value from
// one end to the other, as closely as presses a fifth of a unit apart (60 frames a second) leave it:
// presses half a unit apart leave scallops in the walls, a change of 0.045 along a column.
TEST_F(UnbrokenTrackTest, TheWallsOfTheStraightShowNoScallopsAtSixtyOrAtThreeFramesASecond)
{
    for (float dt : {1.0f / 60.0f, 1.0f / 3.0f}) {
        SCOPED_TRACE("a time step of " + std::to_string(dt) + " s");
        restart();
        scriptedDrive(kStraightThenTurning, dt);
        // The straight runs along x = 0 through the middle chunk, centred on the origin; its middle
        // part, clear of its ends, from z = 6 to z = 20; the brush's walls 2 to 2.5 units out.
        const float* map = terrainScene().traceMaps[4].GetData();
        auto columnAt = [&](float x) { return tracePixel(4, glm::vec3(x, 0.0f, 0.0f)).x; };
        auto rowAt = [&](float z) { return tracePixel(4, glm::vec3(0.0f, 0.0f, z)).y; };
        float mostChange = 0.0f;
        int mostChangedColumn = 0;
        for (float side : {-1.0f, 1.0f}) {
            for (int column = columnAt(side * 2.0f); column != columnAt(side * 2.5f); column += static_cast<int>(side)) {
                float least = 1.0f, most = 0.0f;
                for (int row = rowAt(6.0f); row <= rowAt(20.0f); ++row) {
                    least = std::min(least, map[traceIndex({column, row})]);
                    most = std::max(most, map[traceIndex({column, row})]);
                }
                if (most - least > mostChange) {
                    mostChange = most - least;
                    mostChangedColumn = column;
                }
            }
        }
        EXPECT_LT(mostChange, 0.02f) << "the wall changes by " << mostChange << " along column " << mostChangedColumn;
    }
}

// A frame's way is swept when it is no longer than a chunk, through every chunk it crosses (also
// when the ring moves along both axes in that frame), and not swept when it is longer or starts
// from a position that is not a number: the car's own position is pressed either way.
TEST_F(UnbrokenTrackTest, AJumpLongerThanAChunkIsNotSweptEndToEnd)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        glm::vec3 from, to;
        bool swept;
    } cases[] = {
        {"50 units along +x, into the next chunk", {0.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, true},
        {"49.5 units on a slant, through the chunk beside into the diagonal one", {0.0f, 0.0f, 0.0f},
         {-36.0f, 0.0f, 34.0f}, true},
        {"52 units along +x", {0.0f, 0.0f, 0.0f}, {52.0f, 0.0f, 0.0f}, false},
        {"from a position that is not a number", {nan, 0.0f, nan}, {20.0f, 0.0f, 0.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        car.transform.setLocalPosition(c.from);
        step(0.0f);
        car.transform.setLocalPosition(c.to);
        step(0.0f);
        for (size_t i = 0; i < terrainScene().traceMaps.size(); ++i)
            terrainScene().uploadTraceMap(i);

        const glm::vec2 to(c.to.x, c.to.z);
        EXPECT_GE(traceAt(to), kPressed) << "not pressed under the car";
        // Points on the way, clear of both ends' presses, in the middle chunk and beyond its border.
        const glm::vec2 from = std::isnan(c.from.x) ? glm::vec2(0.0f) : glm::vec2(c.from.x, c.from.z);
        for (float t : {0.25f, 0.5f, 0.75f}) {
            const glm::vec2 point = glm::mix(from, to, t);
            if (c.swept)
                EXPECT_GE(traceAt(point), kPressed) << "not pressed on the way at " << describe(point);
            else
                EXPECT_EQ(traceAt(point), 0.0f) << "pressed on the skipped ground at " << describe(point);
        }
        expectTexturesMirrorTheMaps();
    }
}

// The first frame has no way behind it: a car already under way at its start is pressed where it
// stands after that frame, not from where it was before it.
TEST_F(UnbrokenTrackTest, TheFirstFramePressesOnlyUnderTheCar)
{
    car.speed = kSpeed;
    step(1.0f / 3.0f);
    const glm::vec3 at = car.transform.getLocalPosition();
    ASSERT_GT(at.z, 3.5f);
    EXPECT_GE(traceAt(glm::vec2(at.x, at.z)), kPressed);
    EXPECT_EQ(traceAt(glm::vec2(0.0f, at.z - 3.0f)), 0.0f) << "pressed behind the car's first position";
}
