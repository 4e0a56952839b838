#pragma once

#include "engine/Vector3.h"

class Camera;
class Polygon;

struct BoundingSphere {
    Vector3 centre;
    float radius = 0.0f;
};

// A ray from origin along direction (not necessarily of unit length) and the point of its last hit. Rays that
// run parallel to a face, and rays of zero length, hit nothing.
class PickRay {
public:
    // Through the screen point (sx, sy), relative to the view rectangle (x, y, width, height), from the camera.
    void FromScreen(const int* viewRect, Camera* camera, int sx, int sy);

    bool HitSphere(const BoundingSphere& sphere);
    bool HitPolygon(const Polygon& polygon, bool cullBackFaces);
    // plane = normal x, y, z and d.
    bool HitPlane(const float* plane);

    const Vector3& HitPoint() const { return hitPoint; }
    void SetHitPoint(const Vector3& point) { hitPoint = point; }
    float HitDistance() const { return (hitPoint - origin).Length(); }

    Vector3 hitPoint;
    Vector3 origin;
    Vector3 direction;
};

// (sx - width / 2, -(sy - height / 2), zoom x height / 2): the camera-space direction through a screen point.
Vector3 ScreenToCameraDirection(const int* viewRect, Camera* camera, int sx, int sy);

// The picker's ray.
extern PickRay ThePickRay;
