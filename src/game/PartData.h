#pragma once

#include "engine/Vector3.h"
#include "foundation/PtrArray.h"
#include "foundation/QenStr.h"
#include "game/MultiMat.h"

#include <memory>

class Material;
class Mesh;
class Polygon;
class TagFileReader;

// One part that a car model can carry. Owns its bolt positions and its multi-material; borrows its mesh and the
// paint-on polygons of that mesh.
class PartData {
public:
    // Both dependency lists hold at most this many part numbers; a shorter list ends at its first negative entry.
    static constexpr int kMaxDeps = 16;

    PartData();
    PartData(const PartData&) = delete;
    PartData& operator=(const PartData&) = delete;
    ~PartData();

    // Reads the children of the part record whose header the reader has just returned (chunks in any order, a
    // later one of a tag overwriting an earlier one; PD_BOLT adds a position; unknown tags skipped). A dependency
    // chunk sets its first min(length / 4, 16) ids and -1 after them when fewer than 16; a second PD_MULTIMAT
    // replaces the first. False when the reader failed.
    bool Load(TagFileReader& reader, PtrArray<Material>& materials);

    // For a body part (region 2) with a mesh: every polygon of the mesh, in order, whose material is a paint-on
    // material is added to paintOnPolygons.
    void CollectPaintOnPolygons();

    QenStr name;
    int id = -1;
    // Model number of the owning car model; set by its loader.
    int autoId = 0;
    int removeDeps[kMaxDeps];
    int attachDeps[kMaxDeps];
    float costMax = 0.0f;
    float costMin = 0.0f;
    float scale = 1.0f;
    bool custom = false;
    bool vic = true;
    // 0 none, 1 block, 2 starter, 3 spinner, 4 accessory.
    int special = 0;
    // Bit mask; parts whose masks share a bit exclude each other. 0 = no set.
    int mutexSet = 0;
    // 1 engine, 2 body, 3 running gear.
    int region = -1;
    bool amea = false;
    QenStr meshName;
    int meshIndex = 0;
    Mesh* mesh = nullptr;
    PtrArray<Polygon> paintOnPolygons{0, NoDelete<Polygon>, 16};
    std::unique_ptr<MultiMat> multiMat;
    OwnedPtrArray<Vector3> bolts{0, DeleteItem<Vector3>, 16};
};

// Deleter of the car model's owning part list.
void DeletePartData(PartData* part);
