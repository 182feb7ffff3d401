// Material, BasicMaterial, ParticleMaterial and SkyboxMaterial: surface values and texture names
// that Apply hands to the current program as uniforms and bound texture units.
#pragma once

#include "render/Shader.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

// Apply sets uniforms on the program the caller made current; it never calls use itself. Materials
// do not own their textures.
// A plain Material is a material with nothing to set. The destructor stays public and non-virtual:
// materials are held as concrete objects and never destroyed through a Material pointer, so Apply
// remains the one virtual slot.
class Material {
public:
    virtual void Apply(Shader /*shader*/) {}

protected:
    // Points the sampler uniform at the unit, then binds the texture there; the unit stays active.
    static void BindTexture(const Shader& shader, const char* sampler, int unit, GLenum target, unsigned int texture)
    {
        shader.setInt(sampler, unit);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(target, texture);
    }
};

// The lit meshes' material: plain fields that the settings window edits in place and Apply reads
// anew on every call. A map name of 0 means none and leaves its unit untouched.
class BasicMaterial : public Material {
public:
    glm::vec3 diffuseColor{1.0f, 1.0f, 1.0f};
    unsigned int diffuseMap = 0;
    glm::vec3 specularColor{0.5f, 0.5f, 0.5f};
    unsigned int specularMap = 0;
    float shininess = 32.0f;
    glm::vec2 tiling{1.0f, 1.0f};
    unsigned int normalMap = 0;
    float normalWeight = 2.0f;
    unsigned int heightMap = 0;
    glm::vec2 heightMapResolution{0.0f, 0.0f}; // read only together with heightMap
    float heightWeight = 2.0f;

    void Apply(Shader shader) override
    {
        shader.setVec3("material.diffuseColor", diffuseColor);
        if (diffuseMap != 0)
            BindTexture(shader, "material.diffuseMap", 0, GL_TEXTURE_2D, diffuseMap);
        shader.setVec3("material.specularColor", specularColor);
        if (specularMap != 0)
            BindTexture(shader, "material.specularMap", 1, GL_TEXTURE_2D, specularMap);
        shader.setFloat("material.shininess", shininess);
        shader.setVec2("material.tiling", tiling);
        shader.setBool("material.normalMapping", normalMap != 0);
        if (normalMap != 0)
            BindTexture(shader, "material.normalMap", 2, GL_TEXTURE_2D, normalMap);
        shader.setFloat("material.normalWeight", normalWeight);
        shader.setBool("material.heightMapping", heightMap != 0);
        // Without a height map the program keeps the resolution and weight it last received.
        if (heightMap != 0) {
            BindTexture(shader, "material.heightMap", 3, GL_TEXTURE_2D, heightMap);
            shader.setVec2("material.heightMapResolution", heightMapResolution);
            shader.setFloat("material.heightWeight", heightWeight);
        }
    }
};

// The snow flakes' image on unit 0; with no texture it sets and binds nothing.
class ParticleMaterial : public Material {
public:
    unsigned int diffuseMap = 0;

    void Apply(Shader shader) override
    {
        if (diffuseMap == 0)
            return;
        BindTexture(shader, "diffuseMap", 0, GL_TEXTURE_2D, diffuseMap);
    }
};

// The sky's cube map on unit 0; with no texture it sets and binds nothing.
class SkyboxMaterial : public Material {
public:
    unsigned int cubeMap = 0;

    void Apply(Shader shader) override
    {
        if (cubeMap == 0)
            return;
        BindTexture(shader, "cubeMap", 0, GL_TEXTURE_CUBE_MAP, cubeMap);
    }
};
