#pragma once

#include <cstdint>
#include <vector>

#include "engine/Fog.h"
#include "engine/Object3D.h"

class Camera;
class RenderDevice;

// The root of a scene tree (type 1, named "scene"; its World is itself). It holds the scene-wide settings a
// renderer needs and runs the passes of a frame: UpdateTransforms (world matrices), Prepare (what one camera
// sees, the lights that reach it, the volumes) and Render (device set-up, then each collected object draws
// itself). It points to the objects of its tree and of its lists without owning any of them.
class World : public Object3D {
public:
    World();

    // Draws nothing: 1.
    int Draw(RenderDevice* device, Camera* camera) override;

    // Computes every world matrix from the root down, turning objects with a target toward it, and then once
    // more so that every world matrix reflects the new orientations. Returns 1.
    int UpdateTransforms();
    // Collects the drawables in view of camera, the lights that can reach them and the volumes. 1; 0 without a
    // camera (nothing changes).
    int Prepare(Camera* camera);
    // Sets up device for camera and has every collected drawable draw itself. 0 without a device or camera, or
    // for a camera of another World.
    int Render(RenderDevice* device, Camera* camera);

    // The collection walk from first over its following siblings and their subtrees.
    void CollectVisible(Object3D* first);
    // The sphere test of object against the current camera: 1 in view, 0 not.
    int InView(const Object3D* object) const;

    // The render lists of the current frame, valid from Prepare to the end of Render. The draw list runs in
    // reverse order of the walk; the light list in walk order.
    const std::vector<Object3D*>& DrawList() const { return drawList_; }
    const std::vector<Object3D*>& LightList() const { return lightList_; }
    const std::vector<Object3D*>& VolumeList() const { return volumeList_; }
    Camera* CurrentCamera() const { return currentCamera_; }
    float LargestRadius() const { return largestRadius_; }

    Fog fog;
    Vector3 ambient{0.1f, 0.1f, 0.1f};
    std::uint32_t overlayMask = 65535u;
    // Meshes drawn in the current frame: reset by Render, counted by Mesh::Draw.
    std::int32_t drawnCount = 0;

private:
    void TransformPass(Object3D* first);

    std::vector<Object3D*> drawList_;
    std::vector<Object3D*> lightList_;
    std::vector<Object3D*> volumeList_;
    Camera* currentCamera_ = nullptr;
    float largestRadius_ = 0.0f;
};
