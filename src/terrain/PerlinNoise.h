// PerlinNoise: seeded improved gradient noise in three dimensions, with the two-dimensional slice
// that the height maps are sampled from.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <random>
#include <type_traits>
#include <utility>

inline double fade(double t) { return (t * t * t) * (t * (t * 6 - 15) + 10); }

inline double lerp(double a, double b, double t) { return a + (b - a) * t; }

inline double remap01(double v) { return v * 0.5 + 0.5; }

// One of twelve edge directions (four repeated), picked by the low four bits of the hash.
inline double grad(std::uint8_t hash, double x, double y, double z)
{
    const int h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

// The raw output modulo max + 1, one output per call: a uniform distribution would draw differently
// and so give another table for the same seed.
template <typename Engine>
std::uint64_t randomBelow(std::uint64_t max, Engine& engine)
{
    static_assert(Engine::max() <= 0xFFFFFFFFu, "the table is built from 32-bit outputs");
    const std::uint64_t value = static_cast<std::uint64_t>(engine());
    return value % (max + 1);
}

// A forward walk from the second element: each element swaps with one at or before it.
template <typename Iterator, typename Engine>
void shufflePermutation(Iterator first, Iterator last, Engine& engine)
{
    if (first == last)
        return;
    const auto count = static_cast<std::uint64_t>(std::distance(first, last));
    for (std::uint64_t i = 1; i < count; ++i) {
        const std::uint64_t j = randomBelow(i, engine);
        using std::swap;
        swap(first[static_cast<std::ptrdiff_t>(i)], first[static_cast<std::ptrdiff_t>(j)]);
    }
}

class PerlinNoise {
public:
    explicit PerlinNoise(std::uint32_t seed) { reseed(seed); }

    void reseed(std::uint32_t seed)
    {
        std::mt19937 engine(seed);
        reseed(engine);
    }

    // Advances the engine by exactly 255 outputs. Integers are kept out, so that a seed held in an int
    // variable still picks the overload above.
    template <typename Engine, typename = std::enable_if_t<!std::is_arithmetic<Engine>::value>>
    void reseed(Engine& engine)
    {
        std::iota(permutation.begin(), permutation.end(), 0);
        shufflePermutation(permutation.begin(), permutation.end(), engine);
    }

    // Non-finite coordinates give 0, as the lattice points do.
    double noise3D(double x, double y, double z) const
    {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            return 0.0;

        const double X = std::floor(x);
        const double Y = std::floor(y);
        const double Z = std::floor(z);
        const int xi = latticeIndex(X);
        const int yi = latticeIndex(Y);
        const int zi = latticeIndex(Z);

        const double fx = x - X;
        const double fy = y - Y;
        const double fz = z - Z;
        const double u = fade(fx);
        const double v = fade(fy);
        const double w = fade(fz);

        const auto& P = permutation;
        const int A = (P[xi] + yi) & 255;
        const int B = (P[(xi + 1) & 255] + yi) & 255;
        const int AA = (P[A] + zi) & 255;
        const int AB = (P[(A + 1) & 255] + zi) & 255;
        const int BA = (P[B] + zi) & 255;
        const int BB = (P[(B + 1) & 255] + zi) & 255;

        const double g000 = grad(P[AA], fx, fy, fz);
        const double g100 = grad(P[BA], fx - 1, fy, fz);
        const double g010 = grad(P[AB], fx, fy - 1, fz);
        const double g110 = grad(P[BB], fx - 1, fy - 1, fz);
        const double g001 = grad(P[(AA + 1) & 255], fx, fy, fz - 1);
        const double g101 = grad(P[(BA + 1) & 255], fx - 1, fy, fz - 1);
        const double g011 = grad(P[(AB + 1) & 255], fx, fy - 1, fz - 1);
        const double g111 = grad(P[(BB + 1) & 255], fx - 1, fy - 1, fz - 1);

        const double x0 = lerp(g000, g100, u);
        const double x1 = lerp(g010, g110, u);
        const double x2 = lerp(g001, g101, u);
        const double x3 = lerp(g011, g111, u);
        const double y0 = lerp(x0, x1, v);
        const double y1 = lerp(x2, x3, v);
        return lerp(y0, y1, w);
    }

    double noise2D(double x, double y) const { return noise3D(x, y, 0.34567); }

    double noise2D01(double x, double y) const { return remap01(noise2D(x, y)); }

    const std::array<std::uint8_t, 256>& getPermutation() const { return permutation; }

private:
    // The lattice coordinate modulo 256, as the low byte of its two's-complement value. Corners beyond
    // the 32-bit range keep the same period instead of overflowing the conversion.
    static int latticeIndex(double corner)
    {
        if (corner >= -2147483648.0 && corner < 2147483648.0)
            return static_cast<std::int32_t>(corner) & 255;
        double remainder = std::fmod(corner, 256.0);
        if (remainder < 0.0)
            remainder += 256.0;
        return static_cast<int>(remainder);
    }

    std::array<std::uint8_t, 256> permutation{};
};
