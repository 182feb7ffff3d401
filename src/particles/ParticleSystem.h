// ParticleSystem: the falling snow, a fixed pool of flakes respawned in bursts around an emitter,
// aged, faded and sorted on the CPU, and drawn as one instanced batch of alpha-blended quads.
#pragma once

#include "particles/Particle.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

// The unit quad every flake is drawn from: a triangle fan, counter-clockwise seen from +z.
inline constexpr float particleQuadVertices[12] = {
    -0.5f, -0.5f, 0.0f,
     0.5f, -0.5f, 0.0f,
     0.5f,  0.5f, 0.0f,
    -0.5f,  0.5f, 0.0f,
};

// The instance arrays are uploaded byte for byte.
static_assert(sizeof(glm::vec3) == 12, "positions must be tightly packed");
static_assert(sizeof(glm::vec4) == 16, "colours must be tightly packed");

class ParticleSystem {
public:
    std::vector<Particle> particles;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec4> colors;
    std::vector<float> sizes;
    glm::vec3 position{0.0f, 0.0f, 0.0f};
    unsigned int lastUsedParticle = 0;
    float spawnTimer = 0.0f;

    // Tuning, fixed once built. initialSpeed is the system's one draw of rand() before any flake.
    const int maxParticles = 100000;
    const glm::vec4 color{0.9f, 0.9f, 0.9f, 1.0f};
    const float spawnInterval = 0.2f;
    const float life = 8.0f;
    const float fadeSpeed = 0.25f;
    const int spawnCount = 300;
    const float initialSpeed = static_cast<float>(std::rand() % 4 + 1);
    const float minSize = 0.2f;
    const int sizeRange = 5;
    static constexpr float gravity = 2.0f;  // units per second squared, straight down

    float area = 40.0f;
    // Sorting only the living is a saving that cannot change a flake; only tests turn it off, to
    // compare with the sort of the whole pool.
    bool sortLivingOnly = true;
    unsigned int VAO = 0;
    unsigned int quadVBO = 0;
    unsigned int positionVBO = 0;
    unsigned int colorVBO = 0;
    unsigned int sizeVBO = 0;

    // Needs a current GL context: the last step creates the GPU buffers. Every allocation of the
    // pool and the instance arrays happens here, so an update allocates nothing.
    ParticleSystem()
    {
        particles.resize(static_cast<size_t>(maxParticles));
        positions.reserve(static_cast<size_t>(maxParticles));
        colors.reserve(static_cast<size_t>(maxParticles));
        sizes.reserve(static_cast<size_t>(maxParticles));
        position = glm::vec3(0.0f, 0.0f, 0.0f);
        SetupBuffers();
    }

    // A copy would share the GL names, and either copy could free them under the other.
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Frees memory only: the GL objects go through freeBuffers while the context still exists.
    ~ParticleSystem() = default;

    void SetPosition(const glm::vec3& emitter) { position = emitter; }
    void SetArea(float side) { area = side; }

    // One step: a burst when the timer is due, then ageing, falling and fading, the instance arrays
    // of the living flakes, and the sort that the next frame's arrays will follow.
    void Update(float dt, glm::vec3 cameraPosition)
    {
        spawnTimer += dt;
        if (spawnTimer >= spawnInterval) {
            for (int n = 0; n < spawnCount; ++n) {
                int i = FindUnusedParticle();
                if (i != -1)
                    RespawnParticle(particles[static_cast<size_t>(i)]);
            }
            // Time beyond the interval is dropped: one update makes at most one burst.
            spawnTimer = 0.0f;
        }

        ClearInstances();
        // The living are gathered at the front in pool order as they are met, so only they need
        // sorting; the free entries behind them are all alike to the search and the next update.
        size_t living = 0;
        for (size_t i = 0; i < particles.size(); ++i) {
            Particle& p = particles[i];
            if (p.life <= 0.0f)
                continue;
            if (!AgeParticle(p, dt, cameraPosition))
                continue;
            positions.push_back(p.position);
            colors.push_back(p.color);
            sizes.push_back(p.size);
            if (sortLivingOnly) {
                if (i != living)
                    std::swap(particles[living], p);
                ++living;
            }
        }

        if (sortLivingOnly)
            SortLiving(living);
        else
            SortParticles();
    }

    // One living flake's step of dt: it ages and, while it still lives, falls, fades and is measured
    // from the camera; false when it expires, which leaves it at distance -1.
    bool AgeParticle(Particle& p, float dt, glm::vec3 cameraPosition) const
    {
        p.life -= dt;
        if (!(p.life > 0.0f)) {
            p.cameraDistance = -1.0f;
            return false;
        }
        p.velocity += glm::vec3(0.0f, -gravity, 0.0f) * dt;
        p.position += p.velocity * dt;
        p.color.a -= dt * fadeSpeed;
        p.cameraDistance = glm::length(cameraPosition - p.position);
        return true;
    }

    // Searches from the last slot found, then wraps around; -1 when the pool is full.
    int FindUnusedParticle()
    {
        const unsigned int count = static_cast<unsigned int>(maxParticles);
        for (unsigned int i = lastUsedParticle; i < count; ++i) {
            if (particles[i].life <= 0.0f) {
                lastUsedParticle = i;
                return static_cast<int>(i);
            }
        }
        for (unsigned int i = 0; i < lastUsedParticle; ++i) {
            if (particles[i].life <= 0.0f) {
                lastUsedParticle = i;
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Exactly four draws, in the order x, y, z, size. Each r is scaled by RAND_MAX so that it covers
    // 0 to 1 whatever the C library's range.
    void RespawnParticle(Particle& particle)
    {
        const float randMax = static_cast<float>(RAND_MAX);
        const float r1 = static_cast<float>(std::rand()) / randMax;
        const float x = (2.0f * r1 - 1.0f) * area / 2.0f;
        const float r2 = static_cast<float>(std::rand()) / randMax;
        const float y = 2.0f * r2 - 1.0f;
        const float r3 = static_cast<float>(std::rand()) / randMax;
        const float z = (2.0f * r3 - 1.0f) * area / 2.0f;

        particle.position = position + glm::vec3(x, y, z);
        particle.velocity = glm::vec3(0.0f, 0.0f, 0.0f);
        particle.color = color;
        particle.life = life;
        particle.size = minSize + static_cast<float>(std::rand() % sizeRange);
    }

    // Keeps the capacity reserved by the constructor.
    void ClearInstances()
    {
        positions.clear();
        colors.clear();
        sizes.clear();
    }

    // The whole pool, free entries included, farthest first; equal distances in no defined order.
    void SortParticles() { std::sort(particles.begin(), particles.end()); }

    // The first count entries, the living gathered at the front, farthest first: the pool ends in
    // the order SortParticles gives, up to equal distances and the order of the free entries.
    void SortLiving(size_t count)
    {
        std::sort(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(count));
    }

    // The quad once, and instance storage for the whole pool that each frame only overwrites.
    void SetupBuffers()
    {
        glGenVertexArrays(1, &VAO);
        glBindVertexArray(VAO);

        glGenBuffers(1, &quadVBO);
        glBindBuffer(GL_ARRAY_BUFFER, quadVBO);
        glBufferData(GL_ARRAY_BUFFER, sizeof(particleQuadVertices), particleQuadVertices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);

        const GLsizeiptr pool = static_cast<GLsizeiptr>(maxParticles);

        glGenBuffers(1, &positionVBO);
        glBindBuffer(GL_ARRAY_BUFFER, positionVBO);
        glBufferData(GL_ARRAY_BUFFER, pool * static_cast<GLsizeiptr>(sizeof(glm::vec3)), nullptr, GL_STREAM_DRAW);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
        glVertexAttribDivisor(1, 1);

        glGenBuffers(1, &colorVBO);
        glBindBuffer(GL_ARRAY_BUFFER, colorVBO);
        glBufferData(GL_ARRAY_BUFFER, pool * static_cast<GLsizeiptr>(sizeof(glm::vec4)), nullptr, GL_STREAM_DRAW);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
        glVertexAttribDivisor(2, 1);

        glGenBuffers(1, &sizeVBO);
        glBindBuffer(GL_ARRAY_BUFFER, sizeVBO);
        glBufferData(GL_ARRAY_BUFFER, pool * static_cast<GLsizeiptr>(sizeof(float)), nullptr, GL_STREAM_DRAW);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
        glVertexAttribDivisor(3, 1);

        // The array-buffer binding stays on sizeVBO.
        glBindVertexArray(0);
    }

    // Uploads the living flakes of the last update and draws them in one call, with whatever program,
    // uniforms and texture the caller made current. Depth writes end on and blending off.
    void Draw() const
    {
        const size_t n = positions.size();

        glBindBuffer(GL_ARRAY_BUFFER, positionVBO);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(glm::vec3)), positions.data());
        glBindBuffer(GL_ARRAY_BUFFER, colorVBO);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(glm::vec4)), colors.data());
        glBindBuffer(GL_ARRAY_BUFFER, sizeVBO);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(float)), sizes.data());

        // Flakes still meet the depth test but write no depth, so they never hide one another.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

        glBindVertexArray(VAO);
        glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(n));

        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Deletes the five GL objects; the fields keep the old names.
    void freeBuffers()
    {
        glDeleteBuffers(1, &colorVBO);
        glDeleteBuffers(1, &positionVBO);
        glDeleteBuffers(1, &sizeVBO);
        glDeleteBuffers(1, &quadVBO);
        glDeleteVertexArrays(1, &VAO);
    }
};
