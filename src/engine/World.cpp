/*
 * Runs the passes of a frame over the scene tree rooted at this object. UpdateTransforms walks the
 * tree twice to compute world matrices and aim objects at their targets. Prepare records the
 * camera, empties the frame lists and has CollectVisible sort the walk's objects into draw, light
 * and volume lists, then drops the lights that are out of range. Render sets the device up from
 * the camera, fog and ambient, then calls Draw on each listed object. InView reads the camera and
 * Render reads the draw list that the last Prepare left.
 */
#include "engine/World.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/RenderDevice.h"

namespace {

// Straight-line distance between the two world positions, used to measure how far a light is from
// the camera.
float Distance(const Object3D& a, const Object3D& b)
{
    return (a.WorldPosition() - b.WorldPosition()).Length();
}

} // namespace

World::World()
{
    type = kWorld;
    name = "scene";
    SetOwnWorld(this);
}

int World::Draw(RenderDevice*, Camera*)
{
    return 1;
}

void World::TransformPass(Object3D* first)
{
    if (!first)
        return;
    const Object3D* root = first->Parent();
    for (Object3D* node = first; node; node = NextInWalk(node, root)) {
        node->ComputeWorldMatrix();
        if (node->Target())
            node->LookAt(node->Target());
    }
}

int World::UpdateTransforms()
{
    TransformPass(this);
    // By now every object has this frame's matrix, so the root is aimed at its target again; the
    // second pass then recomputes the children under the root's new orientation.
    if (Target())
        LookAt(Target());
    TransformPass(FirstChild());
    return 1;
}

int World::Prepare(Camera* camera)
{
    // Returns before anything is touched, so the camera and lists of the previous Prepare stay in
    // place.
    if (!camera)
        return 0;
    currentCamera_ = camera;
    // CollectVisible only raises this through max, so it must start at zero each frame.
    largestRadius_ = 0.0f;
    drawList_.clear();
    lightList_.clear();
    volumeList_.clear();
    CollectVisible(this);

    // Lights that cannot reach anything collected are dropped; the kept ones are put at the head of a new list
    // one by one, which turns the collected order around.
    const float reach = 2.0f * largestRadius_ + camera->bounds.radius;
    std::vector<Object3D*> kept;
    kept.reserve(lightList_.size());
    for (Object3D* light : lightList_) {
        const bool ranged = (light->bounds.flags & BoundingBox::kBit1) != 0;
        // Lights without the kBit1 flag are always kept. Example: largest radius 5 and camera
        // radius 10 give a reach of 20, so a flagged light of radius 3 is dropped at a distance of
        // 23 or more.
        if (ranged && Distance(*light, *camera) >= reach + light->bounds.radius)
            continue;
        kept.push_back(light);
    }
    std::reverse(kept.begin(), kept.end());
    lightList_ = std::move(kept);
    return 1;
}

void World::CollectVisible(Object3D* first)
{
    if (!first)
        return;
    // Gathered in walk order here and prepended to the member lists at the end, so the objects of
    // this call come before any already listed.
    std::vector<Object3D*> drawn;
    std::vector<Object3D*> lights;
    std::vector<Object3D*> volumes;
    auto collect = [&](Object3D* object) {
        // The largest bounding radius among collected objects, which Prepare uses to size the
        // reach of lights.
        largestRadius_ = std::max(largestRadius_, object->bounds.radius);
        drawn.push_back(object);
    };
    const Object3D* root = first->Parent();
    for (Object3D* node = first; node; node = NextInWalk(node, root, node->Descends())) {
        switch (node->type) {
        case kCamera:
        case kMesh:
        case kDrawable:
            // Cameras, meshes and drawables must be visible and pass the sphere test; markers need
            // only be visible.
            if (node->IsVisible() && InView(node))
                collect(node);
            break;
        // Lights and volumes are listed whatever their visibility; Prepare culls the lights
        // afterwards.
        case kLight:
            lights.push_back(node);
            break;
        case kMarker:
            if (node->IsVisible())
                collect(node);
            break;
        case kVolume:
            volumes.push_back(node);
            break;
        default:
            break;
        }
    }
    // Each object goes to the head of its list, so the lists run against the walk.
    drawList_.insert(drawList_.begin(), drawn.rbegin(), drawn.rend());
    lightList_.insert(lightList_.begin(), lights.rbegin(), lights.rend());
    volumeList_.insert(volumeList_.begin(), volumes.rbegin(), volumes.rend());
}

int World::InView(const Object3D* object) const
{
    const Camera* camera = currentCamera_;
    // Without a current camera, or for an object without the kBit1 flag, the object counts as in
    // view.
    if (!camera || (object->bounds.flags & BoundingBox::kBit1) == 0)
        return 1;
    const float radius = object->bounds.radius;
    const Vector3 d = object->WorldPosition() - camera->WorldPosition();
    // Out when the two bounding spheres do not touch: object radius 2, camera radius 50 and
    // distance 60 give 60 > 52, so 0.
    if (d.Length() > radius + camera->bounds.radius)
        return 0;
    // Signed length of d along row 2 of the camera matrix. Depth -3 with radius 2 is out; depth -1
    // is kept.
    const float depth = d.Dot(camera->worldMatrix[2]);
    if (-depth > radius)
        return 0;
    if (depth > camera->GetFar() + radius)
        return 0;
    return 1;
}

int World::Render(RenderDevice* device, Camera* camera)
{
    // Nothing is set on the device unless both pointers are given and the camera belongs to this
    // World.
    if (!device || !camera || camera->World() != this)
        return 0;
    device->SetFog(fog);
    device->SetAmbient(ambient);
    device->SetView(camera->worldMatrix);
    if (camera->GetProjection() == Camera::kParallel) {
        device->SetParallel(camera->GetExtent1(), camera->GetExtent3(), camera->GetExtent2(), camera->GetExtent4(),
                            camera->GetNear(), camera->GetFar());
    } else {
        device->SetPerspective(camera->GetZoom(), 1.0f, camera->GetNear(), camera->GetFar());
    }
    drawnCount = 0;
    // Draws the list left by the last Prepare, whichever camera that call was given.
    for (Object3D* object : drawList_)
        object->Draw(device, camera);
    return 1;
}
