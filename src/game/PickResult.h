#pragma once

class Object3D;
class PickRay;
class Polygon;
class World;

// The mesh and face nearest along a ray among the meshes the World collected for the current frame. Points
// to them only.
class PickResult {
public:
    // Tests every mesh of the World's draw list whose bounding sphere the ray crosses, face by face; the hit
    // nearest to the ray's origin, measured in world units, wins, and the ray's hit point becomes its world
    // position. False when no face is hit.
    bool Pick(World* world, PickRay& ray, bool cullBackFaces);
    Object3D* GetObject() const { return object; }

    Object3D* object = nullptr;
    Polygon* polygon = nullptr;
};

extern PickResult ThePickResult;
