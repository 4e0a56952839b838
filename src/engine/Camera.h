#pragma once

#include <memory>

#include "engine/Object3D.h"
#include "engine/PlaneSet.h"

// A scene object (type 2) that defines a view volume along its local +z axis: a perspective or parallel
// projection between a near and a far distance, kept as six clipping planes in the camera's frame. Every setter
// recomputes the planes, the bounding radius (eye to the far corner of the volume) and the bounds. Owns its
// frustum. A new camera is hidden.
class Camera : public Object3D {
public:
    static constexpr int kParallel = 0;
    static constexpr int kPerspective = 1;

    Camera();

    // The view volume as a gizmo in the camera's frame; 0 without a device or when viewer is this camera.
    int Draw(RenderDevice* device, Camera* viewer) override;

    // 1 perspective, 0 parallel (any value other than 0 is perspective).
    void SetProjection(int projection);
    // Raised to 0 when negative, lowered to the far distance when beyond it.
    void SetNear(float value);
    // Raised to the near distance when below it.
    void SetFar(float value);
    // The reciprocal of the tangent of half the view angle; 0 when negative.
    void SetZoom(float value);
    // x limits of the parallel volume (extent1, extent2) and its y limits (extent3, extent4).
    void SetExtent1(float value);
    void SetExtent2(float value);
    void SetExtent3(float value);
    void SetExtent4(float value);

    float GetZoom() const { return zoom_; }
    float GetNear() const { return near_; }
    float GetFar() const { return far_; }
    int GetProjection() const { return projection_; }
    float GetExtent1() const { return extent1_; }
    float GetExtent2() const { return extent2_; }
    float GetExtent3() const { return extent3_; }
    float GetExtent4() const { return extent4_; }

    const PlaneSet& Frustum() const { return *frustum_; }
    PlaneSet& Frustum() { return *frustum_; }

    // Recomputes the six local planes, the bounding radius and the bounds from the projection parameters.
    void UpdateFrustum();

private:
    std::unique_ptr<PlaneSet> frustum_;
    float near_ = 1.0f;
    float far_ = 1200.0f;
    int projection_ = kPerspective;
    float extent1_ = -100.0f;
    float extent2_ = 100.0f;
    float extent3_ = 100.0f;
    float extent4_ = -100.0f;
    float zoom_ = 1.5707964f;
};
