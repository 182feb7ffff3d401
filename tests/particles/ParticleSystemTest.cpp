// ParticleSystem on the CPU: bursts, ageing, fading, expiry, the free-slot search, the random draws
// and the farthest-first order, with a check that a frame allocates nothing.
#include "particles/ParticleSystem.h"

#include "support/AllocationCount.h"
#include "support/GlContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Off the z axis at x = 3; the order test mirrors it in x and z to turn the distance order round.
const glm::vec3 kCamera(3.0f, 2.0f, 25.0f);

class ParticleSystemTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // Fixed seed: the constructor draws from rand, so each test starts from the same draws.
        std::srand(1);
        system = std::make_unique<ParticleSystem>();
    }
    void TearDown() override
    {
        // Releases the GL objects while the context still exists; the destructor does not.
        system->freeBuffers();
        GlTest::TearDown();
    }

    // Direct access to the pool so tests can set or read any slot.
    std::vector<Particle>& pool() { return system->particles; }

    // Every living entry first, in non-increasing distance, then only -1 entries.
    void expectSortedPool()
    {
        // The living run ends at the first negative distance; an entry at distance 0 still counts
        // as living.
        size_t alive = 0;
        while (alive < pool().size() && pool()[alive].cameraDistance >= 0.0f)
            ++alive;
        for (size_t i = 1; i < alive; ++i)
            ASSERT_GE(pool()[i - 1].cameraDistance, pool()[i].cameraDistance) << "at " << i;
        for (size_t i = alive; i < pool().size(); ++i)
            ASSERT_EQ(pool()[i].cameraDistance, -1.0f) << "at " << i;
    }

    // A life of exactly 0 counts as dead, as in the free-slot search.
    size_t livingCount()
    {
        return static_cast<size_t>(
            std::count_if(pool().begin(), pool().end(), [](const Particle& p) { return p.life > 0.0f; }));
    }

    std::unique_ptr<ParticleSystem> system;
};

// Particle's < puts the larger distance first, so the free entries at -1 end up after every living
// one.
TEST(ParticleTest, SortsFarthestFirstWithFreeEntriesLast)
{
    std::vector<float> distances = {-1.0f, 3.0f, -1.0f, 7.5f, 0.0f, 3.0f};
    std::vector<Particle> flakes(distances.size());
    for (size_t i = 0; i < flakes.size(); ++i)
        flakes[i].cameraDistance = distances[i];
    std::sort(flakes.begin(), flakes.end());

    std::vector<float> sorted;
    for (const Particle& p : flakes)
        sorted.push_back(p.cameraDistance);
    EXPECT_EQ(sorted, (std::vector<float>{7.5f, 3.0f, 3.0f, 0.0f, -1.0f, -1.0f}));
    // Strict: equal distances are not ordered either way.
    EXPECT_FALSE(flakes[1] < flakes[2]);
    EXPECT_FALSE(flakes[2] < flakes[1]);
}

TEST_F(ParticleSystemTest, FreshSystemHasTheDefaultsAndAnEmptyPool)
{
    // These defaults fix the numbers other tests derive from: 300 flakes per 0.2 s burst, 8 s of
    // life, 0.25 of alpha lost per second.
    EXPECT_EQ(system->maxParticles, 100000);
    EXPECT_EQ(system->color, glm::vec4(0.9f, 0.9f, 0.9f, 1.0f));
    EXPECT_EQ(system->spawnInterval, 0.2f);
    EXPECT_EQ(system->life, 8.0f);
    EXPECT_EQ(system->fadeSpeed, 0.25f);
    EXPECT_EQ(system->spawnCount, 300);
    EXPECT_EQ(system->minSize, 0.2f);
    EXPECT_EQ(system->sizeRange, 5);
    EXPECT_EQ(system->area, 40.0f);
    EXPECT_EQ(system->position, glm::vec3(0.0f));
    EXPECT_EQ(system->lastUsedParticle, 0u);
    EXPECT_EQ(system->spawnTimer, 0.0f);

    // The pool is allocated at full size up front; every slot starts free, with life and distance
    // at -1.
    ASSERT_EQ(pool().size(), 100000u);
    EXPECT_EQ(livingCount(), 0u);
    EXPECT_TRUE(std::all_of(pool().begin(), pool().end(), [](const Particle& p) {
        return p.life == -1.0f && p.cameraDistance == -1.0f && p.size == 1.0f && p.color == glm::vec4(1.0f);
    }));
    EXPECT_TRUE(system->positions.empty());
    // The instance arrays start empty but reserve room for the whole pool, which is what lets
    // later frames run without allocating.
    EXPECT_GE(system->positions.capacity(), 100000u);
    EXPECT_GE(system->colors.capacity(), 100000u);
    EXPECT_GE(system->sizes.capacity(), 100000u);
}

TEST_F(ParticleSystemTest, ConstructorDrawsOnceForTheInitialSpeed)
{
    // The old system's GL objects are released before it is replaced, since replacing it does not
    // free them.
    system->freeBuffers();
    std::srand(42);
    // first feeds initialSpeed as first % 4 + 1, a value from 1 to 4; second shows the constructor
    // made no further draw.
    const int first = std::rand();
    const int second = std::rand();

    std::srand(42);
    system = std::make_unique<ParticleSystem>();
    EXPECT_EQ(system->initialSpeed, static_cast<float>(first % 4 + 1));
    EXPECT_EQ(std::rand(), second);
}

TEST_F(ParticleSystemTest, BurstComesOnlyWhenTheTimerReachesTheInterval)
{
    // 0.1 s is below the 0.2 s interval: the timer accumulates and nothing spawns or is uploaded.
    system->Update(0.1f, kCamera);
    EXPECT_FLOAT_EQ(system->spawnTimer, 0.1f);
    EXPECT_EQ(livingCount(), 0u);
    EXPECT_TRUE(system->positions.empty());
    EXPECT_TRUE(system->colors.empty());
    EXPECT_TRUE(system->sizes.empty());

    // The second 0.1 s brings the timer to 0.2, which spawns a burst and resets the timer to 0
    // rather than subtracting the interval.
    system->Update(0.1f, kCamera);
    EXPECT_EQ(system->spawnTimer, 0.0f);
    EXPECT_EQ(livingCount(), 300u);
    EXPECT_EQ(system->positions.size(), 300u);
}

TEST_F(ParticleSystemTest, BurstIsAgedInTheUpdateThatSpawnsIt)
{
    // The burst fills slots 0 to 299, so the search ends at 299, and the new flakes are aged by
    // the same 0.2 s: life 8 − 0.2 = 7.8, velocity 0 − 2 × 0.2 = −0.4, alpha 1 − 0.25 × 0.2 =
    // 0.95.
    system->Update(0.2f, kCamera);

    EXPECT_EQ(system->spawnTimer, 0.0f);
    EXPECT_EQ(system->lastUsedParticle, 299u);
    ASSERT_EQ(system->positions.size(), 300u);
    ASSERT_EQ(system->colors.size(), 300u);
    ASSERT_EQ(system->sizes.size(), 300u);
    ASSERT_EQ(livingCount(), 300u);
    expectSortedPool();

    // Compared as multisets because the instance arrays keep the pool's order from before this
    // update's sort, not after it.
    std::multiset<float> poolX;
    for (size_t i = 0; i < 300; ++i) {
        const Particle& p = pool()[i];
        ASSERT_GT(p.life, 0.0f) << "living flakes lead the pool";
        EXPECT_FLOAT_EQ(p.life, 7.8f);
        EXPECT_FLOAT_EQ(p.velocity.y, -0.4f);
        EXPECT_EQ(p.velocity.x, 0.0f);
        EXPECT_EQ(p.velocity.z, 0.0f);
        EXPECT_FLOAT_EQ(p.color.a, 0.95f);
        EXPECT_EQ(glm::vec3(p.color), glm::vec3(0.9f));
        // Spawned within a unit of the emitter, then fallen 0.4 × 0.2 in the same update.
        EXPECT_GE(p.position.y, -1.0f - 0.08f - 1e-5f);
        EXPECT_LE(p.position.y, 1.0f - 0.08f + 1e-5f);
        EXPECT_FLOAT_EQ(p.cameraDistance, glm::length(kCamera - p.position));
        poolX.insert(p.position.x);
    }
    std::multiset<float> instanceX;
    for (size_t k = 0; k < 300; ++k) {
        instanceX.insert(system->positions[k].x);
        EXPECT_FLOAT_EQ(system->colors[k].a, 0.95f);
    }
    EXPECT_EQ(instanceX, poolX);
}

TEST_F(ParticleSystemTest, LongFrameMakesOneBurstAndAgesItByTheWholeStep)
{
    // A 5 s step crosses the interval many times but spawns one burst, then ages it by the whole 5
    // s: life 3, alpha 1 − 0.25 × 5 = −0.25, velocity −2 × 5 = −10.
    system->Update(5.0f, kCamera);

    EXPECT_EQ(system->spawnTimer, 0.0f);
    EXPECT_EQ(livingCount(), 300u);
    ASSERT_EQ(system->positions.size(), 300u);
    for (size_t i = 0; i < 300; ++i) {
        EXPECT_FLOAT_EQ(pool()[i].life, 3.0f);
        EXPECT_FLOAT_EQ(pool()[i].color.a, -0.25f) << "the fade is not clamped";
        EXPECT_FLOAT_EQ(pool()[i].velocity.y, -10.0f);
    }
}

TEST_F(ParticleSystemTest, LivingFlakeFallsFadesAndExpires)
{
    // One living flake with known values; the 0.02 s step stays below the spawn interval, so
    // nothing new appears.
    Particle falling;
    falling.position = glm::vec3(1.0f, 2.0f, 3.0f);
    falling.velocity = glm::vec3(0.0f, -1.0f, 0.0f);
    falling.color = glm::vec4(0.9f, 0.9f, 0.9f, 0.5f);
    falling.size = 2.2f;
    falling.life = 5.0f;
    pool()[0] = falling;
    // One expires with time left over, one exactly at zero.
    pool()[1].life = 0.01f;
    // Distances are set so the test can see that expiry resets them to -1.
    pool()[1].cameraDistance = 12.0f;
    pool()[2].life = 0.02f;
    pool()[2].cameraDistance = 13.0f;

    system->Update(0.02f, kCamera);

    ASSERT_EQ(system->positions.size(), 1u);
    ASSERT_EQ(livingCount(), 1u);
    const Particle& p = pool()[0];
    // Life 5 − 0.02, velocity −1 − 2 × 0.02 = −1.04, alpha 0.5 − 0.25 × 0.02 = 0.495.
    EXPECT_FLOAT_EQ(p.life, 4.98f);
    EXPECT_FLOAT_EQ(p.velocity.y, -1.04f);
    // Moved with the velocity already updated by gravity.
    EXPECT_FLOAT_EQ(p.position.y, 2.0f - 1.04f * 0.02f);
    EXPECT_FLOAT_EQ(p.color.a, 0.495f);
    EXPECT_FLOAT_EQ(p.cameraDistance, glm::length(kCamera - p.position));
    EXPECT_EQ(system->positions[0], p.position);
    EXPECT_EQ(system->colors[0], p.color);
    EXPECT_EQ(system->sizes[0], 2.2f);
    // The two expired flakes have been sorted behind the living one with their distance set to -1.
    for (size_t i = 1; i < pool().size(); ++i)
        ASSERT_EQ(pool()[i].cameraDistance, -1.0f) << "expired flakes are free again, at " << i;
}

TEST_F(ParticleSystemTest, RespawnDrawsFourTimesInTheOrderXYZSize)
{
    system->SetPosition(glm::vec3(5.0f, 10.0f, -3.0f));
    system->SetArea(12.0f);
    // The same seed is set twice, once to record the first five draws and once before the respawn,
    // so the respawn's draws can be matched to them.
    std::srand(7);
    int draws[5];
    for (int& d : draws)
        d = std::rand();

    std::srand(7);
    Particle p;
    p.cameraDistance = 3.5f;
    p.velocity = glm::vec3(1.0f);
    system->RespawnParticle(p);
    // The fifth draw comes out next, so the respawn made exactly four.
    EXPECT_EQ(std::rand(), draws[4]);

    auto r = [](int draw) { return static_cast<float>(draw) / static_cast<float>(RAND_MAX); };
    // x and z spread over ±area/2 = ±6 around the emitter, y over ±1 whatever the area; size is
    // 0.2 plus a whole number from 0 to 4.
    EXPECT_FLOAT_EQ(p.position.x, 5.0f + (2.0f * r(draws[0]) - 1.0f) * 6.0f);
    EXPECT_FLOAT_EQ(p.position.y, 10.0f + (2.0f * r(draws[1]) - 1.0f));
    EXPECT_FLOAT_EQ(p.position.z, -3.0f + (2.0f * r(draws[2]) - 1.0f) * 6.0f);
    EXPECT_EQ(p.size, 0.2f + static_cast<float>(draws[3] % 5));
    EXPECT_EQ(p.velocity, glm::vec3(0.0f));
    EXPECT_EQ(p.color, glm::vec4(0.9f, 0.9f, 0.9f, 1.0f));
    EXPECT_EQ(p.life, 8.0f);
    EXPECT_EQ(p.cameraDistance, 3.5f) << "the next update measures it";
}

TEST_F(ParticleSystemTest, RespawnsFillTheSquareAndTheLayerWithFiveSizes)
{
    const glm::vec3 emitter(5.0f, 10.0f, -3.0f);
    system->SetPosition(emitter);
    system->SetArea(12.0f);

    glm::vec3 low(1e9f);
    glm::vec3 high(-1e9f);
    std::set<float> sizes;
    Particle p;
    // 20000 respawns of one particle, tracking the extreme offsets from the emitter and every size
    // seen.
    for (int i = 0; i < 20000; ++i) {
        system->RespawnParticle(p);
        low = glm::min(low, p.position - emitter);
        high = glm::max(high, p.position - emitter);
        sizes.insert(p.size);
    }
    // Inside the bounds, and spread out to their edges: a draw scaled by the wrong range fails one side.
    EXPECT_GE(low.x, -6.0f);
    EXPECT_LE(high.x, 6.0f);
    EXPECT_GE(low.z, -6.0f);
    EXPECT_LE(high.z, 6.0f);
    EXPECT_GE(low.y, -1.0f);
    EXPECT_LE(high.y, 1.0f);
    EXPECT_LT(low.x, -5.9f);
    EXPECT_GT(high.x, 5.9f);
    EXPECT_LT(low.z, -5.9f);
    EXPECT_GT(high.z, 5.9f);
    EXPECT_LT(low.y, -0.98f);
    EXPECT_GT(high.y, 0.98f);
    // draw % 5 gives 0 to 4, so adding 0.2 gives these five sizes.
    EXPECT_EQ(sizes, (std::set<float>{0.2f, 1.2f, 2.2f, 3.2f, 4.2f}));
}

TEST_F(ParticleSystemTest, EmitterAndAreaChangesLeaveLivingFlakesInPlace)
{
    system->Update(0.2f, kCamera);
    std::vector<glm::vec3> before;
    for (size_t i = 0; i < 300; ++i)
        before.push_back(pool()[i].position);

    // The new emitter and area apply only to later spawns.
    system->SetPosition(glm::vec3(100.0f, 0.0f, 100.0f));
    system->SetArea(1.0f);
    // 0.1 s stays below the interval: the 300 flakes keep x and z, since their velocity is
    // vertical only, and fall further.
    system->Update(0.1f, kCamera);
    ASSERT_EQ(system->positions.size(), 300u);
    for (size_t k = 0; k < 300; ++k) {
        // positions[k] matches pool slot k from the previous update because the instances follow
        // the order of the last sort.
        EXPECT_EQ(system->positions[k].x, before[k].x);
        EXPECT_EQ(system->positions[k].z, before[k].z);
        EXPECT_LT(system->positions[k].y, before[k].y);
    }

    // Another 0.1 s completes the interval: 300 new flakes land within area/2 = 0.5 of the new
    // emitter in x and z.
    system->Update(0.1f, kCamera);
    ASSERT_EQ(system->positions.size(), 600u);
    int nearNewEmitter = 0;
    for (const glm::vec3& at : system->positions) {
        if (std::abs(at.x - 100.0f) <= 0.5f && std::abs(at.z - 100.0f) <= 0.5f)
            ++nearNewEmitter;
    }
    EXPECT_EQ(nearNewEmitter, 300);
}

struct SearchCase {
    // start is written to lastUsedParticle; freeSlots get life 0 and every other slot life 1.
    unsigned int start;
    std::vector<int> freeSlots;
    int expected;
};

TEST_F(ParticleSystemTest, SearchStartsAtTheLastSlotFoundAndWraps)
{
    const SearchCase cases[] = {
        {5, {3, 90000}, 90000},       // forward from the start
        {90001, {3, 90000}, 3},       // past the last free slot: wraps to the front
        {3, {3, 90000}, 3},           // the start itself is tested first
        {0, {99999}, 99999},          // the last slot of the pool
        {99999, {0}, 0},
    };
    for (const SearchCase& c : cases) {
        // A life of 0 marks a slot free for the search, just as livingCount treats it as dead.
        for (Particle& p : pool())
            p.life = 1.0f;
        for (int slot : c.freeSlots)
            pool()[static_cast<size_t>(slot)].life = 0.0f;
        system->lastUsedParticle = c.start;
        EXPECT_EQ(system->FindUnusedParticle(), c.expected) << "from " << c.start;
        // The slot found becomes the next search's start.
        EXPECT_EQ(system->lastUsedParticle, static_cast<unsigned int>(c.expected)) << "from " << c.start;
    }
}

TEST_F(ParticleSystemTest, FullPoolMakesTheBurstChangeNothing)
{
    // Every slot alive, with a life far above one step.
    for (Particle& p : pool())
        p.life = 100.0f;
    system->lastUsedParticle = 1234;
    // With no free slot the search returns -1 and leaves its start where it was.
    EXPECT_EQ(system->FindUnusedParticle(), -1);
    EXPECT_EQ(system->lastUsedParticle, 1234u);

    // The burst finds no slot, so only the timer resets and every flake ages 0.2 s, to 99.8.
    const size_t allocations = allocationsDuring([&] { system->Update(0.2f, kCamera); });

    EXPECT_EQ(system->lastUsedParticle, 1234u);
    EXPECT_EQ(system->spawnTimer, 0.0f);
    EXPECT_TRUE(std::none_of(pool().begin(), pool().end(), [](const Particle& p) { return p.life < 99.0f; }));
    // All 100000 flakes are written to the instance arrays, exactly their reserved capacity.
    EXPECT_EQ(system->positions.size(), 100000u);
    EXPECT_EQ(allocations, 0u) << "instance arrays filled to the whole pool stay within their capacity";
    expectSortedPool();
}

TEST_F(ParticleSystemTest, InstancesFollowThePreviousUpdatesOrder)
{
    system->Update(0.2f, kCamera);
    std::vector<glm::vec3> sortedBefore;
    for (size_t i = 0; i < 300; ++i)
        sortedBefore.push_back(pool()[i].position);

    // From the opposite side the order of distances turns round, but this frame's instances still
    // come in the order the last sort left.
    const glm::vec3 otherSide(-kCamera.x, kCamera.y, -kCamera.z);
    // 0.1 s keeps the timer under the interval, so these are still the same 300 flakes.
    system->Update(0.1f, otherSide);
    ASSERT_EQ(system->positions.size(), 300u);
    for (size_t k = 0; k < 300; ++k) {
        EXPECT_EQ(system->positions[k].x, sortedBefore[k].x) << "at " << k;
        EXPECT_EQ(system->positions[k].z, sortedBefore[k].z) << "at " << k;
    }
    expectSortedPool();
    // After this update's sort the farthest flake is a different one.
    EXPECT_NE(pool()[0].position.z, sortedBefore[0].z) << "the pool was sorted for the new camera";
}

TEST_F(ParticleSystemTest, SteadySnowfallStaysConsistentAndAllocatesNothing)
{
    // 12 s at 60 frames per second.
    const float dt = 1.0f / 60.0f;
    size_t allocations = 0;
    size_t mostAlive = 0;
    for (int frame = 0; frame < 12 * 60; ++frame) {
        const glm::vec3 camera(std::sin(frame * 0.01f) * 20.0f, 3.0f, 10.0f);
        // Only allocations inside Update are counted, not those of the assertions.
        allocations += allocationsDuring([&] { system->Update(dt, camera); });

        const size_t n = system->positions.size();
        ASSERT_EQ(system->colors.size(), n);
        ASSERT_EQ(system->sizes.size(), n);
        // Every living flake has exactly one instance each frame.
        ASSERT_EQ(livingCount(), n) << "frame " << frame;
        mostAlive = std::max(mostAlive, n);
    }
    expectSortedPool();
    EXPECT_EQ(allocations, 0u);
    // A flake lives 8 s and bursts come every 0.2 s, so at most 40 bursts of 300 = 12000 are alive
    // at once; more than 10000 shows the steady state was reached.
    EXPECT_LE(mostAlive, 12000u);
    EXPECT_GT(mostAlive, 10000u);
}

} // namespace

namespace {

// Puts each run of living flakes at one distance, which an unstable sort leaves in no defined order,
// into a fixed order, so that two pools that differ only there become equal.
void orderTies(std::vector<Particle>& pool, size_t living)
{
    // Fields that can differ between flakes at one distance; the tuple gives them a strict order.
    auto key = [](const Particle& p) {
        return std::make_tuple(p.position.x, p.position.y, p.position.z, p.velocity.y, p.life, p.size, p.color.a);
    };
    size_t begin = 0;
    while (begin < living) {
        size_t end = begin + 1;
        // A run is a stretch of equal distances within the living prefix; free entries past it are
        // never touched.
        while (end < living && pool[end].cameraDistance == pool[begin].cameraDistance)
            ++end;
        std::sort(pool.begin() + static_cast<std::ptrdiff_t>(begin), pool.begin() + static_cast<std::ptrdiff_t>(end),
                  [&](const Particle& a, const Particle& b) { return key(a) < key(b); });
        begin = end;
    }
}

bool sameFlake(const Particle& a, const Particle& b)
{
    // Exact comparison, since both systems do the same float arithmetic from the same draws.
    return a.position == b.position && a.velocity == b.velocity && a.color == b.color && a.size == b.size &&
           a.life == b.life && a.cameraDistance == b.cameraDistance;
}

// Sorting only the living, as Update does, against the sort of the whole pool: in lockstep, with the
// same random draws, a moving camera and some long frames, the two systems keep the same instance
// arrays, the same living flakes in the same order up to flakes at equal distances (which do occur
// among ten thousand single-precision distances) and the same search state.
TEST_F(ParticleSystemTest, SortingOnlyTheLivingKeepsEveryFlakeAsTheWholeSortDoes)
{
    // Reseeded so that whole draws the same initial speed as the fixture's system, which was also
    // built after srand(1).
    std::srand(1);
    ParticleSystem whole;
    // This system sorts the whole pool instead of only its living prefix.
    whole.sortLivingOnly = false;
    for (ParticleSystem* s : {system.get(), &whole}) {
        s->SetPosition(glm::vec3(0.0f, 10.0f, 0.0f));
        // Set on both so their spawns match.
        s->SetArea(3 * 51.2f);
    }
    ASSERT_EQ(system->initialSpeed, whole.initialSpeed);

    for (int frame = 0; frame < 10 * 60; ++frame) {
        // Every 97 frames, starting at frame 50, a 0.7 s step makes a long frame that ages flakes
        // well past one interval.
        const float dt = frame % 97 == 50 ? 0.7f : 1.0f / 60.0f;
        const glm::vec3 camera(std::sin(frame * 0.01f) * 20.0f, 3.0f, std::cos(frame * 0.013f) * 15.0f);
        // Each system gets the same seed before its update, so both draw the same randoms in the
        // same order.
        std::srand(static_cast<unsigned>(1000 + frame));
        system->Update(dt, camera);
        std::srand(static_cast<unsigned>(1000 + frame));
        whole.Update(dt, camera);

        ASSERT_EQ(system->positions, whole.positions) << "frame " << frame;
        ASSERT_EQ(system->colors, whole.colors) << "frame " << frame;
        ASSERT_EQ(system->sizes, whole.sizes) << "frame " << frame;
        // The same search start, so later bursts fill the same slots.
        ASSERT_EQ(system->lastUsedParticle, whole.lastUsedParticle) << "frame " << frame;
        // Counted on the fixture's system; the living prefixes must be the same length for the
        // comparison below.
        const size_t living = livingCount();
        orderTies(pool(), living);
        orderTies(whole.particles, living);
        for (size_t i = 0; i < living; ++i)
            ASSERT_TRUE(sameFlake(pool()[i], whole.particles[i])) << "frame " << frame << ", flake " << i;
        for (size_t i = living; i < pool().size(); ++i)
            ASSERT_EQ(pool()[i].cameraDistance, -1.0f) << "frame " << frame << ", entry " << i;
    }
    EXPECT_GT(system->positions.size(), 8000u) << "steady snowfall reached";
    // Freed here because the fixture's tear-down frees only its own system.
    whole.freeBuffers();
}

} // namespace
