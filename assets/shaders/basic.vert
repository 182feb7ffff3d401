// basic.vert: the vertex stage of the lit meshes (the car). Carries the surface frame to world space
// for basic.frag, which it shares with the terrain's plane.vert.
#version 410 core

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoords;
layout(location = 3) in vec3 aTangent;
layout(location = 4) in vec3 aBitangent;

// Set by the car pass.
uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;

out vec3 vWorldPos;
out vec2 vTexCoords;
out mat3 vTBN;
// Read by basic.frag for the snow field only.
out vec2 vSnowSlope;
out vec2 vFullPress;
out vec2 vTraceCoords;
flat out int vTerrain;

void main()
{
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 normalMatrix = transpose(inverse(mat3(model)));
    vec3 N = normalize(normalMatrix * aNormal);
    // Imported meshes without texture coordinates carry zero tangents: fall back to any frame
    // around the normal so that the lighting still works.
    vec3 T = mat3(model) * aTangent;
    if (dot(T, T) < 1e-12)
        T = abs(N.y) < 0.99 ? cross(vec3(0.0, 1.0, 0.0), N) : vec3(1.0, 0.0, 0.0);
    T = normalize(T - N * dot(N, T));
    vec3 B = mat3(model) * aBitangent;
    B = dot(B, B) < 1e-12 ? cross(N, T) : normalize(B);

    vWorldPos = world.xyz;
    vTexCoords = aTexCoords;
    vTBN = mat3(T, B, N);
    vSnowSlope = vec2(0.0);
    vFullPress = vec2(0.0);
    vTraceCoords = vec2(0.0);
    vTerrain = 0;
    gl_Position = projection * view * world;
}
