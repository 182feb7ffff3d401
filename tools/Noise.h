// Noise: integer hashing and lattice gradient noise for the asset generators, the same on every
// machine and every run (no library random numbers, no clock).
#pragma once

#include <cmath>
#include <cstdint>

namespace gen {

// A strong 32-bit integer mix: every input bit flips about half of the output bits.
inline uint32_t hash32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline uint32_t hash3(int32_t x, int32_t y, int32_t z, uint32_t seed)
{
    uint32_t h = hash32(seed ^ 0x9e3779b9U);
    h = hash32(h ^ static_cast<uint32_t>(x));
    h = hash32(h ^ static_cast<uint32_t>(y) * 0x85ebca6bU);
    h = hash32(h ^ static_cast<uint32_t>(z) * 0xc2b2ae35U);
    return h;
}

// A value in [-1, 1] from the top 24 bits of a hash.
inline double signedUnit(uint32_t h) { return static_cast<double>(h >> 8) / 8388607.5 - 1.0; }

// A value in [0, 1) from the top 24 bits of a hash.
inline double unit(uint32_t h) { return static_cast<double>(h >> 8) / 16777216.0; }

inline double quintic(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

inline double lerp(double a, double b, double t) { return a + (b - a) * t; }

inline double clamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

inline double smoothstep(double edge0, double edge1, double x)
{
    double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

// Floor that stays exact for the lattice coordinates used here.
inline int32_t floorInt(double x)
{
    int32_t i = static_cast<int32_t>(x);
    return (static_cast<double>(i) > x) ? i - 1 : i;
}

inline int32_t wrap(int32_t i, int32_t period)
{
    int32_t r = i % period;
    return r < 0 ? r + period : r;
}

// Gradient noise on a square lattice of `period` cells per unit square, so that noise2(x, y) for x,
// y in [0, 1) tiles seamlessly. Roughly in [-1, 1].
inline double tilingNoise2(double x, double y, int32_t period, uint32_t seed)
{
    double px = x * period;
    double py = y * period;
    int32_t ix = floorInt(px);
    int32_t iy = floorInt(py);
    double fx = px - ix;
    double fy = py - iy;

    auto corner = [&](int32_t cx, int32_t cy, double dx, double dy) {
        uint32_t h = hash3(wrap(cx, period), wrap(cy, period), period, seed);
        double gx = signedUnit(h);
        double gy = signedUnit(hash32(h));
        return gx * dx + gy * dy;
    };
    double n00 = corner(ix, iy, fx, fy);
    double n10 = corner(ix + 1, iy, fx - 1.0, fy);
    double n01 = corner(ix, iy + 1, fx, fy - 1.0);
    double n11 = corner(ix + 1, iy + 1, fx - 1.0, fy - 1.0);
    double u = quintic(fx);
    double v = quintic(fy);
    return 1.4 * lerp(lerp(n00, n10, u), lerp(n01, n11, u), v);
}

// Gradient noise in space, unbounded and not tiling. Roughly in [-1, 1].
inline double noise3(double x, double y, double z, uint32_t seed)
{
    int32_t ix = floorInt(x);
    int32_t iy = floorInt(y);
    int32_t iz = floorInt(z);
    double fx = x - ix;
    double fy = y - iy;
    double fz = z - iz;

    auto corner = [&](int32_t cx, int32_t cy, int32_t cz, double dx, double dy, double dz) {
        uint32_t h = hash3(cx, cy, cz, seed);
        uint32_t h2 = hash32(h);
        double gx = signedUnit(h);
        double gy = signedUnit(h2);
        double gz = signedUnit(hash32(h2));
        return gx * dx + gy * dy + gz * dz;
    };
    double u = quintic(fx);
    double v = quintic(fy);
    double w = quintic(fz);
    double n000 = corner(ix, iy, iz, fx, fy, fz);
    double n100 = corner(ix + 1, iy, iz, fx - 1.0, fy, fz);
    double n010 = corner(ix, iy + 1, iz, fx, fy - 1.0, fz);
    double n110 = corner(ix + 1, iy + 1, iz, fx - 1.0, fy - 1.0, fz);
    double n001 = corner(ix, iy, iz + 1, fx, fy, fz - 1.0);
    double n101 = corner(ix + 1, iy, iz + 1, fx - 1.0, fy, fz - 1.0);
    double n011 = corner(ix, iy + 1, iz + 1, fx, fy - 1.0, fz - 1.0);
    double n111 = corner(ix + 1, iy + 1, iz + 1, fx - 1.0, fy - 1.0, fz - 1.0);
    double a = lerp(lerp(n000, n100, u), lerp(n010, n110, u), v);
    double b = lerp(lerp(n001, n101, u), lerp(n011, n111, u), v);
    return 1.2 * lerp(a, b, w);
}

// Octaves of space noise, each twice as fine and half as strong; normalised to about [-1, 1].
inline double fbm3(double x, double y, double z, int octaves, uint32_t seed)
{
    double sum = 0.0;
    double amplitude = 1.0;
    double total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * noise3(x, y, z, seed + static_cast<uint32_t>(i) * 101U);
        total += amplitude;
        // An odd turn between octaves keeps their lattices from lining up.
        double nx = 1.6 * x + 1.2 * z + 17.3;
        double nz = -1.2 * x + 1.6 * z + 5.1;
        x = nx;
        z = nz;
        y = 2.0 * y + 3.7;
        amplitude *= 0.5;
    }
    return sum / total;
}

} // namespace gen
