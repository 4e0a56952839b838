/*
 * Looks up scene objects by name and tears a scene down. A lookup walks its list from the head
 * with strcmp, so the first match wins, and a null name finds nothing. DeleteAll detaches
 * everything first, then deletes the objects, the materials and the textures, then resets the
 * index cursors.
 */
#include "scene/Scene.h"

#include <cstring>

#include "engine/Camera.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Object3D.h"
#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "engine/World.h"

namespace {

template <typename T>
T* FindByName(const ObjectList<T>& list, const char* name)
{
    if (!name) return nullptr;
    for (auto* node = list.Head(); node; node = list.Next(node))
        if (std::strcmp(list.Item(node)->name.c_str(), name) == 0) return list.Item(node);
    return nullptr;
}

template <typename T>
void DetachAll(const ObjectList<T>& list)
{
    for (auto* node = list.Head(); node; node = list.Next(node)) list.Item(node)->Detach();
}

template <typename T>
void DeleteItems(ObjectList<T>& list)
{
    // Remove unlinks the head node, so each pass takes the new head. The item is deleted only
    // after it has left the list.
    while (auto* node = list.Head()) {
        T* item = list.Item(node);
        list.Remove(item);
        delete item;
    }
}

}  // namespace

Camera* Scene::FindCamera(const char* name) const
{
    return FindByName(cameras_, name);
}

Mesh* Scene::FindMesh(const char* name) const
{
    return FindByName(meshes_, name);
}

Light* Scene::FindLight(const char* name) const
{
    return FindByName(lights_, name);
}

void Scene::DeleteAll()
{
    // Detaching every object first means no delete below meets a parent or child that is already gone.
    DetachAll(cameras_);
    DetachAll(meshes_);
    DetachAll(lights_);
    for (Object3D* object : otherObjects_) object->Detach();
    if (world_) world_->Detach();

    DeleteItems(cameras_);
    DeleteItems(meshes_);
    DeleteItems(lights_);
    for (Object3D* object : otherObjects_) delete object;
    otherObjects_.clear();
    delete world_;
    world_ = nullptr;
    // Materials go only after the meshes, whose polygons hold pointers to them.
    DeleteItems(materials_);
    if (textures_) {
        for (Texture* texture : textures_->TakeList()) delete texture;
    }
    // The cursors point at list nodes that were just freed. Resetting them stops At from stepping
    // on from a dead node.
    ForgetCursors();
    ObjectsDeleted();
}
