// particle.vert: one snow flake per instance, a quad turned to face the camera.
#version 410 core

layout(location = 0) in vec3 aCorner;    // unit quad corner, -0.5 to 0.5
layout(location = 1) in vec3 aPosition;  // flake centre in world space
layout(location = 2) in vec4 aColor;     // tint, with the fading alpha
layout(location = 3) in float aSize;     // size step of the flake

// Set by the snow pass; the instance positions are already in world space.
uniform mat4 view;
uniform mat4 projection;

// Flake sizes arrive in whole steps; one step is this many world units.
const float flakeScale = 0.1;

// The snow field lies on and above the car's plane, y = 0. A line of sight through the flake that
// comes down to that plane within snowNear units has bright snow behind the flake; one that would
// reach it only beyond snowFar, or never, has the sky or the pale haze into which the snow fades
// toward the horizon.
const float snowNear = 24.0;
const float snowFar = 40.0;

out vec2 vTexCoords;
out vec4 vColor;
out float vSnowBehind;  // 0: the flake is seen against the sky, 1: against the snow field

void main()
{
    vec3 cameraRight = vec3(view[0][0], view[1][0], view[2][0]);
    vec3 cameraUp = vec3(view[0][1], view[1][1], view[2][1]);
    vec3 world = aPosition + (cameraRight * aCorner.x + cameraUp * aCorner.y) * aSize * flakeScale;
    // The eye in world space, from the view's rotation and translation.
    vec3 eye = -(transpose(mat3(view)) * view[3].xyz);
    float dip = -normalize(aPosition - eye).y;
    float reach = dip > 0.0 ? max(eye.y, 0.0) / dip : snowFar;
    vSnowBehind = 1.0 - smoothstep(snowNear, snowFar, reach);
    vTexCoords = aCorner.xy + 0.5;
    vColor = aColor;
    gl_Position = projection * view * vec4(world, 1.0);
}
