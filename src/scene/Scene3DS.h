#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Matrix.h"
#include "engine/Vector3.h"
#include "scene/Node3DS.h"
#include "scene/NodeLookups3DS.h"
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
// The objects hang in the World's tree by the keyframer's parent ids. A dummy or target node gets its object (a
// marker) only when something uses it: a key track places it, a camera looks at it or an object hangs below it.
// Each mesh, camera and light chunk of an "Object" chunk makes its object and lists it; the node keeps the last
// one made, and only a node's object joins the tree.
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

    // The object of the first node (from the head) with that node name, or null (also when that node's marker
    // was not made).
    Object3D* FindObjectByName(const char* name) const;
    // The object of the first node (from the head) with that node id, or null, as above.
    Object3D* FindObjectById(std::uint16_t id) const;
    // The object of the first target node (from the head) whose name begins with name, or null, as above.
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
    // Makes the markers that are used and hangs every object in the World's tree.
    void BuildTree();
    // The node's object, a new marker when it has none.
    Object3D* MarkerOf(Node3DS& node);
    void ObjectsDeleted() override;

    ObjectList<Node3DS> nodes_;
    // Every node of the list.
    std::deque<Node3DS> ownedNodes_;
    // What the load in progress made, taken back when the file turns out damaged.
    std::vector<Object3D*> madeObjects_;
    std::vector<Material*> madeMaterials_;
    // The first node from the head of each name, by the name the node was listed under.
    std::map<std::string, Node3DS*, std::less<>> nodesByName_;
    NodeLookups3DS lookups_;
};

// (x, y, z) of the file becomes (-x, z, -y).
void ConvertAxes(Vector3& v);
// The same change of axes for the 3x3 part of a matrix.
void ConvertMatrixAxes(Matrix& m);
// The zoom of a view angle in degrees: 1 / tan(angle / 2).
float FovFromDegrees(float angle);
