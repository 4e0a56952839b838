#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Object3D.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "foundation/NameIndex.h"
#include "scene/MeshMatrices3DS.h"
#include "scene/Node3DS.h"
#include "scene/ObjectList.h"
#include "scene/Scene3DS.h"

class Camera;
class Light;
class Material;
class Mesh;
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
    Scene3DS::NodeIndex& nodesByName;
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
    // Every mesh the load made, in the order made: moved by its pivots and given its normals and bounds once the
    // whole file is read (FinishMeshes3DS).
    std::vector<Mesh*> meshesToFinish;
    // The pivots read for each mesh, in file order, still to be taken off its vertices.
    std::unordered_map<Mesh*, std::vector<Vector3>> pivots;
    int endFrame = 0;

    // The latest material of each name: the first from the head of the material list. A material's name is
    // final once it is listed, and no material is deleted while the file is read.
    struct NameOfMaterial {
        std::string_view operator()(const Material* material) const;
    };
    NameIndex<Material*, NameOfMaterial> materialsByName;

    // Adds the node at the head of the node list; a named node becomes the first of its name.
    void AddNode(Node3DS* node, bool named)
    {
        scene.nodes_.AddHead(node);
        if (named) scene.nodesByName_.Set(node);
    }
    Node3DS* NewNode()
    {
        scene.ownedNodes_.push_back(std::make_unique<Node3DS>());
        return scene.ownedNodes_.back().get();
    }
    Object3D* NewMarker(const std::string& objectName)
    {
        auto* object = new Object3D;
        object->type = Object3D::kMarker;
        object->name = objectName.c_str();
        scene.otherObjects_.push_back(object);
        return object;
    }
};
