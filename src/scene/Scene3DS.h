#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Matrix.h"
#include "engine/Vector3.h"
#include "foundation/NameIndex.h"
#include "scene/Node3DS.h"
#include "scene/ObjectList.h"
#include "scene/Scene.h"

class ByteReader;
class Material;
class Object3D;
class Texture;
class TextureManager;
class TextureSource3DS;

// A 3D Studio scene (".3ds") read into engine objects: a World, one Mesh per triangle mesh, materials with their
// textures, cameras, lights, and the keyframer's nodes with their key tracks, applied at time 0. The file is read
// whole through the archive stream (so from disk or a ".dat" archive) and converted to the engine's axes as it is
// read. A damaged file fails the load with error 2 and leaves nothing the load made.
//
// The scene owns its nodes (with their tracks and keys) and a texture manager it made itself; the World, the
// objects, the materials and the textures outlive it (see Scene::DeleteAll).
class Scene3DS : public Scene {
public:
    // Loads path; textureDir is put in front of every map name. With no manager the load makes one; with no
    // source the maps are loaded from files.
    Scene3DS(const char* path, const char* textureDir, TextureManager* textures,
             TextureSource3DS* source = nullptr);
    Scene3DS(const char* path, const char* textureDir);
    ~Scene3DS() override;

    // The object of the first node (from the head) with that node name, or null.
    Object3D* FindObjectByName(const char* name) const;
    // The object of the first node (from the head) with that node id, or null.
    Object3D* FindObjectById(std::uint16_t id) const;
    // The object of the first target node (from the head) whose object name begins with name, or null.
    Object3D* FindTarget(const char* name) const;

    // Evaluates every node's tracks at time and places the objects (location, then rotation, then roll, then a
    // camera's field of view). Nodes without an object are left out.
    void ApplyKeys(float time);

    const ObjectList<Node3DS>& Nodes() const { return nodes_; }

    // The material every face without a material assignment points to: one per process, in no scene's list.
    static Material& DefaultMaterial();
    // Gives the default material its default values again (tests).
    static void ResetDefaultMaterial();

private:
    friend struct LoadContext3DS;

    void Load(const char* path, const char* textureDir, TextureManager* textures, TextureSource3DS& source);
    // After a damaged file: deletes what the load made and empties the scene.
    void Discard(const std::vector<Texture*>& texturesBefore);
    void BuildIndexes();
    void AttachNodes();
    Object3D* ParentOf(const Node3DS& node) const;
    void ObjectsDeleted() override;

    ObjectList<Node3DS> nodes_;
    // What the load in progress made, taken back when the file turns out damaged.
    std::vector<Object3D*> madeObjects_;
    std::vector<Material*> madeMaterials_;
    std::vector<std::unique_ptr<Node3DS>> ownedNodes_;
    // Lookups that keep "first from the head" of the node list. A node's name is final before it is listed.
    struct NameOfNode {
        std::string_view operator()(const Node3DS* node) const { return node->name.c_str(); }
    };
    using NodeIndex = NameIndex<Node3DS*, NameOfNode>;
    NodeIndex nodesByName_;
    std::unordered_map<std::uint16_t, Node3DS*> nodesById_;
    struct TargetEntry {
        std::string name;
        int order;  // position in the node list, 0 at the head
        Object3D* object;
    };
    std::vector<TargetEntry> targets_;   // sorted by name
    std::vector<std::vector<int>> targetMin_;  // sparse table of the smallest order over ranges of targets_
};

// (x, y, z) of the file becomes (-x, z, -y).
void ConvertAxes(Vector3& v);
// The same change of axes for the 3x3 part of a matrix.
void ConvertMatrixAxes(Matrix& m);
// The zoom of a view angle in degrees: 1 / tan(angle / 2).
float FovFromDegrees(float angle);
