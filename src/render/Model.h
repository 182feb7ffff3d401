// Model: a model file imported through Assimp, every mesh of its node tree turned into a Mesh ready
// to draw; only the geometry is taken.
#pragma once

#include "render/AssetFile.h"
#include "render/Mesh.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

// What one model may cost the importer, far above what the program's car needs (565 faces, polygons
// of at most 16 corners, 9 objects) and within a few seconds and a few hundred MB. The file itself
// keeps to maxModelFileBytes.
inline constexpr std::uint64_t maxModelFaces = 100000;  // after triangulation
inline constexpr std::uint64_t maxModelPolygonCorners = 256;
inline constexpr std::uint64_t maxModelGroups = 1024;  // objects, groups and material changes

class Model {
public:
    std::vector<Mesh> meshes;

    // A file that cannot be imported is reported and leaves the model empty, so Draw draws nothing.
    explicit Model(const std::string& path) { loadModel(path); }

    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // The caller has made the program current and set its uniforms and textures.
    void Draw() const
    {
        for (const Mesh& mesh : meshes)
            mesh.Draw();
    }

private:
    static constexpr unsigned int importFlags = aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices |
                                                aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                                                aiProcess_FlipUVs;
    static_assert(importFlags == 0x80004B, "import flags");

    // The importer, and the scene it owns, end when this returns. The file is read once, here, and
    // the importer reads that copy; its cost is checked twice before the importer builds much: on
    // the text before it is parsed, and on the parsed faces before they are triangulated.
    void loadModel(const std::string& path)
    {
        AssetFileContents file = readAssetFile(path, maxModelFileBytes);
        if (file.state == AssetFileState::NotRegular || file.state == AssetFileState::TooLarge) {
            std::cout << "ERROR::ASSIMP:: " << assetFileRefusal(path, file.state, maxModelFileBytes) << std::endl;
            return;
        }
        // A missing or unreadable file is left to the importer, which reports it in its own words.
        if (file.state == AssetFileState::Usable && !reportOverBudget(path, textCost(file.bytes)))
            return;

        Assimp::Importer importer;
        importer.SetIOHandler(new ModelFileSystem(path, file));  // the importer owns it
        const aiScene* scene = importer.ReadFile(path, 0);
        if (!imported(scene, importer) || !reportOverBudget(path, parsedCost(scene)))
            return;
        scene = importer.ApplyPostProcessing(importFlags);
        if (!imported(scene, importer))
            return;
        processNode(scene->mRootNode, scene);

        // The importer accepts files that hold nothing it can draw (only comments, only vertices,
        // text it does not know); the model would vanish without a word.
        bool drawsTriangles =
            std::any_of(meshes.begin(), meshes.end(), [](const Mesh& mesh) { return mesh.indices.size() >= 3; });
        if (!drawsTriangles)
            std::cout << "WARNING::ASSIMP:: MODEL WITHOUT TRIANGLES -> NOTHING TO DRAW: " << path << std::endl;
    }

    // A scene that the importer returned whole; otherwise its error line is written.
    static bool imported(const aiScene* scene, const Assimp::Importer& importer)
    {
        if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0 || scene->mRootNode == nullptr) {
            std::cout << "ERROR::ASSIMP:: " << importer.GetErrorString() << std::endl;
            return false;
        }
        return true;
    }

    // What the import of a model will cost, counted over rather than under.
    struct ModelCost {
        std::uint64_t faces = 0;           // after triangulation
        std::uint64_t polygonCorners = 0;  // of the largest polygon
        std::uint64_t groups = 0;          // objects, groups and material changes
    };

    // The line of a model beyond the budget; true when it is within.
    static bool reportOverBudget(const std::string& path, const ModelCost& cost)
    {
        std::string over;
        if (cost.faces > maxModelFaces)
            over = std::to_string(maxModelFaces) + " faces";
        else if (cost.polygonCorners > maxModelPolygonCorners)
            over = std::to_string(maxModelPolygonCorners) + " corners a polygon";
        else if (cost.groups > maxModelGroups)
            over = std::to_string(maxModelGroups) + " objects, groups and materials";
        if (!over.empty())
            std::cout << "ERROR::ASSIMP:: " << path << " is over the budget of " << over << std::endl;
        return over.empty();
    }

    // The model's OBJ text, split as the importer's reader splits it: a statement starts after a
    // line end ("\n", "\r", "\f" or a zero byte). One that starts with "f", "l" or "p" is a face
    // (one here, before its polygon is known); one that starts with "o", "g" or "u" begins an
    // object, a group or a material, each of which costs the reader kilobytes and a search through
    // all the others. A line that continues the one before (after a backslash) counts as a start
    // of its own too: over, never under.
    static ModelCost textCost(const std::vector<unsigned char>& text)
    {
        ModelCost cost;
        bool statementStart = true;
        for (unsigned char c : text) {
            if (statementStart) {
                if (c == 'f' || c == 'l' || c == 'p')
                    ++cost.faces;
                else if (c == 'o' || c == 'g' || c == 'u')
                    ++cost.groups;
            }
            statementStart = c == '\n' || c == '\r' || c == '\f' || c == '\0';
        }
        return cost;
    }

    // The parsed faces: a polygon of n corners becomes n - 2 triangles, a point or a line stays one
    // face.
    static ModelCost parsedCost(const aiScene* scene)
    {
        ModelCost cost;
        for (unsigned int m = 0; m < scene->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[m];
            for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
                std::uint64_t corners = mesh->mFaces[f].mNumIndices;
                cost.faces += corners >= 3 ? corners - 2 : 1;
                cost.polygonCorners = std::max(cost.polygonCorners, corners);
            }
        }
        return cost;
    }

    // The importer's files: the model is served from the copy read and checked above, and nothing
    // else is opened. A material library would be parsed whole though no material is used (a
    // library of 50,000 names costs over a gigabyte), and the geometry does not need it.
    class ModelFileSystem : public Assimp::DefaultIOSystem {
    public:
        ModelFileSystem(const std::string& path, const AssetFileContents& file) : path(path), file(file) {}

        // The library's own test opens the file, which waits forever on a FIFO; a look suffices.
        bool Exists(const char* name) const override
        {
            std::error_code error;
            return std::filesystem::exists(name, error);
        }

        Assimp::IOStream* Open(const char* name, const char* mode) override
        {
            std::string access(mode != nullptr ? mode : "rb");
            if (access.find_first_of("wa+") != std::string::npos || name == nullptr || path != name ||
                file.state != AssetFileState::Usable)
                return nullptr;  // an import only reads, and only the model
            return new Assimp::MemoryIOStream(file.bytes.data(), file.bytes.size());
        }

    private:
        std::string path;
        const AssetFileContents& file;  // outlives the importer
    };

    // Depth first, a node's own meshes before its children. A mesh that two nodes reference is
    // imported twice; node transformations are not applied.
    void processNode(const aiNode* node, const aiScene* scene)
    {
        for (unsigned int i = 0; i < node->mNumMeshes; ++i)
            meshes.push_back(processMesh(scene->mMeshes[node->mMeshes[i]]));
        for (unsigned int i = 0; i < node->mNumChildren; ++i)
            processNode(node->mChildren[i], scene);
    }

    // The importer makes no normals for a mesh of points or lines, nor tangents without normals:
    // arrays it did not make are never read, and their fields stay zero.
    static Mesh processMesh(const aiMesh* mesh)
    {
        std::vector<Vertex> vertices;
        std::vector<unsigned int> indices;
        const aiVector3D* uvs = mesh->mTextureCoords[0];
        for (unsigned int i = 0; i < mesh->mNumVertices; ++i) {
            Vertex vertex{};
            vertex.position = toVec3(mesh->mVertices[i]);
            if (mesh->mNormals != nullptr)
                vertex.normal = toVec3(mesh->mNormals[i]);
            if (uvs != nullptr) {
                vertex.texCoords = glm::vec2(uvs[i].x, uvs[i].y);
                if (mesh->mTangents != nullptr)
                    vertex.tangent = toVec3(mesh->mTangents[i]);
                if (mesh->mBitangents != nullptr)
                    vertex.bitangent = toVec3(mesh->mBitangents[i]);
            } else {
                std::cout << "WARNING::ASSIMP:: MODEL WITHOUT UV COORDINATES -> TANGENT AND BITANGENT ARE = 0"
                          << std::endl;
            }
            vertices.push_back(vertex);
        }
        for (unsigned int j = 0; j < mesh->mNumFaces; ++j) {
            const aiFace& face = mesh->mFaces[j];
            for (unsigned int k = 0; k < face.mNumIndices; ++k)
                indices.push_back(face.mIndices[k]);
        }
        return Mesh(vertices, indices);
    }

    static glm::vec3 toVec3(const aiVector3D& v) { return glm::vec3(v.x, v.y, v.z); }
};
