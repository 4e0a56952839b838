#pragma once

#include "engine/BoundingBox.h"

class Camera;
class Object3D;
class RenderDevice;

// Debug drawing of an object's bounds and axes, in the device's current object transform. Each sets the
// device's default material first and draws white, red, green or blue lines; none does anything without a
// device.

// The box's 12 edges as white line pairs.
void DrawBoundsBox(const BoundingBox& box, RenderDevice* device);
// Three white circles of the bounding radius around the origin, in the xy, yz and zx planes, each a line strip
// of 33 points at angles 2 pi i / 32.
void DrawBoundsCircles(const BoundingBox& box, RenderDevice* device);
// Lines of the given length from the origin along x (red), y (green) and z (blue).
void DrawAxes(Object3D& object, RenderDevice* device, float length);
// The same lines starting at the object's pivot.
void DrawPivotAxes(Object3D& object, RenderDevice* device, float length);

// 1 when the box, projected by the device corner by corner, overlaps the viewport and the camera's depth range;
// corners behind the eye are mirrored through the viewport's centre first. 0 without a device or camera.
int BoundsOnScreen(const BoundingBox& box, RenderDevice* device, Camera* camera);

// Corner k (0-7) of box: per axis its minimum or maximum, in the order the helpers draw and project them.
Vector3 BoxCorner(const BoundingBox& box, int k);
