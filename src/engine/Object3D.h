#pragma once

#include <cstdint>

#include "engine/BoundingBox.h"
#include "engine/EngineString.h"
#include "engine/Matrix.h"
#include "engine/Vector3.h"

class Camera;
class RenderDevice;
class World;

// A node of the engine's scene tree and the base of every placed thing (World, Camera, Light, Mesh, Volume). It
// owns its name, placement and matrices; it points to its parent, siblings, first child, look-at target and the
// World of its tree, none of which it owns. Deleting an object detaches it and leaves its children as roots of
// their own subtrees.
class Object3D {
public:
    // Type codes.
    static constexpr int kPlain = 0;
    static constexpr int kWorld = 1;
    static constexpr int kCamera = 2;
    static constexpr int kLight = 3;
    static constexpr int kMesh = 4;
    static constexpr int kMarker = 5; // a target or dummy object of a 3D Studio scene
    static constexpr int kVolume = 6;
    static constexpr int kDrawable = 7;

    // Flag bits.
    static constexpr std::uint32_t kHidden = 1u;       // the visibility pass skips the object, not its children
    static constexpr std::uint32_t kNoDescend = 2u;    // the visibility pass does not visit the children

    Object3D();
    Object3D(const Object3D&) = delete;
    Object3D& operator=(const Object3D&) = delete;
    virtual ~Object3D();

    // Recomputes what the object derives from its contents (a mesh its bounds). The base does nothing: 0.
    virtual int Update() { return 0; }
    // Draws the object through device as seen by camera; 1 when drawn. The base draws nothing: 0.
    virtual int Draw(RenderDevice* device, Camera* camera);

    int Type() const { return type; }
    Object3D* NextSibling() const { return next_; }
    Object3D* PreviousSibling() const { return previous_; }
    Object3D* FirstChild() const { return firstChild_; }
    Object3D* Parent() const { return parent_; }
    ::World* World() const { return world_; }
    Object3D* Target() const { return target_; }
    bool IsVisible() const { return (flags & kHidden) == 0; }
    void SetHidden() { flags |= kHidden; }
    void ClearHidden() { flags &= ~kHidden; }
    bool Descends() const { return (flags & kNoDescend) == 0; }

    // Makes this object parent's first child (in front of its existing children), detaching it first from
    // wherever it hangs; the whole subtree takes parent's World. Returns 0, changing nothing, when parent is null,
    // this object itself or one of its descendants.
    int AttachTo(Object3D* parent);

    // Unhooks the object from its parent and siblings; the object and its subtree lose their World, the
    // children stay with it. Returns 0 when the object has no parent.
    int Detach();

    // The object to keep looking at in the transform pass; null for none. Not owned.
    void SetTarget(Object3D* target) { target_ = target; }

    // Rewrites rows 0-2 of local so that its z axis points from the object's world position (row 3 of
    // worldMatrix) at point, with x = z x up and y = z x x. Row 3 of local stays.
    void LookAlong(const Vector3& point, const Vector3& up);
    void LookAt(const Vector3& point);
    // Toward the translation row of other's worldMatrix; up (0, -1, 0) unless given. A null other changes
    // nothing.
    void LookAt(const Object3D* other);
    void LookAt(const Object3D* other, const Vector3& up);

    // relative = this object's world transform in other's frame (other's world 3x3 taken as a rotation).
    void ComputeRelative(const Object3D& other);

    // The object-to-world transform from local, pivot and position and the parent's worldMatrix (a root's
    // position is not applied). Used by the World's transform pass.
    void ComputeWorldMatrix();

    // The translation row of worldMatrix.
    Vector3 WorldPosition() const { return worldMatrix[3]; }

    // Writes first, its following siblings and all their descendants to the standard output stream, one line
    // each, indented two blanks per level.
    static void DumpTree(Object3D* first, int depth);

    int type = kPlain;
    std::uint32_t flags = 0;
    EngineString name;
    std::uint32_t lightMask = 0xFFFFFFFFu; // a light affects a mesh only when their masks share a bit
    int drawMode = 2;                      // 2 lit by the device, 1 polygon outlines, 0 not drawn
    std::uint32_t overlayFlags = 0;        // debug overlays a mesh draws
    BoundingBox bounds;                    // bounds.radius is the object's bounding radius
    Vector3 position;
    Vector3 pivot;
    Matrix local;
    Matrix worldMatrix;
    Matrix relative;

protected:
    // Sets world on this object and every descendant.
    void SetWorldOfSubtree(::World* world);
    // True when object is this object or one of its descendants.
    bool InSubtree(const Object3D* object) const;
    // Lets the World point itself at itself.
    void SetOwnWorld(::World* world) { world_ = world; }

private:
    ::World* world_ = nullptr;
    Object3D* next_ = nullptr;
    Object3D* previous_ = nullptr;
    Object3D* parent_ = nullptr;
    Object3D* firstChild_ = nullptr;
    Object3D* target_ = nullptr;
};

// The object after node in a pre-order walk of the subtree of root: node's first child (when descend is true),
// else its next sibling, else the next sibling of its nearest ancestor below root. Null when the walk is done.
// The walk uses the tree's links only, so any depth takes constant stack.
Object3D* NextInWalk(const Object3D* node, const Object3D* root, bool descend = true);
