// TerrainScene: the snow field. Builds the shared plane, the 3 × 3 chunk ring with a height map and
// a trace map per chunk and the track brush; each frame recentres the ring on the car, stamps the
// brush along the car's way since the previous frame, and draws every chunk with its maps: only the
// patches of cells that the view may see, after uploading only the trace-map pixels that stamps
// changed.
#pragma once

#include "app/FrameView.h"
#include "app/SceneImages.h"
#include "app/StartupPhases.h"
#include "app/Sun.h"
#include "render/FloatImage.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/PlaneMesh.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "scene/Transform.h"
#include "terrain/Heightmap.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainPatches.h"
#include "terrain/TraceMap.h"
#include "terrain/TrackSweep.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

inline constexpr int chunkColumns = 3;
inline constexpr int chunkRows = 3;
inline constexpr int planeCellsX = 512;
inline constexpr int planeCellsZ = 512;
inline constexpr float planeCellSize = 0.1f;
inline const glm::ivec2 traceMapResolution(1024, 1024);
// The side of a chunk along world x and z: the plane's cells times their size, 51.2 units.
inline const glm::vec2 terrainChunkSize =
    glm::vec2(static_cast<float>(planeCellsX), static_cast<float>(planeCellsZ)) * planeCellSize;
inline constexpr int terrainPatchCells = 16;  // cells along each side of a patch that is culled whole

// Every chunk's height map is made with these. generateHeightmap clamps the maximum of 512 to a
// byte's 255, so the maps span the whole byte; it is no size (heightmapSize is the maps' side).
inline constexpr float heightmapFrequency = 8.0f;
inline constexpr int heightmapSeed = 0;
inline constexpr int heightmapMinValue = 0;
inline constexpr int heightmapMaxValue = 512;

// The work the terrain pass may leave out because it cannot change a pixel. Only tests turn these
// off, to draw the same frames the long way and compare.
struct TerrainPassSavings {
    bool cullPatches = true;         // draw only the patches that the view may see
    bool uploadChangesOnly = true;   // refresh only the trace-map pixels that stamps changed
};

struct TerrainScene {
    Mesh planeMesh;
    glm::vec2 chunkSize;
    Terrain terrain;
    BasicMaterial terrainMaterial;
    std::vector<unsigned int> heightMaps;  // by chunk index, like the trace maps
    std::vector<TraceMap> traceMaps;
    FloatImage brushImage;
    TraceBrush brush;
    glm::vec3 ambientColor{0.0f, 0.0f, 0.0f};
    TerrainPatches patches{planeCellsX, planeCellsZ, planeCellSize, terrainPatchCells};
    IndexRanges visibleRanges = patches.MakeRanges();  // refilled for every chunk drawn
    TerrainPassSavings savings;
    std::optional<glm::vec3> previousCarPosition;  // where the last frame pressed the track, once there was one

    // Each step charges its time to its kind of work in `startup`.
    TerrainScene(SceneImages& images, StartupPhases& startup)
        : planeMesh(makePlane(startup)),
          chunkSize(terrainChunkSize),
          terrain(chunkColumns, chunkRows, &planeMesh, chunkSize),
          terrainMaterial(makeTerrainMaterial(images, startup)),
          heightMaps(makeHeightMaps(terrain.GetChunks().size(), startup)),
          traceMaps(makeTraceMaps(terrain.GetChunks().size(), startup)),
          brushImage(loadBrushImage(images, startup)),
          brush(glm::vec2(5.0f, 5.0f), glm::ivec2(brushImage.width, brushImage.height), brushImage.data)
    {
        startup.End(StartupPhase::PlaneAndPatches);  // the patches and their ranges
    }

    // The terrain keeps the plane's address.
    TerrainScene(const TerrainScene&) = delete;
    TerrainScene& operator=(const TerrainScene&) = delete;

    // Recentres the ring first, so the ring holds the car's way when it is stamped.
    void update(const Transform& carTransform)
    {
        // One Update moves the ring at most a chunk along each axis. After a long frame (a stall in a
        // debugger, a suspended machine) the car can be many chunks away, so the ring keeps moving
        // until the car stands in its middle chunk and the ground and the track are there at once.
        // The bound ends the chase for a position too far to reach in one frame, where the ring goes
        // on in the next; a position that is not finite is not chased.
        constexpr int maxCatchUpSteps = 4096;
        const glm::vec3 carPosition = carTransform.getLocalPosition();
        const int mostSteps = std::isfinite(carPosition.x) && std::isfinite(carPosition.z) ? maxCatchUpSteps : 1;
        for (int step = 0; step < mostSteps; ++step) {
            const glm::vec3 centre = terrain.GetCurrentChunk().GetTransform()->getLocalPosition();
            terrain.Update(carTransform);
            if (terrain.GetCurrentChunk().GetTransform()->getLocalPosition() == centre)
                break;
        }

        // The brush pressed along the car's way since the previous frame, so the track stays whole
        // however long the frame; under the car alone in the first frame. A way that is swept is no
        // longer than a chunk, so the ring, just recentred on the car, holds all of it.
        const TrackSweep sweep(previousCarPosition.value_or(carPosition), carPosition,
                               std::min(chunkSize.x, chunkSize.y));
        sweep.Stamp(terrain.GetChunks(), traceMaps, brush);
        previousCarPosition = carPosition;
    }

    // The terrain pass in the scene's lighting as it stands.
    void draw(const Shader& planeProgram, const FrameView& frame) { draw(planeProgram, frame, lighting()); }

    // Every chunk gets its uniforms and its trace map's changes, drawn or not, so the program and
    // the textures end the pass as if every chunk had been drawn in full; what lies outside the view
    // is then left out of the draw.
    void draw(const Shader& planeProgram, const FrameView& frame, const FrameLighting& lighting)
    {
        planeProgram.use();
        const SnowDisplacementBounds displacement = snowDisplacementBounds(terrainMaterial.heightWeight);
        const glm::dmat4 clipFromWorld = glm::dmat4(frame.projection) * glm::dmat4(frame.view);
        std::vector<TerrainChunk> chunks = terrain.GetChunks();
        for (size_t i = 0; i < chunks.size(); ++i) {
            const TerrainChunk& chunk = chunks[i];
            const glm::mat4 model = chunk.GetTransform()->getModelMatrix();
            planeProgram.setMat4("projection", frame.projection);
            planeProgram.setMat4("view", frame.view);
            planeProgram.setMat4("model", model);

            terrainMaterial.heightMap = heightMaps[i];
            terrainMaterial.Apply(planeProgram);

            setLightingUniforms(planeProgram, lighting, frame.viewPos, ViewPosOrder::BeforeAmbient);
            planeProgram.setInt("traceMap", 4);

            uploadTraceMap(i);

            if (!savings.cullPatches) {
                chunk.GetMesh()->Draw();
                continue;
            }
            patches.CollectVisible(clipFromWorld * glm::dmat4(model), displacement, visibleRanges);
            if (visibleRanges.GetSize() > 0)
                chunk.GetMesh()->DrawRanges(visibleRanges.counts.data(), visibleRanges.offsets.data(),
                                            visibleRanges.GetSize());
        }
    }

    // Chunk i's trace map on unit 4, its texture brought up to date with its buffer.
    void uploadTraceMap(size_t i)
    {
        TraceMap& traceMap = traceMaps[i];
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, traceMap.GetTexture());
        if (savings.uploadChangesOnly)
            traceMap.UploadChanged();
        else
            traceMap.UploadAll();
    }

    // The sun and the ambient light, set once the rest of the scene exists.
    void setUpLighting()
    {
        light.setLocalRotation(glm::vec3(30.0f, 20.0f, 0.0f));
        lightColor = glm::vec3(1.0f, 1.0f, 1.0f);
        ambientColor = glm::vec3(0.9198113f, 0.9400779f, 1.0f) * 0.3f;
    }

    // The light of the lit passes as it stands, which the settings window may have changed.
    FrameLighting lighting() const { return {light.getForward(), lightColor, ambientColor}; }

private:
    static Mesh makePlane(StartupPhases& startup)
    {
        Mesh plane = generatePlane(planeCellsX, planeCellsZ, planeCellSize);
        startup.End(StartupPhase::PlaneAndPatches);
        return plane;
    }

    static BasicMaterial makeTerrainMaterial(SceneImages& images, StartupPhases& startup)
    {
        startup.End(StartupPhase::PlaneAndPatches);  // the ring of chunks on the plane
        BasicMaterial material;
        material.specularColor = glm::vec3(0.1f, 0.1f, 0.1f);
        material.shininess = 20.0f;
        material.tiling = glm::vec2(5.0f, 5.0f);
        material.normalMap = loadTexture(std::move(images.snowNormalMap));
        material.heightMapResolution = glm::vec2(static_cast<float>(heightmapSize));
        startup.End(StartupPhase::Images);
        return material;
    }

    // All alike (one seed), so their pixels are computed once; each chunk owns its texture.
    static std::vector<unsigned int> makeHeightMaps(size_t count, StartupPhases& startup)
    {
        const std::vector<unsigned char> pixels =
            heightmapPixels(heightmapFrequency, heightmapSeed, heightmapMinValue, heightmapMaxValue);
        std::vector<unsigned int> maps;
        for (size_t i = 0; i < count; ++i)
            maps.push_back(uploadHeightmap(pixels));
        startup.End(StartupPhase::HeightMaps);
        return maps;
    }

    static std::vector<TraceMap> makeTraceMaps(size_t count, StartupPhases& startup)
    {
        std::vector<TraceMap> maps;
        for (size_t i = 0; i < count; ++i)
            maps.push_back(TraceMap(traceMapResolution));
        startup.End(StartupPhase::TraceMaps);
        return maps;
    }

    static FloatImage loadBrushImage(SceneImages& images, StartupPhases& startup)
    {
        FloatImage image = loadFloatImage(std::move(images.brush), SceneImages::brushChannels);
        startup.End(StartupPhase::Images);
        return image;
    }
};
