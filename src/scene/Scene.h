#pragma once

#include <memory>
#include <vector>

#include "scene/ObjectList.h"

class Camera;
class Light;
class Material;
class Mesh;
class Object3D;
class TextureManager;
class World;

// What a scene loader fills: the root World, lists of the cameras, meshes, lights and materials it created, the
// texture manager that holds their textures, the source path, the texture folder and the last frame of the
// animation. The lists only point at the objects: the objects, the World, the materials and the textures outlive
// the scene unless DeleteAll is called.
class Scene {
public:
    static constexpr int kLoaded = 0;
    static constexpr int kNotOpened = 1;
    static constexpr int kDamaged = 2;

    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    virtual ~Scene() = default;

    // 0 after a successful load, 1 when the file could not be opened, 2 when it is damaged (then nothing the
    // load made is left: no World, empty lists).
    int Error() const { return error_; }
    World* GetWorld() const { return world_; }
    // Null until a load succeeds.
    const char* GetPath() const { return path_.get(); }
    const char* GetTextureDir() const { return textureDir_.get(); }
    TextureManager* GetTextureManager() const { return textures_; }
    int GetEndFrame() const { return endFrame_; }

    int GetCameraCount() const { return cameras_.Count(); }
    int GetMeshCount() const { return meshes_.Count(); }
    int GetLightCount() const { return lights_.Count(); }
    int GetMaterialCount() const { return materials_.Count(); }
    // The item index steps from the head (index 0 is the last of its kind in the file); null outside the list.
    Camera* GetCamera(int index) const { return At(cameras_, index, cursors_[0]); }
    Mesh* GetMesh(int index) const { return At(meshes_, index, cursors_[1]); }
    Light* GetLight(int index) const { return At(lights_, index, cursors_[2]); }
    Material* GetMaterial(int index) const { return At(materials_, index, cursors_[3]); }
    // The first item from the head whose name equals name (case-sensitive); null when none.
    Camera* FindCamera(const char* name) const;
    Mesh* FindMesh(const char* name) const;
    Light* FindLight(const char* name) const;

    const ObjectList<Camera>& Cameras() const { return cameras_; }
    const ObjectList<Mesh>& Meshes() const { return meshes_; }
    const ObjectList<Light>& Lights() const { return lights_; }
    const ObjectList<Material>& Materials() const { return materials_; }

    // Deletes everything the scene points at: every object is detached from its tree first, then the cameras,
    // meshes, lights, the other objects the loader made (targets, dummies) and the World are deleted, then the
    // materials, then every texture of the texture manager, which ends empty.
    void DeleteAll();

protected:
    // The last node an index lookup reached, so that walking a list by rising indexes stays linear.
    struct Cursor {
        int index = -1;
        const void* node = nullptr;
    };

    template <typename T>
    static T* At(const ObjectList<T>& list, int index, Cursor& cursor)
    {
        if (index < 0 || index >= list.Count()) return nullptr;
        using Node = typename ObjectList<T>::Node;
        int at = 0;
        auto* node = list.Head();
        if (cursor.node && cursor.index <= index) {
            at = cursor.index;
            node = static_cast<Node*>(const_cast<void*>(cursor.node));
        }
        for (; at < index; ++at) node = list.Next(node);
        cursor = {index, node};
        return list.Item(node);
    }
    void ForgetCursors()
    {
        for (Cursor& cursor : cursors_) cursor = Cursor{};
    }

    // Called by DeleteAll once the objects are gone, so a derived scene can forget its pointers to them.
    virtual void ObjectsDeleted() {}

    int error_ = kLoaded;
    std::unique_ptr<char[]> path_;
    std::unique_ptr<char[]> textureDir_;
    World* world_ = nullptr;
    ObjectList<Camera> cameras_;
    ObjectList<Mesh> meshes_;
    ObjectList<Light> lights_;
    ObjectList<Material> materials_;
    // Objects in none of the lists but made by the load (targets, dummies); deleted by DeleteAll.
    std::vector<Object3D*> otherObjects_;
    TextureManager* textures_ = nullptr;
    // The manager when the load made it itself.
    std::unique_ptr<TextureManager> ownTextures_;
    int endFrame_ = 0;
    mutable Cursor cursors_[4];
};
