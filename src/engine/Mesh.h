#pragma once

#include "engine/Object3D.h"

class Geometry;
class LodList;

// A scene object (type 4) carrying a geometry and a list of alternative geometries for far viewing distances.
// The mesh owns the geometry and the LOD list it points to, unless it shares another mesh's (ShareFrom): a
// sharing mesh deletes neither. Neither pointer is null after construction.
class Mesh : public Object3D {
public:
    Mesh();
    Mesh(int vertexCount, int polygonCount);
    ~Mesh() override;

    // Recomputes the geometry's bounds and copies them (flags included) into the object's bounds; 1.
    int Update() override;
    // Draws the mesh for one frame of its World (Algorithms of the frame passes): 0 without a device, camera or
    // World, or when its bounds are off screen; 1 when drawn or when its draw mode is 0.
    int Draw(RenderDevice* device, Camera* camera) override;

    // Uses other's geometry, LOD list and name from now on (deleting its own) without owning them, then
    // Update(). Sharing the geometry and list it already holds (from itself, or from a mesh that shares its data)
    // keeps them and their ownership.
    int ShareFrom(const Mesh& other);
    bool OwnsGeometry() const { return ownsData_; }

    Geometry* geometry;
    LodList* lods;

private:
    bool ownsData_ = true;
};
