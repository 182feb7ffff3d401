// plane.vert: the vertex stage of the snow field. Raises the flat shared grid by the chunk's height
// map, smoothed, and presses it down where the trace map holds tracks, a full track down to the
// plane that the car stands on. It hands basic.frag the smoothed snow's slope, what a full track
// does here and where to read the trace map, so the light and the surface come from one height
// function and one press; basic.frag adds the tracks' tilt per pixel. On llvmpipe this stage runs on
// the drawing thread for every vertex drawn: it reads what it needs and no more.
#version 410 core

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoords;

struct Material {
    vec3 diffuseColor;
    sampler2D diffuseMap;
    vec3 specularColor;
    float shininess;
    vec2 tiling;
    bool normalMapping;
    sampler2D normalMap;
    float normalWeight;
    bool heightMapping;
    sampler2D heightMap;
    float heightWeight;
};

// Set by the terrain pass: the matrices, the material (Apply) and the trace map on unit 4.
uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform Material material;
uniform sampler2D traceMap;

// The snow's shape as src/terrain/SnowShape.h writes it for the terrain pass's culling, and as a
// test checks this stage against it. The least depth of a full-strength track, in world units: a
// full track presses the snow down to the car's plane, y = 0, or trackDepth below the untouched
// snow where that lies lower.
const float trackDepth = 0.3;

// Heights this close to trackDepth blend its two cases, so that the floor of a track has no crease
// where the snow beside it rises past trackDepth.
const float pressBlend = 0.15;

const float chunkExtent = 51.2;  // world units covered by a chunk's texture square

// The snow's shape is a cubic B-spline over the texels of this mip level of the height map, each
// the mean of 4 × 4 texels of the map, 0.4 units a side: the map holds bytes, and at a high height
// weight a byte is a step of a tenth of a unit, which a spline over finer texels shows as terraces
// and blotches in the light. The texels are read as they are (texelFetch): filtered reads of a byte
// texture come back rounded to bytes on some drivers (llvmpipe), which would bring the steps back.
const int shapeLevel = 2;

// The last stretch before a map's edge, as a fraction of the map, in which the shape eases into
// the edge's own height with a level slope. Two chunks that meet both lie there at that height
// (the height maps fall off to it along every edge), so the snow and its light run on unbroken
// across the border, wherever the spline alone would read different texels on either side.
const float edgeEase = 16.0 / 512.0;

// How far a full track presses the snow down: its whole height where that is well above trackDepth,
// trackDepth where it is well below, and a smooth maximum of the two in between.
float fullPress(float height)
{
    float blend = clamp(height - trackDepth, -pressBlend, pressBlend) + pressBlend;
    return max(height, trackDepth + blend * blend / (4.0 * pressBlend));
}

// How fast fullPress grows with the height: 0 well below trackDepth, 1 well above.
float fullPressPerHeight(float height)
{
    return clamp((height - trackDepth + pressBlend) / (2.0 * pressBlend), 0.0, 1.0);
}

// Where a point of the chunk, 0 to 1 across it, reads the trace map: the first and last texels'
// centres lie on the chunk's edges, so a chunk never reads past its map's edge (the texture
// repeats, and would bring in the opposite edge), and two chunks that meet read their own edge
// texels at the same place, which the sweep presses alike.
vec2 traceCoords(vec2 uv, vec2 mapSize)
{
    return (uv * (mapSize - 1.0) + 0.5) / mapSize;
}

// The cubic B-spline's four weights at a fraction t between the two middle texels, and their
// derivatives along t. The weights are never negative and add up to 1, so the shape stays within
// the map's own range: the culling's bound holds.
vec4 splineWeights(float t)
{
    float s = 1.0 - t;
    return vec4(s * s * s, 4.0 - 6.0 * t * t + 3.0 * t * t * t, 1.0 + 3.0 * t + 3.0 * t * t - 3.0 * t * t * t,
                t * t * t) / 6.0;
}
vec4 splineSlopes(float t)
{
    float s = 1.0 - t;
    return vec4(-s * s, 3.0 * t * t - 4.0 * t, 1.0 + 2.0 * t - 3.0 * t * t, t * t) / 2.0;
}

// How much of the spline shows at a distance d from an edge, as a fraction of the map, and how
// fast that grows with d: a quintic ease, whose slope and bend are 0 at both ends, so the snow
// bends smoothly into the stretch and out of it.
vec2 edgeShare(float d)
{
    float x = clamp(d / edgeEase, 0.0, 1.0);
    return vec2(x * x * x * (10.0 + x * (6.0 * x - 15.0)), 30.0 * x * x * (1.0 - x) * (1.0 - x) / edgeEase);
}

// The height map's shape at uv, 0 to 1: its value and its slope per unit of texture coordinate.
vec3 snowShape(vec2 uv)
{
    ivec2 size = textureSize(material.heightMap, shapeLevel);
    vec2 p = uv * vec2(size) - 0.5;
    vec2 first = floor(p);
    vec2 t = p - first;
    vec4 wx = splineWeights(t.x), dx = splineSlopes(t.x);
    vec4 wy = splineWeights(t.y), dy = splineSlopes(t.y);

    float value = 0.0;
    vec2 slope = vec2(0.0);
    ivec2 corner = ivec2(first) - 1;
    for (int j = 0; j < 4; ++j) {
        int row = clamp(corner.y + j, 0, size.y - 1);
        vec4 texels;
        for (int i = 0; i < 4; ++i)
            texels[i] = texelFetch(material.heightMap, ivec2(clamp(corner.x + i, 0, size.x - 1), row), shapeLevel).r;
        float along = dot(wx, texels);
        value += wy[j] * along;
        slope += vec2(wy[j] * dot(dx, texels), dy[j] * along);
    }
    slope *= vec2(size);

    // Toward the edges the shape eases into the edge's height, which the map's corner holds.
    float edge = texelFetch(material.heightMap, ivec2(0), 0).r;
    vec2 d = min(uv, 1.0 - uv);
    vec2 side = sign(0.5 - uv);
    vec2 su = edgeShare(d.x), sv = edgeShare(d.y);
    float share = su.x * sv.x;
    vec2 shareSlope = vec2(su.y * sv.x * side.x, su.x * sv.y * side.y);
    return vec3(edge + (value - edge) * share, slope * share + (value - edge) * shareSlope);
}

out vec3 vWorldPos;
out vec2 vTexCoords;
// basic.frag builds the snow's surface frame from the three below and reads vTBN only for the car,
// but a fragment input that the program's source reads must be written by its vertex stage, or a
// strict driver refuses to link the program.
out mat3 vTBN;
// The untouched snow's slope here, along world x and z.
out vec2 vSnowSlope;
// A full track here: how deep it presses the snow, measured in the trace map's texture coordinates
// (so that a trace's rise per texture coordinate, times this, is a slope), and fullPressPerHeight,
// the share of the snow's own slope that it flattens.
out vec2 vFullPress;
out vec2 vTraceCoords;
flat out int vTerrain;

void main()
{
    vec3 snow = vec3(0.0);
    // A height weight of 0 flattens the snow: the reads would add nothing but zeros.
    if (material.heightMapping && material.heightWeight != 0.0)
        snow = snowShape(aTexCoords) * material.heightWeight * vec3(1.0, 1.0 / chunkExtent, 1.0 / chunkExtent);
    // Level 0 only: the trace map's smaller levels are never refreshed. A full track lies at
    // min(height - trackDepth, 0), but for the blend; where there is no track the press is 0.
    vec2 mapSize = vec2(textureSize(traceMap, 0));
    vec2 trace = traceCoords(aTexCoords, mapSize);
    float fullDepth = fullPress(snow.x);
    float press = textureLod(traceMap, trace, 0.0).r * fullDepth;

    vec3 local = aPosition + aNormal * (snow.x - press);
    vec4 world = model * vec4(local, 1.0);

    vWorldPos = world.xyz;
    vTexCoords = aTexCoords;
    vTBN = mat3(1.0);
    vSnowSlope = snow.yz;
    // World units per texture coordinate of the trace map, across the ground.
    float unitsPerTraceCoord = chunkExtent * mapSize.x / (mapSize.x - 1.0);
    vFullPress = vec2(fullDepth / unitsPerTraceCoord, fullPressPerHeight(snow.x));
    vTraceCoords = trace;
    vTerrain = 1;
    gl_Position = projection * view * world;
}
