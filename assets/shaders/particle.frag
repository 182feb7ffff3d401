// particle.frag: a soft flake, tinted and faded by its instance colour.
#version 410 core

// Set by the particle material: the flake texture on unit 0.
uniform sampler2D diffuseMap;

in vec2 vTexCoords;
in vec4 vColor;

out vec4 FragColor;

void main()
{
    vec4 flake = texture(diffuseMap, vTexCoords) * vColor;
    if (flake.a < 0.01)
        discard;
    FragColor = flake;
}
