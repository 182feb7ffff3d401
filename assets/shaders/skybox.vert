// skybox.vert: the sky cube, pinned to the far depth so that it stays behind everything however
// near the camera's far plane lies.
#version 410 core

layout(location = 0) in vec3 aPosition;

// Set by the sky box pass: a cube of scale 10000 about the origin.
uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;

out vec3 vDirection;

void main()
{
    vDirection = aPosition;
    // Only the view's rotation: the sky is infinitely far, so it never comes nearer.
    vec4 clip = projection * mat4(mat3(view)) * vec4(mat3(model) * aPosition, 1.0);
    gl_Position = clip.xyww;
}
