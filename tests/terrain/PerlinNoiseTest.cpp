// PerlinNoise: the exact table that a seed gives, its shuffle and index draws, the gradient cases,
// and the noise's zeros, periods and reference values.
#include "terrain/PerlinNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Hands out a fixed list of outputs, so that a test can see which ones were drawn and how.
struct ScriptedEngine {
    using result_type = std::uint32_t;
    // The range 0 to 2^32 − 1 matches std::mt19937's, so the scripted outputs stand in for that
    // engine's draws in the same calls.
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }
    // at() throws std::out_of_range once the script runs out, so a call that draws one output more
    // than the test scripted fails loudly instead of reading past the list.
    result_type operator()() { return outputs.at(next++); }

    // next counts the outputs drawn so far; tests read it to check how many draws a call made.
    std::vector<result_type> outputs;
    size_t next = 0;
};

} // namespace

TEST(PerlinNoiseTest, EverySeedGivesAPermutationOfAllBytes)
{
    // The top value, the sign bit and a large value join seeds 0 through 299, so the check covers
    // the whole unsigned range and not only small seeds.
    std::vector<std::uint32_t> seeds = {0xFFFFFFFFu, 0x80000000u, 123456789u};
    for (std::uint32_t seed = 0; seed < 300; ++seed)
        seeds.push_back(seed);
    for (std::uint32_t seed : seeds) {
        PerlinNoise noise(seed);
        std::array<std::uint8_t, 256> sorted = noise.getPermutation();
        // Sorted, a permutation of 0 to 255 must read 0, 1, ..., 255 slot by slot; a repeated byte
        // pushes a later value out of its slot and fails the comparison.
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < 256; ++k)
            ASSERT_EQ(sorted[static_cast<size_t>(k)], k) << "seed " << seed;
    }
}

// Reference tables from an independent implementation of the engine and the forward walk.
TEST(PerlinNoiseTest, SeedGivesItsOwnFixedTable)
{
    // Only the first 16 of the 256 entries are compared for each seed.
    const std::uint8_t seed0[] = {75, 229, 58, 181, 81, 61, 241, 162, 13, 77, 238, 186, 236, 60, 113, 116};
    const std::uint8_t seed42[] = {9, 187, 211, 40, 72, 8, 13, 131, 247, 209, 156, 143, 169, 237, 182, 4};
    PerlinNoise zero(0);
    PerlinNoise fortyTwo(42);
    for (size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(zero.getPermutation()[k], seed0[k]) << k;
        EXPECT_EQ(fortyTwo.getPermutation()[k], seed42[k]) << k;
    }
}

TEST(PerlinNoiseTest, EqualSeedsGiveEqualTablesAndReseedRestoresOne)
{
    PerlinNoise a(7);
    PerlinNoise b(7);
    EXPECT_EQ(a.getPermutation(), b.getPermutation());
    EXPECT_NE(a.getPermutation(), PerlinNoise(8).getPermutation());

    // The copy is taken before the reseed, so it shows that reseeding one object leaves a copy's
    // table as it was.
    PerlinNoise copy = a;
    a.reseed(8u);
    EXPECT_EQ(a.getPermutation(), PerlinNoise(8).getPermutation());
    EXPECT_EQ(copy.getPermutation(), b.getPermutation());
    // An int seed goes through reseed too, and 7 as int restores the table of PerlinNoise(7).
    int seed = 7;
    a.reseed(seed);
    EXPECT_EQ(a.getPermutation(), b.getPermutation());
}

TEST(PerlinNoiseTest, ReseedWithAnEngineDrawsExactly255Outputs)
{
    std::mt19937 engine(99);
    PerlinNoise noise(0);
    noise.reseed(engine);
    // Reseeding from std::mt19937 seeded with 99 gives the same table as the seed 99, so seeding
    // by number matches seeding that engine with the number.
    EXPECT_EQ(noise.getPermutation(), PerlinNoise(99).getPermutation());

    std::mt19937 reference(99);
    reference.discard(255);
    // The used engine's next output equals a fresh one's after discarding 255, which pins the
    // draws at exactly 255 for 256 entries: one for each swap from index 1 to 255.
    EXPECT_EQ(engine(), reference());
}

// The raw output modulo max + 1: a uniform distribution would reject or rescale these draws.
TEST(PerlinNoiseTest, RandomBelowTakesOneRawOutputModuloTheBound)
{
    // Each call takes one output modulo the bound + 1: 0xFFFFFFFF % 10 is 5, a bound of 0 gives 7
    // % 1 = 0, and 1000 % 256 is 232.
    ScriptedEngine engine{{0xFFFFFFFFu, 7u, 1000u}};
    EXPECT_EQ(randomBelow(9, engine), 0xFFFFFFFFu % 10u);
    EXPECT_EQ(randomBelow(0, engine), 0u);
    EXPECT_EQ(randomBelow(255, engine), 1000u % 256u);
    // Three calls make three draws: a bound of 0 still consumes an output.
    EXPECT_EQ(engine.next, 3u);
}

// A forward walk from index 1 swapping with a draw at or below it, unlike a library shuffle.
TEST(PerlinNoiseTest, ShuffleWalksForwardFromTheSecondElement)
{
    ScriptedEngine engine{{0u, 0u, 0u}};
    int values[] = {0, 1, 2, 3};
    shufflePermutation(std::begin(values), std::end(values), engine);
    // Trace with every draw 0: index 1 swaps with 0 to give {1, 0, 2, 3}, index 2 with 0 to give
    // {2, 0, 1, 3}, and index 3 with 0 to give {3, 0, 1, 2}.
    EXPECT_EQ(std::vector<int>(std::begin(values), std::end(values)), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(engine.next, 3u);

    ScriptedEngine idle{{}};
    // An empty range draws nothing; idle's empty script would throw on any draw.
    shufflePermutation(std::begin(values), std::begin(values), idle);
    EXPECT_EQ(idle.next, 0u);
}

TEST(PerlinNoiseTest, GradientPicksItsCaseFromTheLowFourBits)
{
    const double x = 1.0, y = 10.0, z = 100.0;
    // The coordinates 1, 10 and 100 keep every sum distinct, so a value names its pair and signs:
    // 11 is x + y, 101 is x + z, 110 is y + z, and cases 12 to 15 repeat pairs from the first
    // twelve.
    const double expected[16] = {11, 9, -9, -11, 101, 99, -99, -101, 110, 90, -90, -110, 11, 90, 9, -110};
    for (int h = 0; h < 16; ++h) {
        EXPECT_EQ(grad(static_cast<std::uint8_t>(h), x, y, z), expected[h]) << "h " << h;
        // Adding 16 or 240 changes only the bits above the low four, so the same case must come
        // back.
        EXPECT_EQ(grad(static_cast<std::uint8_t>(16 + h), x, y, z), expected[h]) << "h " << h;
        EXPECT_EQ(grad(static_cast<std::uint8_t>(240 + h), x, y, z), expected[h]) << "h " << h;
    }
}

TEST(PerlinNoiseTest, CurvesHitTheirFixedPoints)
{
    EXPECT_EQ(fade(0.0), 0.0);
    EXPECT_EQ(fade(0.5), 0.5);
    EXPECT_EQ(fade(1.0), 1.0);
    // 0.103515625 is 6t⁵ − 15t⁴ + 10t³ at t = 0.25: 0.005859375 − 0.05859375 + 0.15625.
    EXPECT_DOUBLE_EQ(fade(0.25), 0.103515625);
    EXPECT_EQ(lerp(2.0, 6.0, 0.25), 3.0);
    EXPECT_EQ(remap01(-1.0), 0.0);
    EXPECT_EQ(remap01(1.0), 1.0);
}

TEST(PerlinNoiseTest, LatticePointsGiveZero)
{
    // At integer coordinates every fractional offset is 0, and each gradient case is a signed sum
    // of those offsets, so the result is 0 whatever the table. The negative values and ±256 also
    // check the lattice wrap.
    PerlinNoise noise(1234);
    for (int x = -300; x <= 300; x += 37)
        for (int y = -5; y <= 5; ++y)
            for (int z : {-257, -1, 0, 1, 256})
                ASSERT_EQ(noise.noise3D(x, y, z), 0.0) << x << ", " << y << ", " << z;
}

// Values from an independent implementation of the same arithmetic.
TEST(PerlinNoiseTest, SamplesMatchReferenceValues)
{
    struct Case {
        double x, y, z;
        double seed0, seed42;
    };
    const Case cases[] = {
        {0.5, 0.5, 0.5, 0.125, -0.5},
        {1.25, 2.75, 0.34567, 0.3086924855850739, 0.16139716513720948},
        {-3.3, 7.1, 0.9, -0.025609138277836507, 0.22588896197698494},
        {100.125, -20.5, 3.75, -0.31718646734952927, 0.3364070951938629},
    };
    PerlinNoise zero(0);
    PerlinNoise fortyTwo(42);
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(zero.noise3D(c.x, c.y, c.z), c.seed0) << c.x << ", " << c.y << ", " << c.z;
        EXPECT_DOUBLE_EQ(fortyTwo.noise3D(c.x, c.y, c.z), c.seed42) << c.x << ", " << c.y << ", " << c.z;
    }
    // This pins noise2D to the slice of noise3D at z = 0.34567, the same z as the second reference
    // case.
    EXPECT_EQ(zero.noise2D(1.25, 2.75), zero.noise3D(1.25, 2.75, 0.34567));
    EXPECT_EQ(zero.noise2D01(1.25, 2.75), zero.noise2D(1.25, 2.75) * 0.5 + 0.5);
}

TEST(PerlinNoiseTest, NoiseRepeatsEvery256UnitsOnEachAxis)
{
    PerlinNoise noise(3);
    // The offsets are binary fractions, so adding 256 or subtracting 512 keeps the fractional part
    // exactly and the comparisons can be exact.
    for (double a = -2.0; a <= 2.0; a += 0.375) {
        for (double b = -1.5; b <= 1.5; b += 0.625) {
            EXPECT_EQ(noise.noise3D(-0.25, a, b), noise.noise3D(-0.25 + 256.0, a, b));
            EXPECT_EQ(noise.noise3D(0.5, a, b), noise.noise3D(0.5 + 256.0, a, b));
            EXPECT_EQ(noise.noise3D(a, 0.5 - 512.0, b), noise.noise3D(a, 0.5, b));
            EXPECT_EQ(noise.noise3D(a, b, 0.75 + 256.0), noise.noise3D(a, b, 0.75));
        }
    }
}

// Coordinates no caller produces: they neither overflow the lattice index nor escape as NaN.
TEST(PerlinNoiseTest, HugeAndNonFiniteCoordinatesStayDefined)
{
    PerlinNoise noise(5);
    const double big = 1099511627776.0; // 2^40, a multiple of 256 beyond the 32-bit range
    // 2^40 is a multiple of 256, so the wrapped index and the fraction both match the unshifted
    // sample.
    EXPECT_EQ(noise.noise3D(0.5 + big, 0.25, 0.75), noise.noise3D(0.5, 0.25, 0.75));
    EXPECT_EQ(noise.noise3D(0.5, 0.25 - big, 0.75), noise.noise3D(0.5, 0.25, 0.75));
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinite and NaN coordinates give 0, and noise2D01 maps that 0 to 0.5.
    EXPECT_EQ(noise.noise3D(inf, 0.5, 0.5), 0.0);
    EXPECT_EQ(noise.noise3D(0.5, -inf, 0.5), 0.0);
    EXPECT_EQ(noise.noise2D(0.5, nan), 0.0);
    EXPECT_EQ(noise.noise2D01(nan, nan), 0.5);
}
