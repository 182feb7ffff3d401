// make_car: writes models/car.obj and its colour atlas textures/T_Car_D.png: a low-poly red
// coupe facing +z, standing on y = 0, about 2 units wide, 4 long and 1.4 high.
#include "AssetFile.h"
#include "Noise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Small vector maths
// ---------------------------------------------------------------------------------------------

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};
struct Vec2 {
    double x = 0.0, y = 0.0;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalised(Vec3 a) { return a * (1.0 / length(a)); }

const double pi = 3.141592653589793;

// ---------------------------------------------------------------------------------------------
// The colour atlas: 512 x 512 pixels, cells addressed in pixels from the top-left corner
// ---------------------------------------------------------------------------------------------

constexpr int atlasSize = 512;

struct Rect {
    double x0, y0, x1, y1;
};

// A cell shrunk by a margin, so that filtering and the smaller mipmap levels stay inside it.
Rect inset(Rect r, double margin) { return {r.x0 + margin, r.y0 + margin, r.x1 - margin, r.y1 - margin}; }

// The side panel of the body, seen from the side: z from -2.1 to 2.1, y from 0 to 1.05.
const Rect sidePanel{0, 0, 512, 128};
const double sideZ0 = -2.1, sideZ1 = 2.1, sideY0 = 0.0, sideY1 = 1.05;

const Rect paintCell{0, 128, 128, 256};
const Rect glassCell{128, 128, 256, 256};
const Rect trimCell{256, 128, 384, 256};
const Rect treadCell{384, 128, 512, 256};
const Rect wheelCell{0, 256, 128, 384};
const Rect headLightCell{128, 256, 256, 384};
const Rect tailLightCell{256, 256, 384, 384};
const Rect grilleCell{384, 256, 512, 384};
const Rect plateCell{0, 384, 128, 448};
const Rect indicatorCell{0, 448, 64, 512};
const Rect underbodyCell{128, 384, 256, 512};
const Rect metalCell{256, 384, 384, 512};

struct Colour {
    double r, g, b;
};
Colour mix(Colour a, Colour b, double t)
{
    return {gen::lerp(a.r, b.r, t), gen::lerp(a.g, b.g, t), gen::lerp(a.b, b.b, t)};
}
Colour scaled(Colour c, double s) { return {c.r * s, c.g * s, c.b * s}; }

const Colour paint{0.72, 0.07, 0.06};
const Colour seam{0.30, 0.02, 0.02};
const Colour trim{0.06, 0.06, 0.065};
const Colour rubber{0.085, 0.085, 0.09};
const Colour silver{0.74, 0.75, 0.77};

// Dimensions shared by the model and the atlas.
const double wheelRadius = 0.33;
const double rimRadius = 0.22;
const double wheelCentreY = 0.33;
const double wheelTrack = 0.80;   // x of the wheel centres
const double wheelBase = 1.30;    // z of the axles, forward and back
const double wheelHalfWidth = 0.12;
const double archRadius = 0.40;
const double frontDoorZ = 0.78;   // door seams on the side panel
const double rearDoorZ = -0.50;

double inRect(double x, double y, double x0, double y0, double x1, double y1)
{
    return (x >= x0 && x <= x1 && y >= y0 && y <= y1) ? 1.0 : 0.0;
}

// Each painter takes cell coordinates from 0 to 1 (y down) and returns the colour there.
Colour paintSidePanel(double u, double v)
{
    double z = gen::lerp(sideZ0, sideZ1, u);
    double y = gen::lerp(sideY1, sideY0, v);
    // A little lighter toward the shoulder, where the sky is reflected.
    Colour c = scaled(paint, 0.92 + 0.12 * gen::smoothstep(0.3, 0.95, y));
    const double line = 0.012;
    bool inDoorHeight = y > 0.27 && y < 0.86;
    if (inDoorHeight && (std::fabs(z - frontDoorZ) < line || std::fabs(z - rearDoorZ) < line))
        c = seam;
    // The door handle, just ahead of the rear door seam.
    if (inRect(z, y, rearDoorZ + 0.10, 0.715, rearDoorZ + 0.26, 0.75) > 0.0)
        c = trim;
    // Black sill below the doors.
    if (y < 0.31)
        c = trim;
    return c;
}

Colour paintGlass(double u, double v)
{
    Colour top{0.30, 0.36, 0.43};
    Colour bottom{0.10, 0.12, 0.16};
    Colour c = mix(top, bottom, v);
    // A soft diagonal reflection of the bright sky.
    double streak = std::fabs((u - 0.45) + (v - 0.5) * 0.8);
    double highlight = 1.0 - gen::smoothstep(0.04, 0.16, streak);
    return mix(c, Colour{0.62, 0.68, 0.75}, 0.55 * highlight);
}

Colour paintTread(double u, double v)
{
    Colour c = rubber;
    // One groove across the tread per facet, two grooves around the tyre.
    bool across = std::fabs(v - 0.5) < 0.07;
    bool around = std::fabs(u - 0.33) < 0.03 || std::fabs(u - 0.67) < 0.03;
    if (across || around)
        c = Colour{0.035, 0.035, 0.04};
    return c;
}

// The wheel seen from outside: tyre sidewall ring, silver rim with five spokes, hub.
Colour paintWheel(double u, double v)
{
    double dx = (u - 0.5) * 2.0;
    double dy = (v - 0.5) * 2.0;
    double r = std::sqrt(dx * dx + dy * dy);
    double rim = rimRadius / wheelRadius;
    if (r > rim) {
        // Sidewall, with a faint raised band.
        double band = std::fabs(r - (rim + 1.0) * 0.5) < 0.04 ? 0.03 : 0.0;
        return Colour{0.12 + band, 0.12 + band, 0.13 + band};
    }
    if (r > rim - 0.06)
        return scaled(silver, 0.85);
    if (r < 0.16)
        return silver;
    double angle = std::atan2(dy, dx);
    double spoke = std::fabs(std::remainder(angle * 5.0 / (2.0 * pi), 1.0));
    if (spoke < 0.17)
        return scaled(silver, 0.95 - 0.25 * (r / rim));
    return Colour{0.16, 0.16, 0.17};
}

Colour paintHeadLight(double u, double v)
{
    Colour lens{0.96, 0.95, 0.86};
    if (u < 0.06 || u > 0.94 || v < 0.08 || v > 0.92)
        return Colour{0.55, 0.56, 0.58};
    // Two round reflectors behind the lens.
    for (double cx : {0.30, 0.70}) {
        double dx = (u - cx) / 0.2;
        double dy = (v - 0.5) / 0.36;
        double r = std::sqrt(dx * dx + dy * dy);
        if (r < 1.0)
            return mix(Colour{1.0, 1.0, 0.97}, Colour{0.80, 0.82, 0.84}, r);
    }
    return lens;
}

Colour paintTailLight(double u, double v)
{
    if (u < 0.05 || u > 0.95 || v < 0.08 || v > 0.92)
        return Colour{0.25, 0.02, 0.02};
    // A brighter inner strip, and a white reversing lamp at the inner end (u runs outside in).
    if (u > 0.74 && u < 0.94)
        return Colour{0.92, 0.92, 0.90};
    if (v > 0.30 && v < 0.70)
        return Colour{1.0, 0.18, 0.14};
    return Colour{0.78, 0.05, 0.04};
}

Colour paintGrille(double u, double v)
{
    if (u < 0.04 || u > 0.96 || v < 0.08 || v > 0.92)
        return Colour{0.20, 0.20, 0.22};
    double slat = std::fmod(v * 5.0, 1.0);
    return slat < 0.35 ? Colour{0.24, 0.24, 0.26} : Colour{0.03, 0.03, 0.035};
}

Colour paintPlate(double u, double v)
{
    if (u < 0.03 || u > 0.97 || v < 0.07 || v > 0.93)
        return Colour{0.10, 0.10, 0.12};
    // Six blocky characters.
    for (int i = 0; i < 6; ++i) {
        double x0 = 0.12 + i * 0.13 + (i >= 3 ? 0.04 : 0.0);
        if (inRect(u, v, x0, 0.25, x0 + 0.08, 0.75) > 0.0) {
            uint32_t h = gen::hash32(static_cast<uint32_t>(i) + 77U);
            double cut = 0.35 + 0.3 * gen::unit(h);
            bool gap = std::fabs(v - cut) < 0.06 && u > x0 + 0.02 && u < x0 + 0.06;
            return gap ? Colour{0.93, 0.93, 0.90} : Colour{0.08, 0.08, 0.10};
        }
    }
    return Colour{0.93, 0.93, 0.90};
}

struct Painter {
    Rect cell;
    std::function<Colour(double, double)> colour;
};

gen::Image paintAtlas()
{
    const std::vector<Painter> painters = {
        {sidePanel, paintSidePanel},
        {paintCell, [](double, double) { return paint; }},
        {glassCell, paintGlass},
        {trimCell, [](double, double) { return trim; }},
        {treadCell, paintTread},
        {wheelCell, paintWheel},
        {headLightCell, paintHeadLight},
        {tailLightCell, paintTailLight},
        {grilleCell, paintGrille},
        {plateCell, paintPlate},
        {indicatorCell, [](double, double) { return Colour{1.0, 0.55, 0.08}; }},
        {underbodyCell, [](double, double) { return Colour{0.13, 0.13, 0.14}; }},
        {metalCell, [](double, double) { return Colour{0.30, 0.30, 0.32}; }},
        {Rect{64, 448, 128, 512}, [](double, double) { return trim; }},
        {Rect{384, 384, 512, 512}, [](double, double) { return trim; }},
    };
    // An opaque alpha channel that no shader reads: the driver then builds the atlas's mip levels with
    // the program it compiles for the snow flake's RGBA image, rather than compile one for RGB too.
    gen::Image image(atlasSize, atlasSize, 4);
    // 4 x 4 samples per pixel smooth the painted edges.
    const int samples = 4;
    for (const Painter& painter : painters) {
        const Rect& c = painter.cell;
        for (int y = static_cast<int>(c.y0); y < static_cast<int>(c.y1); ++y) {
            for (int x = static_cast<int>(c.x0); x < static_cast<int>(c.x1); ++x) {
                Colour sum{0.0, 0.0, 0.0};
                for (int sy = 0; sy < samples; ++sy) {
                    for (int sx = 0; sx < samples; ++sx) {
                        double px = x + (sx + 0.5) / samples;
                        double py = y + (sy + 0.5) / samples;
                        Colour s = painter.colour((px - c.x0) / (c.x1 - c.x0), (py - c.y0) / (c.y1 - c.y0));
                        sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b};
                    }
                }
                uint8_t* pixel = image.at(x, y);
                const double n = samples * samples;
                pixel[0] = gen::toByte(sum.r / n);
                pixel[1] = gen::toByte(sum.g / n);
                pixel[2] = gen::toByte(sum.b / n);
                pixel[3] = 255;
            }
        }
    }
    return image;
}

// ---------------------------------------------------------------------------------------------
// The model: named parts made of flat convex polygons, counter-clockwise seen from outside
// ---------------------------------------------------------------------------------------------

struct Face {
    std::vector<Vec3> points;
    std::vector<Vec2> uvs;  // atlas pixels, y down
};

struct Part {
    std::string name;
    std::vector<Face> faces;
};

// Newell's normal: the polygon's area vector, exact for planar polygons and a fair average for
// slightly twisted quads.
Vec3 polygonNormal(const std::vector<Vec3>& p)
{
    Vec3 n;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec3& a = p[i];
        const Vec3& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n * 0.5;
}

// How a face finds its texture coordinates.
using UvMap = std::function<Vec2(Vec3)>;

// Stretches the face over the inner part of a cell of one colour (or one picture per face):
// the coordinates only have to span the cell so that the tangent frame is well defined.
std::vector<Vec2> fitToCell(const std::vector<Vec3>& points, Vec3 normal, Rect cell)
{
    Rect r = inset(cell, 8.0);
    // Project onto the plane of the two smaller normal components.
    double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    auto project = [&](Vec3 p) {
        if (ax >= ay && ax >= az)
            return Vec2{normal.x > 0 ? -p.z : p.z, -p.y};
        if (ay >= az)
            return Vec2{p.x, normal.y > 0 ? p.z : -p.z};
        return Vec2{normal.z > 0 ? p.x : -p.x, -p.y};
    };
    Vec2 lo{1e9, 1e9}, hi{-1e9, -1e9};
    std::vector<Vec2> flat;
    for (const Vec3& p : points) {
        Vec2 q = project(p);
        flat.push_back(q);
        lo = {std::fmin(lo.x, q.x), std::fmin(lo.y, q.y)};
        hi = {std::fmax(hi.x, q.x), std::fmax(hi.y, q.y)};
    }
    std::vector<Vec2> uvs;
    for (const Vec2& q : flat) {
        double u = (hi.x - lo.x) > 1e-9 ? (q.x - lo.x) / (hi.x - lo.x) : 0.5;
        double v = (hi.y - lo.y) > 1e-9 ? (q.y - lo.y) / (hi.y - lo.y) : 0.5;
        uvs.push_back({gen::lerp(r.x0, r.x1, u), gen::lerp(r.y0, r.y1, v)});
    }
    return uvs;
}

// Adds a convex polygon, turned so that its winding faces `outward`; the coordinates come from
// `uvs` (one per point), or else from `map`, or else the polygon is fitted to `cell`.
void addFace(Part& part, std::vector<Vec3> points, Vec3 outward, Rect cell, const UvMap& map = nullptr,
             std::vector<Vec2> uvs = {})
{
    // Drop repeated corners: lofts meet in points where a section narrows to nothing.
    std::vector<Vec3> clean;
    std::vector<Vec2> cleanUvs;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3& next = points[(i + 1) % points.size()];
        if (length(points[i] - next) < 1e-7)
            continue;
        clean.push_back(points[i]);
        if (!uvs.empty())
            cleanUvs.push_back(uvs[i]);
    }
    if (clean.size() < 3)
        return;
    Vec3 normal = polygonNormal(clean);
    if (length(normal) < 1e-8)
        return;
    if (dot(normal, outward) < 0.0) {
        std::reverse(clean.begin(), clean.end());
        std::reverse(cleanUvs.begin(), cleanUvs.end());
        normal = normal * -1.0;
    }
    Face face;
    face.points = clean;
    if (!cleanUvs.empty())
        face.uvs = cleanUvs;
    else if (map)
        for (const Vec3& p : clean)
            face.uvs.push_back(map(p));
    else
        face.uvs = fitToCell(clean, normal, cell);
    part.faces.push_back(face);
}

// A planar projection of a world rectangle (along `axisU` and `axisV`) onto a cell.
UvMap planar(Rect cell, Vec3 axisU, double u0, double u1, Vec3 axisV, double v0, double v1)
{
    return [=](Vec3 p) {
        double u = (dot(p, axisU) - u0) / (u1 - u0);
        double v = (dot(p, axisV) - v0) / (v1 - v0);
        return Vec2{gen::lerp(cell.x0, cell.x1, u), gen::lerp(cell.y1, cell.y0, v)};
    };
}

// An axis-aligned box; `front` chooses a cell and a picture for its face toward `frontAxis`.
void addBox(Part& part, Vec3 lo, Vec3 hi, Rect cell, Vec3 frontAxis = {}, Rect frontCell = {},
            bool mirrored = false)
{
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : axes) {
        auto quad = [&]() -> std::vector<Vec3> {
            if (n.x != 0.0) {
                double x = n.x > 0 ? hi.x : lo.x;
                return {{x, lo.y, lo.z}, {x, hi.y, lo.z}, {x, hi.y, hi.z}, {x, lo.y, hi.z}};
            }
            if (n.y != 0.0) {
                double y = n.y > 0 ? hi.y : lo.y;
                return {{lo.x, y, lo.z}, {hi.x, y, lo.z}, {hi.x, y, hi.z}, {lo.x, y, hi.z}};
            }
            double z = n.z > 0 ? hi.z : lo.z;
            return {{lo.x, lo.y, z}, {hi.x, lo.y, z}, {hi.x, hi.y, z}, {lo.x, hi.y, z}};
        };
        std::vector<Vec3> q = quad();
        bool isFront = dot(n, frontAxis) > 0.5;
        if (isFront && n.z != 0.0) {
            // The picture reads from the car's outer edge inward on both sides.
            double sign = (mirrored ? -1.0 : 1.0) * (n.z > 0 ? 1.0 : -1.0);
            double u0 = sign > 0 ? lo.x : -hi.x;
            double u1 = sign > 0 ? hi.x : -lo.x;
            addFace(part, q, n, frontCell, planar(frontCell, {sign, 0, 0}, u0, u1, {0, 1, 0}, lo.y, hi.y));
        } else {
            addFace(part, q, n, cell);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Body: a loft of convex sections along z, with the wheel arches cut up into its underside
// ---------------------------------------------------------------------------------------------

double piecewise(const std::vector<Vec2>& table, double z)
{
    // Tables run from the front (large z) to the back.
    if (z >= table.front().x)
        return table.front().y;
    for (size_t i = 1; i < table.size(); ++i) {
        if (z >= table[i].x) {
            double t = (z - table[i].x) / (table[i - 1].x - table[i].x);
            return gen::lerp(table[i].y, table[i - 1].y, t);
        }
    }
    return table.back().y;
}

const std::vector<Vec2> sideHalfWidth = {{2.00, 0.84}, {1.94, 0.915}, {1.82, 0.95}, {1.50, 0.96},
                                         {-1.60, 0.96}, {-1.84, 0.95}, {-1.95, 0.92}, {-2.00, 0.86}};
const std::vector<Vec2> topHeight = {{2.00, 0.78}, {1.94, 0.82}, {1.82, 0.86}, {0.62, 0.93},
                                     {-1.52, 0.95}, {-1.90, 0.94}, {-2.00, 0.90}};
const std::vector<Vec2> bottomHeight = {{2.00, 0.27}, {1.94, 0.23}, {1.82, 0.22},
                                        {-1.84, 0.22}, {-1.94, 0.24}, {-2.00, 0.28}};

struct Station {
    double z;
    double bottom;  // raised inside the wheel arches
    double archCentre;  // z of the arch this station belongs to, or 0
};

std::vector<Vec3> section(const Station& s)
{
    double ws = piecewise(sideHalfWidth, s.z);
    double top = piecewise(topHeight, s.z);
    double belt = top - 0.08;
    double wt = ws - 0.10;
    double wb = ws - 0.05;
    double yb = s.bottom;
    // The lower chamfer is smaller over the wheels, and always leaves skin below the shoulder.
    double yc = std::min(yb + (s.archCentre != 0.0 ? 0.03 : 0.06), belt - 0.03);
    return {{wb, yb, s.z},   {ws, yc, s.z},   {ws, belt, s.z},  {wt, top, s.z},
            {-wt, top, s.z}, {-ws, belt, s.z}, {-ws, yc, s.z}, {-wb, yb, s.z}};
}

std::vector<Station> stations()
{
    std::vector<Station> list;
    auto plain = [&](double z) { list.push_back({z, piecewise(bottomHeight, z), 0.0}); };
    auto arch = [&](double centre) {
        // From the front edge of the arch over the wheel to its back edge.
        const int steps = 8;
        plain(centre + archRadius);
        for (int i = 0; i <= steps; ++i) {
            double phi = pi * i / steps;
            list.push_back({centre + archRadius * std::cos(phi), wheelCentreY + archRadius * std::sin(phi),
                            centre});
        }
        plain(centre - archRadius);
    };
    for (double z : {2.00, 1.94, 1.82})
        plain(z);
    arch(wheelBase);
    for (double z : {0.62, 0.20, -0.20, -0.62})
        plain(z);
    arch(-wheelBase);
    for (double z : {-1.84, -1.94, -2.00})
        plain(z);
    return list;
}

Rect sideCellFor(Vec3 normal)
{
    if (normal.y < -0.6)
        return underbodyCell;
    return paintCell;
}

Part makeBody()
{
    Part body{"body", {}};
    std::vector<Station> list = stations();
    UvMap side = planar(sidePanel, {0, 0, 1}, sideZ0, sideZ1, {0, 1, 0}, sideY0, sideY1);
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        std::vector<Vec3> a = section(list[i]);
        std::vector<Vec3> b = section(list[i + 1]);
        bool step = std::fabs(list[i].z - list[i + 1].z) < 1e-9;
        for (size_t k = 0; k < a.size(); ++k) {
            size_t k1 = (k + 1) % a.size();
            std::vector<Vec3> quad = {a[k], a[k1], b[k1], b[k]};
            Vec3 outward;
            if (step) {
                // The wall where the underside steps up into an arch faces the wheel.
                double centre = list[i].archCentre != 0.0 ? list[i].archCentre : list[i + 1].archCentre;
                outward = {0, 0, centre - list[i].z};
            } else {
                // Away from the middle of the two sections.
                Vec3 mid = (a[k] + a[k1] + b[k1] + b[k]) * 0.25;
                double core = (a[0].y + a[3].y + b[0].y + b[3].y) * 0.25;
                outward = mid - Vec3{0, core, mid.z};
            }
            Vec3 n = polygonNormal(quad);
            if (dot(n, outward) < 0)
                n = n * -1.0;
            if (length(n) < 1e-9)
                continue;
            n = normalised(n);
            if (step)
                addFace(body, quad, outward, underbodyCell);
            else if (std::fabs(n.x) > 0.55 && n.y > -0.6)
                addFace(body, quad, outward, paintCell, side);
            else
                addFace(body, quad, outward, sideCellFor(n));
        }
    }
    addFace(body, section(list.front()), {0, 0, 1}, paintCell);
    addFace(body, section(list.back()), {0, 0, -1}, paintCell);
    return body;
}

// ---------------------------------------------------------------------------------------------
// Cabin and glass
// ---------------------------------------------------------------------------------------------

// The cabin's side profile (z, y), front to back over the roof; the base closes it inside the body.
const std::vector<Vec2> cabinProfile = {{0.70, 0.86},  {-0.08, 1.36}, {-0.28, 1.40},
                                        {-1.02, 1.40}, {-1.22, 1.35}, {-1.64, 0.86}};
const double cabinBaseY = 0.86;
const double cabinBaseHalfWidth = 0.86;
const double cabinRoofHalfWidth = 0.66;
const double cabinRoofY = 1.40;

double cabinHalfWidth(double y)
{
    return cabinBaseHalfWidth - (y - cabinBaseY) * (cabinBaseHalfWidth - cabinRoofHalfWidth) / (cabinRoofY - cabinBaseY);
}

Vec3 cabinSidePoint(Vec2 zy, double side) { return {side * cabinHalfWidth(zy.y), zy.y, zy.x}; }

Part makeCabin()
{
    Part cabin{"cabin", {}};
    for (double side : {1.0, -1.0}) {
        std::vector<Vec3> face;
        for (const Vec2& p : cabinProfile)
            face.push_back(cabinSidePoint(p, side));
        addFace(cabin, face, {side, 0, 0}, paintCell);
    }
    for (size_t i = 0; i + 1 < cabinProfile.size(); ++i) {
        Vec2 a = cabinProfile[i], b = cabinProfile[i + 1];
        std::vector<Vec3> quad = {cabinSidePoint(a, -1), cabinSidePoint(a, 1), cabinSidePoint(b, 1),
                                  cabinSidePoint(b, -1)};
        Vec3 mid = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25;
        addFace(cabin, quad, mid - Vec3{0, 1.0, -0.45}, paintCell);
    }
    return cabin;
}

// A convex polygon in 2D moved inward by `d` on every edge (counter-clockwise input).
std::vector<Vec2> insetPolygon(const std::vector<Vec2>& p, double d)
{
    std::vector<Vec2> out;
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a0 = p[(i + n - 1) % n], a1 = p[i], b1 = p[(i + 1) % n];
        // Inward normals of the two edges meeting at a1 (left of the edge direction).
        auto inward = [](Vec2 from, Vec2 to) {
            double dx = to.x - from.x, dy = to.y - from.y;
            double l = std::sqrt(dx * dx + dy * dy);
            return Vec2{-dy / l, dx / l};
        };
        Vec2 n0 = inward(a0, a1), n1 = inward(a1, b1);
        // Intersect the two moved edge lines.
        Vec2 p0{a0.x + n0.x * d, a0.y + n0.y * d}, d0{a1.x - a0.x, a1.y - a0.y};
        Vec2 p1{a1.x + n1.x * d, a1.y + n1.y * d}, d1{b1.x - a1.x, b1.y - a1.y};
        double denom = d0.x * d1.y - d0.y * d1.x;
        double t = ((p1.x - p0.x) * d1.y - (p1.y - p0.y) * d1.x) / denom;
        out.push_back({p0.x + d0.x * t, p0.y + d0.y * t});
    }
    return out;
}

// Keeps the part of a convex polygon where a·p >= c (one Sutherland-Hodgman pass).
std::vector<Vec2> clip(const std::vector<Vec2>& p, Vec2 a, double c)
{
    std::vector<Vec2> out;
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 s = p[i], e = p[(i + 1) % p.size()];
        double ds = a.x * s.x + a.y * s.y - c;
        double de = a.x * e.x + a.y * e.y - c;
        if (ds >= 0)
            out.push_back(s);
        if ((ds >= 0) != (de >= 0)) {
            double t = ds / (ds - de);
            out.push_back({s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t});
        }
    }
    return out;
}

Part makeWindows()
{
    Part glass{"windows", {}};
    const double lift = 0.006;  // glass stands just proud of the cabin

    // Side windows: the profile inset, above the belt, split by the middle pillar.
    std::vector<Vec2> opening = insetPolygon(cabinProfile, 0.055);
    opening = clip(opening, {0, 1}, 0.97);
    std::vector<Vec2> front = clip(opening, {1, 0}, -0.47);
    std::vector<Vec2> rear = clip(opening, {-1, 0}, 0.57);
    for (double side : {1.0, -1.0}) {
        Vec3 n = normalised({side * 1.0, (cabinBaseHalfWidth - cabinRoofHalfWidth) / (cabinRoofY - cabinBaseY), 0});
        for (const std::vector<Vec2>* window : {&front, &rear}) {
            std::vector<Vec3> face;
            for (const Vec2& p : *window)
                face.push_back(cabinSidePoint(p, side) + n * lift);
            addFace(glass, face, n, glassCell);
        }
    }

    // Windscreen and rear window: the sloping cabin faces, inset.
    auto slopedPane = [&](Vec2 lower, Vec2 upper, double sideInset, double edgeInset) {
        Vec2 dir{upper.x - lower.x, upper.y - lower.y};
        double l = std::sqrt(dir.x * dir.x + dir.y * dir.y);
        dir = {dir.x / l, dir.y / l};
        Vec2 a{lower.x + dir.x * edgeInset, lower.y + dir.y * edgeInset};
        Vec2 b{upper.x - dir.x * edgeInset, upper.y - dir.y * edgeInset};
        std::vector<Vec3> pane = {
            {-(cabinHalfWidth(a.y) - sideInset), a.y, a.x}, {cabinHalfWidth(a.y) - sideInset, a.y, a.x},
            {cabinHalfWidth(b.y) - sideInset, b.y, b.x}, {-(cabinHalfWidth(b.y) - sideInset), b.y, b.x}};
        Vec3 n = normalised(polygonNormal(pane));
        Vec3 out{0, upper.y - lower.y, lower.x - upper.x};
        if (dot(n, out) < 0)
            n = n * -1.0;
        for (Vec3& p : pane)
            p = p + n * lift;
        addFace(glass, pane, out, glassCell);
    };
    slopedPane(cabinProfile[0], cabinProfile[1], 0.06, 0.03);
    slopedPane(cabinProfile[5], cabinProfile[4], 0.07, 0.04);
    return glass;
}

// ---------------------------------------------------------------------------------------------
// Lights and trim
// ---------------------------------------------------------------------------------------------

Part makeLights()
{
    Part lights{"lights", {}};
    for (double side : {1.0, -1.0}) {
        auto box = [&](double x0, double x1, double y0, double y1, double z0, double z1, Rect cell, Vec3 front) {
            Vec3 lo{side > 0 ? x0 : -x1, y0, z0};
            Vec3 hi{side > 0 ? x1 : -x0, y1, z1};
            addBox(lights, lo, hi, cell, front, cell, side < 0);
        };
        box(0.48, 0.78, 0.57, 0.69, 1.985, 2.018, headLightCell, {0, 0, 1});
        box(0.62, 0.78, 0.50, 0.545, 1.985, 2.012, indicatorCell, {0, 0, 1});
        box(0.50, 0.80, 0.66, 0.78, -2.018, -1.985, tailLightCell, {0, 0, -1});
    }
    return lights;
}

Part makeTrim()
{
    Part part{"trim", {}};
    // Bumpers.
    addBox(part, {-0.90, 0.20, 1.93}, {0.90, 0.40, 2.07}, trimCell);
    addBox(part, {-0.90, 0.22, -2.07}, {0.90, 0.42, -1.93}, trimCell);
    // Grille between the head lights.
    addBox(part, {-0.40, 0.46, 1.99}, {0.40, 0.66, 2.012}, trimCell, {0, 0, 1}, grilleCell);
    // Number plates.
    addBox(part, {-0.22, 0.25, 2.065}, {0.22, 0.35, 2.08}, trimCell, {0, 0, 1}, plateCell);
    addBox(part, {-0.22, 0.50, -2.01}, {0.22, 0.62, -1.99}, trimCell, {0, 0, -1}, plateCell);
    // Door mirrors at the foot of the windscreen pillars.
    addBox(part, {0.82, 0.95, 0.42}, {1.00, 1.05, 0.54}, trimCell);
    addBox(part, {-1.00, 0.95, 0.42}, {-0.82, 1.05, 0.54}, trimCell);
    // Wheel-well liners behind the wheels, closing the arches from the inside; both faces shown.
    for (double side : {1.0, -1.0}) {
        for (double centre : {wheelBase, -wheelBase}) {
            std::vector<Vec3> liner;
            const int steps = 8;
            for (int i = 0; i <= steps; ++i) {
                double phi = pi * i / steps;
                liner.push_back({side * 0.64, wheelCentreY + archRadius * std::sin(phi),
                                 centre + archRadius * std::cos(phi)});
            }
            addFace(part, liner, {side, 0, 0}, underbodyCell);
            addFace(part, liner, {-side, 0, 0}, underbodyCell);
        }
    }
    return part;
}

// ---------------------------------------------------------------------------------------------
// Wheels: tyre with tread, sidewall and a recessed rim with spokes and a hub
// ---------------------------------------------------------------------------------------------

Part makeWheel(const std::string& name, double side, double centreZ)
{
    Part wheel{name, {}};
    const int segments = 16;
    const double cx = side * wheelTrack;
    const double outerX = cx + side * wheelHalfWidth;
    const double innerX = cx - side * wheelHalfWidth;
    const double rimX = outerX - side * 0.04;
    const double hubX = rimX + side * 0.025;
    auto ring = [&](double x, double r, int k) {
        // Segment 12 points straight down, so the tyre touches y = 0.
        double a = 2.0 * pi * k / segments;
        return Vec3{x, wheelCentreY + r * std::sin(a), centreZ + r * std::cos(a)};
    };
    Vec3 axisOut{side, 0, 0};
    // The wheel picture, seen from outside, one tyre radius from its centre to each edge.
    UvMap disc = planar(inset(wheelCell, 2.0), {0, 0, side}, side * centreZ - wheelRadius,
                        side * centreZ + wheelRadius, {0, 1, 0}, wheelCentreY - wheelRadius,
                        wheelCentreY + wheelRadius);
    Rect tread = inset(treadCell, 4.0);
    for (int k = 0; k < segments; ++k) {
        // Tread: one groove pattern per facet.
        std::vector<Vec3> q = {ring(innerX, wheelRadius, k), ring(outerX, wheelRadius, k),
                               ring(outerX, wheelRadius, k + 1), ring(innerX, wheelRadius, k + 1)};
        Vec3 mid = (q[0] + q[1] + q[2] + q[3]) * 0.25;
        Vec3 radial = mid - Vec3{mid.x, wheelCentreY, centreZ};
        addFace(wheel, q, radial, treadCell, nullptr,
                {{tread.x0, tread.y0}, {tread.x1, tread.y0}, {tread.x1, tread.y1}, {tread.x0, tread.y1}});
        // Sidewall ring on the outside.
        std::vector<Vec3> wall = {ring(outerX, wheelRadius, k), ring(outerX, wheelRadius, k + 1),
                                  ring(outerX, rimRadius, k + 1), ring(outerX, rimRadius, k)};
        addFace(wheel, wall, axisOut, wheelCell, disc);
        // The lip down into the recessed rim faces the axle.
        std::vector<Vec3> lip = {ring(outerX, rimRadius, k), ring(outerX, rimRadius, k + 1),
                                 ring(rimX, rimRadius, k + 1), ring(rimX, rimRadius, k)};
        Vec3 lipMid = (lip[0] + lip[1] + lip[2] + lip[3]) * 0.25;
        addFace(wheel, lip, Vec3{lipMid.x, wheelCentreY, centreZ} - lipMid, metalCell);
    }
    std::vector<Vec3> rim, inner;
    for (int k = 0; k < segments; ++k) {
        rim.push_back(ring(rimX, rimRadius, k));
        inner.push_back(ring(innerX, wheelRadius, k));
    }
    addFace(wheel, rim, axisOut, wheelCell, disc);
    addFace(wheel, inner, axisOut * -1.0, trimCell);
    // Hub: a short octagonal boss.
    const int hubSides = 8;
    std::vector<Vec3> hubCap;
    for (int k = 0; k < hubSides; ++k) {
        double a0 = 2.0 * pi * k / hubSides, a1 = 2.0 * pi * (k + 1) / hubSides;
        const double r = 0.06;
        Vec3 p0{rimX, wheelCentreY + r * std::sin(a0), centreZ + r * std::cos(a0)};
        Vec3 p1{rimX, wheelCentreY + r * std::sin(a1), centreZ + r * std::cos(a1)};
        Vec3 q0{hubX, p0.y, p0.z}, q1{hubX, p1.y, p1.z};
        Vec3 mid = (p0 + p1 + q0 + q1) * 0.25;
        addFace(wheel, {p0, p1, q1, q0}, mid - Vec3{mid.x, wheelCentreY, centreZ}, metalCell);
        hubCap.push_back(q0);
    }
    addFace(wheel, hubCap, axisOut, wheelCell, disc);
    return wheel;
}

// ---------------------------------------------------------------------------------------------
// OBJ output: shared position, coordinate and normal lists, one object per part
// ---------------------------------------------------------------------------------------------

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", value);
    std::string s = text;
    if (s == "-0.00000")
        s = "0.00000";
    return s;
}

class ObjWriter {
public:
    std::string write(const std::vector<Part>& parts)
    {
        std::string faces;
        for (const Part& part : parts) {
            faces += "o " + part.name + "\n";
            for (const Face& face : part.faces) {
                Vec3 n = normalised(polygonNormal(face.points));
                int ni = index(normals, normalIndex, "vn " + number(n.x) + " " + number(n.y) + " " + number(n.z));
                faces += "f";
                for (size_t i = 0; i < face.points.size(); ++i) {
                    const Vec3& p = face.points[i];
                    int vi = index(positions, positionIndex,
                                   "v " + number(p.x) + " " + number(p.y) + " " + number(p.z));
                    // Atlas pixels to OBJ coordinates, v up from the bottom of the image.
                    double u = face.uvs[i].x / atlasSize;
                    double v = 1.0 - face.uvs[i].y / atlasSize;
                    int ti = index(coords, coordIndex, "vt " + number(u) + " " + number(v));
                    faces += " " + std::to_string(vi) + "/" + std::to_string(ti) + "/" + std::to_string(ni);
                }
                faces += "\n";
            }
        }
        return "# Kelvarin car: low-poly coupe, front toward +z, wheels on y = 0.\n"
               "# Texture coordinates index T_Car_D.png; every face has its own flat normal.\n" +
               positions + coords + normals + faces;
    }

private:
    static int index(std::string& list, std::map<std::string, int>& seen, const std::string& line)
    {
        auto found = seen.find(line);
        if (found != seen.end())
            return found->second;
        int next = static_cast<int>(seen.size()) + 1;
        seen.emplace(line, next);
        list += line + "\n";
        return next;
    }

    std::string positions, coords, normals;
    std::map<std::string, int> positionIndex, coordIndex, normalIndex;
};

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path assets = gen::assetsFolder(argc, argv);
    if (assets.empty())
        return 2;

    // The car's left is +x: it faces +z with y up.
    std::vector<Part> parts = {makeBody(),
                               makeCabin(),
                               makeWindows(),
                               makeLights(),
                               makeTrim(),
                               makeWheel("wheel_front_left", 1.0, wheelBase),
                               makeWheel("wheel_front_right", -1.0, wheelBase),
                               makeWheel("wheel_rear_left", 1.0, -wheelBase),
                               makeWheel("wheel_rear_right", -1.0, -wheelBase)};
    ObjWriter writer;
    if (!gen::writeText(assets / "models" / "car.obj", writer.write(parts)))
        return 1;
    // Cells of flat colour, rows that mostly repeat the row above: filtered by that row alone, the
    // atlas is as small and decodes in 1.2 ms, where the adaptive choice, which takes the slower
    // Paeth filter for half the rows, decodes in 2.2 to 3.4 ms.
    stbi_write_force_png_filter = 2;
    return gen::writePng(assets / "textures" / "T_Car_D.png", paintAtlas()) ? 0 : 1;
}
