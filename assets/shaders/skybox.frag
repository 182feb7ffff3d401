// skybox.frag: the winter sky from the cube map.
#version 410 core

// Set by the sky box material: the cube map on unit 0.
uniform samplerCube cubeMap;

in vec3 vDirection;

out vec4 FragColor;

void main()
{
    FragColor = vec4(texture(cubeMap, vDirection).rgb, 1.0);
}
