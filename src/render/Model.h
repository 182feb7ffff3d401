// Model: a model file imported through Assimp, every mesh of its node tree turned into a Mesh ready
// to draw; only the geometry is taken.
#pragma once

#include "render/AssetFile.h"
#include "render/Mesh.h"

#include <assimp/DefaultIOStream.h>
#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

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

    // The importer, and the scene it owns, end when this returns.
    void loadModel(const std::string& path)
    {
        // A missing file is left to the importer, which reports it in its own words.
        AssetFileState state = inspectAssetFile(path, maxModelFileBytes);
        if (state == AssetFileState::NotRegular || state == AssetFileState::TooLarge) {
            std::cout << "ERROR::ASSIMP:: " << path
                      << (state == AssetFileState::NotRegular ? " is not a regular file"
                                                              : " is larger than " + std::to_string(maxModelFileBytes) +
                                                                    " bytes")
                      << std::endl;
            return;
        }

        Assimp::Importer importer;
        importer.SetIOHandler(new CheckedIOSystem);  // the importer owns it
        const aiScene* scene = importer.ReadFile(path, importFlags);
        if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0 || scene->mRootNode == nullptr) {
            std::cout << "ERROR::ASSIMP:: " << importer.GetErrorString() << std::endl;
            return;
        }
        processNode(scene->mRootNode, scene);

        // The importer accepts files that hold nothing it can draw (only comments, only vertices,
        // text it does not know); the model would vanish without a word.
        bool drawsTriangles =
            std::any_of(meshes.begin(), meshes.end(), [](const Mesh& mesh) { return mesh.indices.size() >= 3; });
        if (!drawsTriangles)
            std::cout << "WARNING::ASSIMP:: MODEL WITHOUT TRIANGLES -> NOTHING TO DRAW: " << path << std::endl;
    }

    // Every file that the importer opens, the model and any it names (such as a material library),
    // passes the asset checks on what was really opened: no open waits on a FIFO, no device is read.
    class CheckedIOSystem : public Assimp::DefaultIOSystem {
    public:
        // The library's own test opens the file, which waits forever on a FIFO; a look suffices.
        bool Exists(const char* file) const override
        {
            std::error_code error;
            return std::filesystem::exists(file, error);
        }

        Assimp::IOStream* Open(const char* file, const char* mode) override
        {
            std::string access(mode != nullptr ? mode : "rb");
            if (access.find_first_of("wa+") != std::string::npos)
                return nullptr;  // an import only reads
            AssetFileState state = AssetFileState::Usable;
            std::FILE* opened = openAssetFile(file, maxModelFileBytes, state);
            return opened != nullptr ? new Stream(opened, file) : nullptr;
        }

    private:
        // The library's own file stream, over a file opened here; it closes the file when deleted.
        class Stream : public Assimp::DefaultIOStream {
        public:
            Stream(std::FILE* file, const std::string& name) : Assimp::DefaultIOStream(file, name) {}
        };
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
