/*
 * Loads a .3ds file into engine objects. Load reads the whole file, checks its single main chunk
 * header and hands the chunk body to ReadChunks3DS through a LoadContext3DS, which records what it
 * makes in madeObjects_ and madeMaterials_. On success, meshes and opacity maps are finished and
 * those lists are emptied. BuildTree then hangs the objects in the World and ApplyKeys places them
 * at time 0. On failure, Discard deletes everything the load made, including textures the manager
 * gained since a snapshot taken before reading.
 */
#include "scene/Scene3DS.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/Object3D.h"
#include "engine/Quaternion.h"
#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "engine/World.h"
#include "foundation/ByteReader.h"
#include "image/archive/WholeFile.h"
#include "scene/Chunks3DS.h"
#include "scene/ObjectChunks3DS.h"
#include "scene/Keys3DS.h"
#include "scene/LoadContext3DS.h"
#include "scene/MaterialChunks3DS.h"
#include "scene/TextureSource3DS.h"

namespace {

// A new[] copy of text with its terminating NUL; text must not be null.
char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

void ConvertAxes(Vector3& v)
{
    // Example: the file's (1, 2, 3) becomes (-1, 3, -2).
    v = Vector3(-v.x, v.z, -v.y);
}

void ConvertMatrixAxes(Matrix& m)
{
    // Row 1 takes the file's row 2 converted as ConvertAxes does; rows 0 and 2 take the file's
    // rows 0 and 1 converted and then negated.
    const Vector3 r0 = m[0];
    const Vector3 r1 = m[1];
    const Vector3 r2 = m[2];
    m[0] = Vector3(r0.x, -r0.z, r0.y);
    m[1] = Vector3(-r2.x, r2.z, -r2.y);
    m[2] = Vector3(r1.x, -r1.z, r1.y);
}

float FovFromDegrees(float angle)
{
    // The half angle in radians feeds tan; for example 90 degrees gives 1 / tan(45°) = 1, and 60
    // degrees gives about 1.732.
    return 1.0f / std::tan(angle * 3.1415927f / 180.0f / 2.0f);
}

Scene3DS::Scene3DS(const char* path, const char* textureDir, TextureManager* textures, TextureSource3DS* source)
{
    // With no source given, maps are read from files through the shared Files source.
    Load(path, textureDir, textures, source ? *source : TextureSource3DS::Files());
}

Scene3DS::Scene3DS(const char* path, const char* textureDir) : Scene3DS(path, textureDir, nullptr, nullptr) {}

Scene3DS::~Scene3DS()
{
    nodes_.Clear();
}

Material& Scene3DS::DefaultMaterial()
{
    // Built on first use and shared by every scene in the process.
    static Material material;
    return material;
}

void Scene3DS::ResetDefaultMaterial()
{
    DefaultMaterial() = Material();
}

void Scene3DS::Load(const char* path, const char* textureDir, TextureManager* textures, TextureSource3DS& source)
{
    // With no manager given, the scene makes and owns one, and textures_ always points at the
    // manager in use.
    if (!textures) {
        ownTextures_ = std::make_unique<TextureManager>();
        textures = ownTextures_.get();
    }
    textures_ = textures;

    std::vector<uint8_t> file;
    // A missing path or unreadable file returns before any World is made, leaving path_ unset and
    // the error kNotOpened.
    if (!path || !ReadWholeFile(path, file)) {
        error_ = kNotOpened;
        return;
    }
    path_.reset(CopyText(path));
    textureDir_.reset(CopyText(textureDir ? textureDir : ""));
    error_ = kLoaded;

    // Snapshot of the manager's textures, so that Discard deletes only those this load added.
    const std::vector<Texture*> before = textures_->ToArray();
    world_ = new World;
    LoadContext3DS context(*this, source);
    context.textureDir = textureDir_.get();

    // The file is one main chunk; bytes after it are ignored.
    ByteReader reader(file.data(), file.size());
    const uint16_t id = reader.U16LE();
    const uint32_t length = reader.U32LE();
    // The header is 6 bytes (a 2-byte id and a 4-byte length), and the length counts the header. A
    // length of 6 means an empty body. Checking length >= 6 first keeps the unsigned subtraction
    // from wrapping.
    bool ok = !reader.Failed() && id == Chunk3DS::kMain && length >= 6 && length - 6 <= reader.Remaining();
    if (ok) {
        ByteReader body = reader.Sub(length - 6);
        context.depth = 0;
        ok = ReadChunks3DS(context, body);
    }
    if (!ok) {
        Discard(before);
        return;
    }
    FinishMeshes3DS(context);
    FinishOpacityMaps3DS(context);
    // These lists exist only to take back a failed load; after success the scene no longer deletes
    // what they named.
    madeObjects_.clear();
    madeMaterials_.clear();

    endFrame_ = context.endFrame;
    BuildTree();
    // Places every object at frame 0 before the caller sees the scene.
    ApplyKeys(0.0f);
    world_->name = "Autodesk3DS";
}

void Scene3DS::Discard(const std::vector<Texture*>& before)
{
    // Every object is detached before any is deleted, so no deletion meets a link to an object
    // already freed.
    for (Object3D* object : madeObjects_) object->Detach();
    for (Object3D* object : otherObjects_) object->Detach();
    for (Object3D* object : madeObjects_) delete object;
    for (Object3D* object : otherObjects_) delete object;
    delete world_;
    world_ = nullptr;
    for (Material* material : madeMaterials_) delete material;
    madeObjects_.clear();
    otherObjects_.clear();
    madeMaterials_.clear();
    cameras_.Clear();
    meshes_.Clear();
    lights_.Clear();
    materials_.Clear();
    nodes_.Clear();
    nodesByName_.clear();
    ownedNodes_.clear();

    // Any texture not in the snapshot was added during this load and is removed and deleted.
    const std::unordered_set<Texture*> kept(before.begin(), before.end());
    for (Texture* texture : textures_->ToArray()) {
        if (kept.count(texture)) continue;
        textures_->RemoveIfHeld(texture);
        delete texture;
    }
    ForgetCursors();
    path_.reset();
    textureDir_.reset();
    error_ = kDamaged;
}

Object3D* Scene3DS::FindObjectByName(const char* name) const
{
    if (!name) return nullptr;
    const auto found = nodesByName_.find(std::string_view(name));
    // May return null: a dummy or target node has no object until one of its uses makes a marker.
    return found == nodesByName_.end() ? nullptr : found->second->object;
}

Object3D* Scene3DS::FindObjectById(uint16_t id) const
{
    const Node3DS* node = lookups_.NodeOf(id);
    return node ? node->object : nullptr;
}

Object3D* Scene3DS::FindTarget(const char* name) const
{
    const Node3DS* node = name ? lookups_.TargetOf(name) : nullptr;
    return node ? node->object : nullptr;
}

Object3D* Scene3DS::MarkerOf(Node3DS& node)
{
    // The marker is owned through otherObjects_, and a node with an object keeps it.
    if (!node.object) {
        auto* marker = new Object3D;
        marker->type = Object3D::kMarker;
        marker->name = node.name;
        otherObjects_.push_back(marker);
        node.object = marker;
    }
    return node.object;
}

// Markers are made first: for a key track, for a camera's look (the first target from the head whose name begins
// with the camera's), and then for each dummy or target that an object hangs below, at any depth. Then every
// object is attached, from the head of the node list: each becomes its parent's first child, so children run in
// the order their nodes were listed, and an object's World is set once, when it or an ancestor joins the World's
// tree.
void Scene3DS::BuildTree()
{
    lookups_.Index(nodes_);
    for (auto* entry = nodes_.Head(); entry; entry = nodes_.Next(entry)) {
        Node3DS& node = *nodes_.Item(entry);
        if (node.kind == Node3DS::kCamera && node.object) {
            Node3DS* target = lookups_.TargetOf(node.name.c_str());
            node.object->SetTarget(target ? MarkerOf(*target) : nullptr);
        } else if (node.IsMarker() && node.HasTrack()) {
            MarkerOf(node);
        }
    }
    for (auto* entry = nodes_.Head(); entry; entry = nodes_.Next(entry)) {
        if (!nodes_.Item(entry)->object) continue;
        // The walk climbs ancestors until one already has an object. Because MarkerOf gives each
        // one an object, later walks up the same chain stop early.
        for (Node3DS* parent = lookups_.ParentOf(*nodes_.Item(entry)); parent && !parent->object;
             parent = lookups_.ParentOf(*parent))
            MarkerOf(*parent);
    }
    for (auto* entry = nodes_.Head(); entry; entry = nodes_.Next(entry)) {
        const Node3DS& node = *nodes_.Item(entry);
        if (!node.object) continue;
        const Node3DS* parent = lookups_.ParentOf(node);
        // A node with no parent node hangs directly under the World.
        node.object->AttachTo(parent ? parent->object : world_);
    }
}

void Scene3DS::ApplyKeys(float time)
{
    for (auto* entry = nodes_.Head(); entry; entry = nodes_.Next(entry)) {
        Node3DS* node = nodes_.Item(entry);
        Object3D* object = node->object;
        if (!object) continue;
        // When Evaluate returns false, the object keeps the value it already had.
        if (node->locationTrack && node->locationTrack->Evaluate(time))
            object->position = static_cast<LocationKey*>(node->locationTrack->Interpolator())->value;
        if (node->rotationTrack && node->rotationTrack->Evaluate(time))
            object->local = static_cast<RotationKey*>(node->rotationTrack->Interpolator())->value.ToMatrix();
        // Roll is applied after rotation because the rotation key replaces local outright, and the
        // roll then turns that result.
        if (node->rollTrack && node->rollTrack->Evaluate(time)) {
            Matrix roll;
            roll.RotateEuler(0.0f, 0.0f, static_cast<ScalarKey*>(node->rollTrack->Interpolator())->value);
            object->local.Rotate(roll);
        }
        // The cast to Camera is made only for camera nodes.
        if (node->fovTrack && node->kind == Node3DS::kCamera && node->fovTrack->Evaluate(time))
            static_cast<Camera*>(object)->SetZoom(
                FovFromDegrees(static_cast<ScalarKey*>(node->fovTrack->Interpolator())->value));
    }
}

void Scene3DS::ObjectsDeleted()
{
    // Clears every node's object pointer once the objects are deleted elsewhere, so that lookups
    // return null instead of freed objects.
    for (Node3DS& node : ownedNodes_) node.object = nullptr;
}
