// plane.vert: the vertex stage of the snow field. Raises the flat shared grid by the chunk's height
// map and presses it down where the trace map holds tracks, a full track down to the plane that the
// car stands on; basic.frag rebuilds the normal of the displaced surface per pixel. Only the two
// reads that move the vertex happen here, and only what basic.frag reads of the snow field leaves
// it: on llvmpipe this stage runs on the drawing thread for every vertex drawn.
#version 410 core

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoords;

struct Material {
    vec3 diffuseColor;
    sampler2D diffuseMap;
    vec3 specularColor;
    sampler2D specularMap;
    float shininess;
    vec2 tiling;
    bool normalMapping;
    sampler2D normalMap;
    float normalWeight;
    bool heightMapping;
    sampler2D heightMap;
    vec2 heightMapResolution;
    float heightWeight;
};

// Set by the terrain pass: the matrices, the material (Apply) and the trace map on unit 4.
uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform Material material;
uniform sampler2D traceMap;

// The least depth of a full-strength track, in world units: a full track presses the snow down to
// the car's plane, y = 0, or trackDepth below the untouched snow where that lies lower. basic.frag
// uses the same, and so does the terrain pass's culling (snowTrackDepth), which bounds this
// displacement.
const float trackDepth = 0.3;

// Heights this close to trackDepth blend its two cases, so that the floor of a track has no crease
// where the snow beside it rises past trackDepth.
const float pressBlend = 0.15;

// How far a full track presses the snow down: its whole height where that is well above trackDepth,
// trackDepth where it is well below, and a smooth maximum of the two in between.
float fullPress(float height)
{
    float blend = clamp(height - trackDepth, -pressBlend, pressBlend) + pressBlend;
    return max(height, trackDepth + blend * blend / (4.0 * pressBlend));
}

out vec3 vWorldPos;
out vec2 vTexCoords;
// basic.frag builds the snow's surface frame from the maps and reads vTBN only for the car, but a
// fragment input that the program's source reads must be written by its vertex stage, or a strict
// driver refuses to link the program.
out mat3 vTBN;
flat out int vTerrain;

void main()
{
    float height = 0.0;
    if (material.heightMapping)
        height = textureLod(material.heightMap, aTexCoords, 0.0).r * material.heightWeight;
    // Level 0 only: the trace map's smaller levels are never refreshed. A full track lies at
    // min(height - trackDepth, 0), but for the blend; where there is no track the press is 0.
    float press = textureLod(traceMap, aTexCoords, 0.0).r * fullPress(height);

    vec3 local = aPosition + aNormal * (height - press);
    vec4 world = model * vec4(local, 1.0);

    vWorldPos = world.xyz;
    vTexCoords = aTexCoords;
    vTBN = mat3(1.0);
    vTerrain = 1;
    gl_Position = projection * view * world;
}
