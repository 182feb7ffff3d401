// basic.frag: Blinn-Phong lighting under the sun and the ambient colour, shared by the car
// (basic.vert) and the snow field (plane.vert). For the snow field it builds the normal of the
// displaced surface from the snow's slope and a full track's press, which plane.vert hands it, and
// the trace map, so slopes and tracks catch the light.
#version 410 core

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

struct Light {
    vec3 direction;  // the way the light travels
    vec3 color;
};

struct Scene {
    vec3 ambientColor;
};

// Set by the terrain and car passes: the material (Apply), the sun, the ambient colour, the eye.
uniform Material material;
uniform Light light;
uniform Scene scene;
uniform vec3 viewPos;
uniform mat4 view;
uniform sampler2D traceMap;

in vec3 vWorldPos;
in vec2 vTexCoords;    // unscaled, before the material's tiling
in mat3 vTBN;          // the car's surface frame; plane.vert writes the identity
// The snow field's, from plane.vert: the untouched snow's slope along world x and z; a full track's
// depth, in trace-map texture coordinates, and the share of the snow's slope that it flattens; and
// where the trace map is read.
in vec2 vSnowSlope;
in vec2 vFullPress;
in vec2 vTraceCoords;
// The material sends no flag for a diffuse map, and a unit without one keeps what another pass
// bound there: so the vertex stage tells. The car samples its colour map; the snow field's colour
// is its material colour.
flat in int vTerrain;

out vec4 FragColor;

// The sky's horizon haze: distant surfaces melt into it before the far plane cuts them off.
const vec3 hazeColor = vec3(0.80, 0.84, 0.90);
const float hazeStart = 26.0;
const float hazeEnd = 48.0;
// Packed snow in the tracks is a little greyer than fresh powder.
const vec3 trackTint = vec3(0.80, 0.84, 0.90);

// Slope of the snow along world x and z, as plane.vert displaces it: height - track ×
// fullPress(height). The trace map is read at level 0 only, the one level that is refreshed, one
// texel either side of the pixel, which also gives the track there. A read stops at the centres of
// the map's edge texels, which lie on the chunk's border: beyond them the texture repeats the
// opposite edge. The rise of the trace is taken over the distance between the two reads, so it
// holds up to the border.
vec2 surfaceSlope()
{
    vec2 size = vec2(textureSize(traceMap, 0));
    vec2 first = 0.5 / size, last = 1.0 - first;
    vec2 low = max(vTraceCoords - 1.0 / size, first);
    vec2 high = min(vTraceCoords + 1.0 / size, last);
    float east = textureLod(traceMap, vec2(high.x, vTraceCoords.y), 0.0).r;
    float west = textureLod(traceMap, vec2(low.x, vTraceCoords.y), 0.0).r;
    float north = textureLod(traceMap, vec2(vTraceCoords.x, high.y), 0.0).r;
    float south = textureLod(traceMap, vec2(vTraceCoords.x, low.y), 0.0).r;
    float track = (east + west + north + south) * 0.25;
    // Where the track presses the snow towards the car's plane, it flattens that share of the hill.
    vec2 slope = vSnowSlope * (1.0 - track * vFullPress.y);
    slope -= vec2(east - west, north - south) / (high - low) * vFullPress.x;
    return slope;
}

// World-space frame of the displaced snow surface.
mat3 terrainFrame()
{
    vec2 slope = surfaceSlope();
    vec3 T = normalize(vec3(1.0, slope.x, 0.0));
    vec3 B = normalize(vec3(0.0, slope.y, 1.0));
    return mat3(T, B, normalize(cross(B, T)));
}

void main()
{
    // Beyond the haze's end a pixel is the haze colour alone, so the snow field's map reads (all at
    // a fixed level, so safe to skip pixel by pixel) are left out there.
    float depth = -(view * vec4(vWorldPos, 1.0)).z;
    float haze = smoothstep(hazeStart, hazeEnd, depth);
    bool hazeOnly = haze >= 1.0;

    vec2 uv = vTexCoords * material.tiling;
    mat3 TBN = vTerrain == 1 ? (hazeOnly ? mat3(1.0) : terrainFrame())
                             : mat3(normalize(vTBN[0]), normalize(vTBN[1]), normalize(vTBN[2]));
    vec3 N = TBN[2];
    if (material.normalMapping) {
        vec3 detail = texture(material.normalMap, uv).xyz * 2.0 - 1.0;
        detail.xy *= material.normalWeight;
        N = normalize(TBN * normalize(detail));
    }
    if (!gl_FrontFacing && vTerrain == 0)
        N = -N;

    vec3 albedo = material.diffuseColor;
    if (vTerrain == 1) {
        float track = hazeOnly ? 0.0 : textureLod(traceMap, vTraceCoords, 0.0).r;
        albedo *= mix(vec3(1.0), trackTint, track);
    } else {
        albedo *= texture(material.diffuseMap, uv).rgb;
    }
    // No specular map is sampled: nothing tells the shader whether one is bound, and a sampler
    // that was never set reads unit 0, the colour map.
    vec3 specularColor = material.specularColor;

    vec3 L = normalize(-light.direction);
    vec3 V = normalize(viewPos - vWorldPos);
    vec3 H = normalize(L + V);
    float diffuse = max(dot(N, L), 0.0);
    float specular = diffuse > 0.0 ? pow(max(dot(N, H), 1e-4), max(material.shininess, 1.0)) : 0.0;

    vec3 color = scene.ambientColor * albedo + light.color * (diffuse * albedo + specular * specularColor);
    color = hazeOnly ? hazeColor : mix(color, hazeColor, haze);
    FragColor = vec4(color, 1.0);
}
