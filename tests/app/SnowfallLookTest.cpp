// The snowfall as a user sees it, in frames of the whole program: a detector that knows nothing of
// the simulation finds the flakes in the picture, and their number is compared with the living
// flakes that the view shows (inside it, in front of the snow and the car, not yet faded, a few
// pixels wide). Against bright snow and against the sky, in the program's starting orbit view and
// in the follow view; against the sky a flake stays a soft light puff.
#include "AppTest.h"

#include "support/ShaderConstant.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

const int kWidth = static_cast<int>(windowWidth);
const int kHeight = static_cast<int>(windowHeight);
const float kStep = 1.0f / 60.0f;  // the frame clock, driven in fixed steps

// A flake a person can make out changes the picture's brightness by a step (of 255) that stands
// clear of its backdrop, over at least kBlobPixels pixels. The sky is smooth (neighbouring pixels
// differ by 0.02 on average): a step of 5, 2.5 % of its brightness, reads there. The snow field
// has grain (1.3 to 1.8 between neighbours) and shading: a step of 10 stands out of it.
const double kReadableOnSky = 5.0;
const double kReadableOnSnow = 10.0;
const int kBlobPixels = 3;

// The flakes the view should show: at least this wide on screen (narrower ones are specks that
// the detector is not asked to find) and with this much of their fade left.
const float kShownPixels = 3.0f;
const float kShownAlpha = 0.1f;

double luma(const std::vector<unsigned char>& rgb, size_t pixel)
{
    return 0.299 * rgb[3 * pixel] + 0.587 * rgb[3 * pixel + 1] + 0.114 * rgb[3 * pixel + 2];
}

// What lies behind a pixel when no flake is drawn: the sky, bright snow, or something else (the car,
// snow in shade, the far snow melting into the horizon haze).
enum class Backdrop { Sky, Snow, Other };

// One frame drawn twice, with and without its flakes, the depth of what lies behind them, and
// what that is.
struct Shot {
    std::vector<unsigned char> withFlakes;
    std::vector<unsigned char> bare;
    std::vector<float> depth;
    std::vector<Backdrop> behind;

    // The sky box lies at the far depth; bright, colourless pixels in front of the haze are snow.
    void classify(const glm::mat4& projection)
    {
        // The distance at which the snow field begins to fade into the horizon haze.
        const float hazeStart = shaderConstant("basic.frag", "hazeStart");
        behind.resize(depth.size());
        for (size_t i = 0; i < depth.size(); ++i) {
            if (depth[i] >= 1.0f) {
                behind[i] = Backdrop::Sky;
                continue;
            }
            const float distance = projection[3][2] / (2.0f * depth[i] - 1.0f + projection[2][2]);
            const unsigned char* p = &bare[3 * i];
            const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            const bool bright = luma(bare, i) >= 200.0 && spread < 40;
            behind[i] = bright && distance < hazeStart ? Backdrop::Snow : Backdrop::Other;
        }
    }
};

// Sky pixels that the flakes made darker: a soft flake only lightens the sky, and a grey body or rim
// there would read as dirt.
long darkenedSky(const Shot& shot)
{
    long n = 0;
    for (size_t i = 0; i < shot.behind.size(); ++i)
        n += shot.behind[i] == Backdrop::Sky && luma(shot.withFlakes, i) < luma(shot.bare, i) - 1.0;
    return n;
}

struct Tally {
    int shown = 0;     // flakes the view should show against this backdrop
    int detected = 0;  // flakes the detector found against it
};

struct Count {
    Tally sky;
    Tally snow;
    int inView = 0;       // every living flake that reaches into the frame in front of the scene
    int detectedAll = 0;  // every flake the detector found, whatever lies behind it
    long darkenedSky = 0;

    Tally* of(Backdrop b) { return b == Backdrop::Sky ? &sky : b == Backdrop::Snow ? &snow : nullptr; }
    void add(const Count& c)
    {
        sky.shown += c.sky.shown;
        sky.detected += c.sky.detected;
        snow.shown += c.snow.shown;
        snow.detected += c.snow.detected;
        inView += c.inView;
        detectedAll += c.detectedAll;
        darkenedSky += c.darkenedSky;
    }
};

// A connected patch of changed pixels and its bounding box.
struct Patch {
    int x0, y0, x1, y1;
    int pixels = 0, sky = 0, snow = 0;
};

// Patches whose boxes lie within this many pixels of each other read as one flake: a large, soft
// flake's faint fringe breaks into pieces around its body.
const int kMergeGap = 2;

// Connected patches (8-neighbours) of the marked pixels, each with what lies behind its pixels.
std::vector<Patch> patchesOf(std::vector<char> marked, const Shot& shot)
{
    std::vector<Patch> patches;
    std::vector<size_t> stack;
    for (size_t seed = 0; seed < marked.size(); ++seed) {
        if (!marked[seed])
            continue;
        Patch patch{kWidth, kHeight, -1, -1};
        marked[seed] = 0;
        stack.push_back(seed);
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
            patch.x0 = std::min(patch.x0, x);
            patch.y0 = std::min(patch.y0, y);
            patch.x1 = std::max(patch.x1, x);
            patch.y1 = std::max(patch.y1, y);
            ++patch.pixels;
            patch.sky += shot.behind[i] == Backdrop::Sky;
            patch.snow += shot.behind[i] == Backdrop::Snow;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight)
                        continue;
                    const size_t n = static_cast<size_t>(ny) * kWidth + nx;
                    if (marked[n]) {
                        marked[n] = 0;
                        stack.push_back(n);
                    }
                }
            }
        }
        patches.push_back(patch);
    }
    return patches;
}

// Merges patches until no two boxes come within kMergeGap of each other; a merged patch takes the
// union of the boxes.
void mergeNearPatches(std::vector<Patch>& patches)
{
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < patches.size(); ++a) {
            for (size_t b = a + 1; b < patches.size(); ++b) {
                Patch& p = patches[a];
                const Patch& q = patches[b];
                if (q.x0 > p.x1 + kMergeGap || p.x0 > q.x1 + kMergeGap || q.y0 > p.y1 + kMergeGap ||
                    p.y0 > q.y1 + kMergeGap)
                    continue;
                p.x0 = std::min(p.x0, q.x0);
                p.y0 = std::min(p.y0, q.y0);
                p.x1 = std::max(p.x1, q.x1);
                p.y1 = std::max(p.y1, q.y1);
                p.pixels += q.pixels;
                p.sky += q.sky;
                p.snow += q.snow;
                patches.erase(patches.begin() + static_cast<std::ptrdiff_t>(b));
                merged = true;
                --b;
            }
        }
    }
}

// The flakes as the detector sees them: patches of pixels whose brightness the flakes changed by a
// readable step, near and nested patches merged, each flake counted by what lies behind most of it.
void detect(const Shot& shot, Count& count)
{
    std::vector<char> marked(shot.behind.size(), 0);
    for (size_t i = 0; i < marked.size(); ++i)
        marked[i] = std::fabs(luma(shot.withFlakes, i) - luma(shot.bare, i)) >=
                    (shot.behind[i] == Backdrop::Sky ? kReadableOnSky : kReadableOnSnow);
    std::vector<Patch> patches = patchesOf(std::move(marked), shot);
    mergeNearPatches(patches);
    for (const Patch& p : patches) {
        if (p.pixels < kBlobPixels)
            continue;
        ++count.detectedAll;
        if (2 * p.sky > p.pixels)
            ++count.sky.detected;
        else if (2 * p.snow > p.pixels)
            ++count.snow.detected;
    }
}

// The living flakes that reach into the frame in front of the scene (not behind the snow or the
// car), and of them the ones the view should show, by what lies behind their centres.
void expect(const Shot& shot, const ParticleSystem& snow, const glm::mat4& projection, const glm::mat4& view,
            Count& count)
{
    const glm::mat4 clipFromWorld = projection * view;
    // One size step of a flake in world units, as particle.vert scales it.
    const float flakeStep = shaderConstant("particle.vert", "flakeScale");
    for (size_t k = 0; k < snow.positions.size(); ++k) {
        const float alpha = snow.colors[k].a;
        const glm::vec4 clip = clipFromWorld * glm::vec4(snow.positions[k], 1.0f);
        if (alpha <= 0.0f || clip.w <= 0.0f || std::fabs(clip.z) > clip.w)
            continue;
        const float depth = clip.z / clip.w * 0.5f + 0.5f;
        const glm::vec2 centre((clip.x / clip.w * 0.5f + 0.5f) * kWidth, (clip.y / clip.w * 0.5f + 0.5f) * kHeight);
        const float widthPixels = snow.sizes[k] * flakeStep * projection[1][1] * kHeight * 0.5f / clip.w;
        // In front of the scene somewhere on its disc: at its centre or at a point of a grid over it.
        bool front = false;
        bool centreShows = false;
        for (int gy = -2; gy <= 2; ++gy) {
            for (int gx = -2; gx <= 2; ++gx) {
                const glm::vec2 offset = glm::vec2(gx, gy) * 0.2f;
                if (glm::length(offset) > 0.45f)
                    continue;
                const glm::vec2 at = centre + offset * widthPixels;
                if (at.x < 0.0f || at.y < 0.0f || at.x >= kWidth || at.y >= kHeight)
                    continue;
                const size_t pixel = static_cast<size_t>(at.y) * kWidth + static_cast<size_t>(at.x);
                if (depth < shot.depth[pixel]) {
                    front = true;
                    centreShows = centreShows || (gx == 0 && gy == 0);
                }
            }
        }
        if (!front)
            continue;
        ++count.inView;
        if (!centreShows || widthPixels < kShownPixels || alpha < kShownAlpha)
            continue;
        const size_t pixel = static_cast<size_t>(centre.y) * kWidth + static_cast<size_t>(centre.x);
        if (Tally* tally = count.of(shot.behind[pixel]))
            ++tally->shown;
    }
}

class SnowfallLookTest : public AppTest {
protected:
    ParticleSystem& snow() { return app->scene->snowScene.particleSystem; }

    // The program's first seconds with the frame clock in fixed steps, up to `seconds`.
    void runUntil(float seconds)
    {
        while (static_cast<float>(frames) * kStep < seconds - kStep * 0.5f) {
            step(kStep);
            ++frames;
        }
    }

    Shot shoot()
    {
        Shot shot;
        app->render();
        shot.withFlakes = readBackBufferRgb(0, 0, kWidth, kHeight);
        shot.depth.resize(static_cast<size_t>(kWidth) * kHeight);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, shot.depth.data());
        // The same frame without a flake: the snow pass draws no instance.
        std::vector<glm::vec3> positions;
        std::vector<glm::vec4> colors;
        std::vector<float> sizes;
        auto swapInstances = [&] {
            positions.swap(snow().positions);
            colors.swap(snow().colors);
            sizes.swap(snow().sizes);
        };
        swapInstances();
        app->render();
        shot.bare = readBackBufferRgb(0, 0, kWidth, kHeight);
        swapInstances();
        shot.classify(camera.getProjectionMatrix());
        return shot;
    }

    // The count of one frame at `seconds`.
    Count countAt(float seconds)
    {
        runUntil(seconds);
        Shot shot = shoot();
        Count count;
        expect(shot, snow(), camera.getProjectionMatrix(), camera.getViewMatrix(), count);
        detect(shot, count);
        count.darkenedSky = darkenedSky(shot);
        return count;
    }

    int frames = 0;
};

// Found: most of the flakes the view shows against the backdrop, and no more flakes in all than
// reach into the frame.
void expectConsistent(const char* backdrop, const Tally& t, const Count& all)
{
    const std::string found = std::string(backdrop) + ": " + std::to_string(t.detected) + " flakes detected of " +
                              std::to_string(t.shown) + " shown; in all " + std::to_string(all.detectedAll) +
                              " detected of " + std::to_string(all.inView) + " in the frame";
    std::printf("%s\n", found.c_str());
    SCOPED_TRACE(found);
    EXPECT_GE(t.detected, (t.shown * 3 + 3) / 4);
    EXPECT_LE(all.detectedAll, all.inView);
}

} // namespace

// The starting orbit view looks down on the car from 4 units up, and the flakes start 9 to 11 units
// up: a flake enters the view only in the last moments before it reaches the snow, by then mostly
// faded, from about 3 s on and a few at a time (none at 2 s). So the frames from 2 s to 12 s, four a
// second, are counted together.
TEST_F(SnowfallLookTest, FlakesShowAgainstTheSnowInTheStartingOrbitView)
{
    Count total;
    for (float t = 2.0f; t <= 12.0f; t += 0.25f)
        total.add(countAt(t));
    ASSERT_GE(total.snow.shown, 10) << "the view is meant to show flakes against the snow";
    expectConsistent("against the snow", total.snow, total);
}

// The follow view looks ahead from 2 units up: the sky fills its top half from the first burst on;
// the near snow below it sees a flake now and then. Against the sky the flakes stay light puffs.
TEST_F(SnowfallLookTest, FlakesShowAgainstTheSkyAndTheSnowInTheFollowView)
{
    setCameraMode(1);
    const Count atTwo = countAt(2.0f);
    ASSERT_GE(atTwo.sky.shown, 50);
    expectConsistent("against the sky after 2 s", atTwo.sky, atTwo);

    Count later = atTwo;
    for (float t = 2.5f; t <= 12.0f; t += 0.5f)
        later.add(countAt(t));
    ASSERT_GE(later.snow.shown, 10);
    expectConsistent("against the near snow, 2 to 12 s", later.snow, later);
    EXPECT_EQ(later.darkenedSky, 0) << "sky pixels darkened by flakes";
}
