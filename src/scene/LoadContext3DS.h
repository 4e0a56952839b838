#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "scene/MeshMatrices3DS.h"
#include "scene/Node3DS.h"
#include "scene/ObjectList.h"
#include "scene/Scene3DS.h"

class Camera;
class Light;
class Material;
class Mesh;
class Object3D;
class Texture;
class TextureManager;
class TextureSource3DS;
class World;

// The state of one load: what is open (the object, material, mesh, face list and track being read), the values
// the sub-chunks fill in, and everything the load made, so that a damaged file can take it all back.
struct LoadContext3DS {
    struct Face {
        uint16_t a, b, c, flags;
    };
    struct MeshBuild {
        std::vector<Vector3> vertices;
        std::vector<Face> faces;
        std::vector<Vector2> mapping;
        std::vector<Material*> faceMaterials;
        MeshMatrices3DS matrices;
        bool facesOpen = false;
    };

    LoadContext3DS(Scene3DS& loading, TextureSource3DS& textureSource)
        : scene(loading),
          source(textureSource),
          world(*loading.world_),
          textures(*loading.textures_),
          cameras(loading.cameras_),
          meshes(loading.meshes_),
          lights(loading.lights_),
          materials(loading.materials_),
          madeObjects(loading.madeObjects_),
          madeMaterials(loading.madeMaterials_),
          nodesByName(loading.nodesByName_)
    {
        unlisted.kind = Node3DS::kNamedObject;
    }

    Scene3DS& scene;
    TextureSource3DS& source;
    World& world;
    TextureManager& textures;
    ObjectList<Camera>& cameras;
    ObjectList<Mesh>& meshes;
    ObjectList<Light>& lights;
    ObjectList<Material>& materials;
    // Cameras, lights and meshes made so far (in the lists or not yet), and materials likewise.
    std::vector<Object3D*>& madeObjects;
    std::vector<Material*>& madeMaterials;
    std::map<std::string, Node3DS*, std::less<>>& nodesByName;
    std::string textureDir;
    int depth = 0;

    Node3DS* objectNode = nullptr;  // the node of the open "Object" chunk
    Node3DS* trackNode = nullptr;   // the node named by the open track's node header
    Material* material = nullptr;   // the open material
    bool alpha = false;
    bool additive = false;
    MeshBuild* mesh = nullptr;      // the open triangle mesh
    std::optional<std::string> mapName;  // the open map's file name, once read
    std::string mapPath;                 // the path of the map just read (folder + file name)

    Vector3 colour{0.0f, 0.0f, 0.0f};
    float nearValue = 0.0f;
    float farValue = 0.0f;
    float multiplier = 0.0f;
    uint16_t nodeId = 0;
    uint16_t parentId = Node3DS::kNoParent;
    bool targetTrack = false;
    // The node of a node header that names no listed node: the tracks read for it are never evaluated, so every
    // such header reads into this one.
    Node3DS unlisted;
    // The pivots read for each mesh, in file order, still to be taken off its vertices once the whole file is read
    // (FinishMeshes3DS).
    std::unordered_map<Mesh*, std::vector<Vector3>> pivots;
    int endFrame = 0;

    // The latest material of each name: the first from the head of the material list.
    std::map<std::string, Material*, std::less<>> materialsByName;

    // The last opacity map read for each texture that takes one: the texture's alpha bytes come from its image
    // alone, read once the whole file is (FinishOpacityMaps3DS).
    struct OpacityMap {
        std::string path;
        std::uint32_t flags = 0;
        std::size_t order = 0;  // maps taken before it
    };
    std::unordered_map<Texture*, OpacityMap> lastOpacityMaps;
    std::size_t opacityMapsTaken = 0;

    // Adds the node at the head of the node list; a named node becomes the first of its name.
    void AddNode(Node3DS* node, bool named)
    {
        scene.nodes_.AddHead(node);
        if (named) nodesByName.insert_or_assign(node->name.c_str(), node);
    }
    Node3DS* NewNode() { return &scene.ownedNodes_.emplace_back(); }
};
