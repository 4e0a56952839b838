#include "scene/Scene3DS.h"

#include <algorithm>
#include <bit>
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
#include "scene/TextureSource3DS.h"

namespace {

// A parent chain longer than this hangs the node under the World instead.
constexpr int kMaxChain = 256;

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
    v = Vector3(-v.x, v.z, -v.y);
}

void ConvertMatrixAxes(Matrix& m)
{
    const Vector3 r0 = m[0];
    const Vector3 r1 = m[1];
    const Vector3 r2 = m[2];
    m[0] = Vector3(r0.x, -r0.z, r0.y);
    m[1] = Vector3(-r2.x, r2.z, -r2.y);
    m[2] = Vector3(r1.x, -r1.z, r1.y);
}

float FovFromDegrees(float angle)
{
    return 1.0f / std::tan(angle * 3.1415927f / 180.0f / 2.0f);
}

Scene3DS::Scene3DS(const char* path, const char* textureDir, TextureManager* textures, TextureSource3DS* source)
{
    Load(path, textureDir, textures, source ? *source : TextureSource3DS::Files());
}

Scene3DS::Scene3DS(const char* path, const char* textureDir) : Scene3DS(path, textureDir, nullptr, nullptr) {}

Scene3DS::~Scene3DS()
{
    nodes_.Clear();
}

Material& Scene3DS::DefaultMaterial()
{
    static Material material;
    return material;
}

void Scene3DS::ResetDefaultMaterial()
{
    DefaultMaterial() = Material();
}

void Scene3DS::Load(const char* path, const char* textureDir, TextureManager* textures, TextureSource3DS& source)
{
    if (!textures) {
        ownTextures_ = std::make_unique<TextureManager>();
        textures = ownTextures_.get();
    }
    textures_ = textures;

    std::vector<uint8_t> file;
    if (!path || !ReadWholeFile(path, file)) {
        error_ = kNotOpened;
        return;
    }
    path_.reset(CopyText(path));
    textureDir_.reset(CopyText(textureDir ? textureDir : ""));
    error_ = kLoaded;

    const std::vector<Texture*> before = textures_->ToArray();
    world_ = new World;
    LoadContext3DS context(*this, source);
    context.textureDir = textureDir_.get();

    // The file is one main chunk; bytes after it are ignored.
    ByteReader reader(file.data(), file.size());
    const uint16_t id = reader.U16LE();
    const uint32_t length = reader.U32LE();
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
    madeObjects_.clear();
    madeMaterials_.clear();

    endFrame_ = context.endFrame;
    BuildIndexes();
    AttachNodes();
    ApplyKeys(0.0f);
    world_->name = "Autodesk3DS";
}

void Scene3DS::Discard(const std::vector<Texture*>& before)
{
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
    nodesByName_.Clear();
    ownedNodes_.clear();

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

void Scene3DS::BuildIndexes()
{
    nodesById_.clear();
    targets_.clear();
    int order = 0;
    for (auto* entry = nodes_.Head(); entry; entry = nodes_.Next(entry), ++order) {
        Node3DS* node = nodes_.Item(entry);
        nodesById_.try_emplace(node->nodeId, node);
        if (node->kind == Node3DS::kTarget && node->object)
            targets_.push_back({node->object->name.c_str(), order, node->object});
    }
    std::sort(targets_.begin(), targets_.end(),
              [](const TargetEntry& a, const TargetEntry& b) { return a.name < b.name; });
    // targetMin_[k][i]: the entry of smallest order among targets_[i .. i + 2^k).
    targetMin_.clear();
    if (targets_.empty()) return;
    targetMin_.emplace_back(targets_.size());
    for (size_t i = 0; i < targets_.size(); ++i) targetMin_[0][i] = static_cast<int>(i);
    for (size_t span = 1; span * 2 <= targets_.size(); span *= 2) {
        const std::vector<int>& previous = targetMin_.back();
        std::vector<int> next(targets_.size() - span * 2 + 1);
        for (size_t i = 0; i < next.size(); ++i) {
            const int a = previous[i];
            const int b = previous[i + span];
            next[i] = targets_[static_cast<size_t>(a)].order < targets_[static_cast<size_t>(b)].order ? a : b;
        }
        targetMin_.push_back(std::move(next));
    }
}

Object3D* Scene3DS::FindObjectByName(const char* name) const
{
    if (!name) return nullptr;
    Node3DS* const* found = nodesByName_.Find(name);
    return found ? (*found)->object : nullptr;
}

Object3D* Scene3DS::FindObjectById(uint16_t id) const
{
    const auto found = nodesById_.find(id);
    return found == nodesById_.end() ? nullptr : found->second->object;
}

Object3D* Scene3DS::FindTarget(const char* name) const
{
    if (!name || targets_.empty()) return nullptr;
    const std::string_view prefix(name);
    // The names that begin with prefix form one run of the sorted entries.
    const auto first = std::lower_bound(targets_.begin(), targets_.end(), prefix,
                                        [](const TargetEntry& e, std::string_view p) { return e.name < p; });
    const auto last = std::partition_point(first, targets_.end(), [&](const TargetEntry& e) {
        return std::string_view(e.name).substr(0, prefix.size()) == prefix;
    });
    if (first == last) return nullptr;
    const size_t from = static_cast<size_t>(first - targets_.begin());
    const size_t count = static_cast<size_t>(last - first);
    const int level = std::bit_width(count) - 1;
    const int a = targetMin_[static_cast<size_t>(level)][from];
    const int b = targetMin_[static_cast<size_t>(level)][from + count - (size_t{1} << level)];
    const TargetEntry& best = targets_[static_cast<size_t>(targets_[static_cast<size_t>(a)].order <
                                                                 targets_[static_cast<size_t>(b)].order
                                                             ? a
                                                             : b)];
    return best.object;
}

// The parent a node's object hangs under: the World for no parent, an unknown id, a parent node without object,
// and for a parent whose chain of ancestors (by the file's parent ids, the parent included) leads back to the node
// or holds more than kMaxChain nodes. Judged on the ids alone, so the order of attaching does not matter and no
// object can end up below itself.
Object3D* Scene3DS::ParentOf(const Node3DS& node) const
{
    if (node.parentId == Node3DS::kNoParent) return world_;
    const auto found = nodesById_.find(node.parentId);
    if (found == nodesById_.end() || !found->second->object) return world_;
    const Node3DS* ancestor = found->second;
    for (int steps = 0; ancestor; ++steps) {
        if (ancestor->object == node.object || steps >= kMaxChain) return world_;
        if (ancestor->parentId == Node3DS::kNoParent) break;
        const auto up = nodesById_.find(ancestor->parentId);
        if (up == nodesById_.end() || !up->second->object) break;
        ancestor = up->second;
    }
    return found->second->object;
}

void Scene3DS::AttachNodes()
{
    for (auto* entry = nodes_.Head(); entry; entry = nodes_.Next(entry)) {
        Node3DS* node = nodes_.Item(entry);
        if (!node->object) continue;
        if (node->kind == Node3DS::kCamera) node->object->SetTarget(FindTarget(node->name.c_str()));
        node->object->AttachTo(ParentOf(*node));
    }
}

void Scene3DS::ApplyKeys(float time)
{
    for (auto* entry = nodes_.Head(); entry; entry = nodes_.Next(entry)) {
        Node3DS* node = nodes_.Item(entry);
        Object3D* object = node->object;
        if (!object) continue;
        if (node->locationTrack && node->locationTrack->Evaluate(time))
            object->position = static_cast<LocationKey*>(node->locationTrack->Interpolator())->value;
        if (node->rotationTrack && node->rotationTrack->Evaluate(time))
            object->local = static_cast<RotationKey*>(node->rotationTrack->Interpolator())->value.ToMatrix();
        if (node->rollTrack && node->rollTrack->Evaluate(time)) {
            Matrix roll;
            roll.RotateEuler(0.0f, 0.0f, static_cast<ScalarKey*>(node->rollTrack->Interpolator())->value);
            object->local.Rotate(roll);
        }
        if (node->fovTrack && node->kind == Node3DS::kCamera && node->fovTrack->Evaluate(time))
            static_cast<Camera*>(object)->SetZoom(
                FovFromDegrees(static_cast<ScalarKey*>(node->fovTrack->Interpolator())->value));
    }
}

void Scene3DS::ObjectsDeleted()
{
    for (const std::unique_ptr<Node3DS>& node : ownedNodes_) node->object = nullptr;
    targets_.clear();
    targetMin_.clear();
}
