// particle.frag: a soft flake, tinted and faded by its instance colour. Against the sky it is a white
// puff; against the bright snow field, where white would vanish, it takes the texture's cold shading,
// whose blue-grey rim outlines it.
#version 410 core

// Set by the particle material: the flake texture on unit 0.
uniform sampler2D diffuseMap;

in vec2 vTexCoords;
in vec4 vColor;
in float vSnowBehind;  // from particle.vert: 0 against the sky, 1 against the snow field

out vec4 FragColor;

void main()
{
    vec4 texel = texture(diffuseMap, vTexCoords);
    vec3 shade = mix(vec3(1.0), texel.rgb, vSnowBehind);
    // Flakes reach the snow late in their fade; against it they keep more of their cover, so that
    // they still read there. The fade still ends at the same moment.
    float fade = max(vColor.a, 0.0);
    fade = mix(fade, pow(fade, 0.4), vSnowBehind);
    float alpha = texel.a * fade;
    if (alpha < 0.01)
        discard;
    FragColor = vec4(shade * vColor.rgb, alpha);
}
