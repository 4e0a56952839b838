/*
 * Maintains the scene tree: child and sibling links, each node's World pointer, and the matrices
 * derived from placement. AttachTo detaches a node and puts it at the front of its new parent's
 * child list, refusing cycles through InSubtree. Detach and the destructor unlink nodes and clear
 * the World of the affected subtrees. NextInWalk, a pre-order step that uses only the links,
 * drives World propagation and subtree tests, while DumpTree walks the links on its own for
 * printing. ComputeWorldMatrix reads the parent's worldMatrix, so a parent must be computed before
 * its children.
 */
#include "engine/Object3D.h"

#include <cstdint>
#include <iostream>

namespace {

Matrix Identity()
{
    Matrix m;
    m.SetIdentity();
    return m;
}

Matrix Translation(const Vector3& v)
{
    Matrix m = Identity();
    m[3] = v;
    return m;
}

// The full 4x4 product a x b, fourth column included.
Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix result;
    for (int i = 0; i < 4; ++i) {
        const Matrix::Row& r = a[i];
        for (int j = 0; j < 3; ++j)
            result[i][j] = r.x * b[0][j] + r.y * b[1][j] + r.z * b[2][j] + r.w * b[3][j];
        result[i].w = r.x * b[0].w + r.y * b[1].w + r.z * b[2].w + r.w * b[3].w;
    }
    return result;
}

bool IsZero(const Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

} // namespace

Object3D* NextInWalk(const Object3D* node, const Object3D* root, bool descend)
{
    if (descend && node->FirstChild())
        return node->FirstChild();
    // The climb stops at root, so the walk never leaves root's subtree, and root's own siblings
    // are never returned.
    while (node && node != root) {
        if (node->NextSibling())
            return node->NextSibling();
        node = node->Parent();
    }
    return nullptr;
}

Object3D::Object3D()
{
    local.SetIdentity();
    worldMatrix.SetIdentity();
    relative.SetIdentity();
}

Object3D::~Object3D()
{
    // After Detach, each child's next_ is saved before its links are cleared, so the loop can go
    // on along the old sibling list.
    Detach();
    // The children become roots: none of them may keep pointing at this object.
    Object3D* child = firstChild_;
    firstChild_ = nullptr;
    while (child) {
        Object3D* following = child->next_;
        child->parent_ = nullptr;
        child->next_ = nullptr;
        child->previous_ = nullptr;
        child->SetWorldOfSubtree(nullptr);
        child = following;
    }
}

int Object3D::Draw(RenderDevice*, Camera*)
{
    return 0;
}

void Object3D::SetWorldOfSubtree(::World* world)
{
    // A whole subtree always shares one World, so a subtree that already has this one is done.
    if (world_ == world)
        return;
    // Passing this as the root keeps the walk inside this object's subtree.
    for (Object3D* node = this; node; node = NextInWalk(node, this))
        node->world_ = world;
}

bool Object3D::InSubtree(const Object3D* object) const
{
    // Climbs from object toward its root and walks this object's subtree in step, so the answer costs the
    // smaller of the two: attaching a new leaf under a deep chain, or a large subtree under a shallow parent,
    // stays cheap.
    const Object3D* ancestor = object;
    const Object3D* member = this;
    // The loop ends when either side runs out. If the climb reaches a root without meeting this,
    // or the walk visits every member without meeting object, the object is outside the subtree.
    while (ancestor && member) {
        if (ancestor == this || member == object)
            return true;
        ancestor = ancestor->parent_;
        member = NextInWalk(member, this);
    }
    return false;
}

int Object3D::AttachTo(Object3D* parent)
{
    // Refusing a parent that lies inside this subtree keeps the links free of cycles.
    if (!parent || InSubtree(parent))
        return 0;
    if (parent_ || next_ || previous_ || world_)
        Detach();
    next_ = parent->firstChild_;
    if (next_)
        next_->previous_ = this;
    previous_ = nullptr;
    parent->firstChild_ = this;
    parent_ = parent;
    // The subtree takes the parent's World, which is null when the parent belongs to none.
    SetWorldOfSubtree(parent->world_);
    return 1;
}

int Object3D::Detach()
{
    if (!parent_)
        return 0;
    SetWorldOfSubtree(nullptr);
    // A first child has no previous_, so the parent's firstChild_ moves on to the next sibling.
    if (previous_)
        previous_->next_ = next_;
    else
        parent_->firstChild_ = next_;
    if (next_)
        next_->previous_ = previous_;
    parent_ = nullptr;
    previous_ = nullptr;
    next_ = nullptr;
    return 1;
}

void Object3D::LookAlong(const Vector3& point, const Vector3& up)
{
    // The position comes from the last computed worldMatrix, while the new axes are written into
    // local.
    Vector3 z = point - WorldPosition();
    // A point at the object's own position falls back to the x axis as the forward direction.
    if (z.Length() == 0.0f)
        z.Set(1.0f, 0.0f, 0.0f);
    z.Normalize();
    Vector3 x = CrossProduct(z, up);
    // When up is parallel to the forward direction the cross product vanishes, and x falls back to
    // (1, 0, 0).
    if (x.Length() == 0.0f)
        x.Set(1.0f, 0.0f, 0.0f);
    x.Normalize();
    Vector3 y = CrossProduct(z, x);
    y.Normalize();
    local[0] = x;
    local[1] = y;
    local[2] = z;
}

void Object3D::LookAt(const Vector3& point)
{
    // The default up is (0, -1, 0).
    LookAlong(point, Vector3(0.0f, -1.0f, 0.0f));
}

void Object3D::LookAt(const Object3D* other)
{
    LookAt(other, Vector3(0.0f, -1.0f, 0.0f));
}

void Object3D::LookAt(const Object3D* other, const Vector3& up)
{
    if (other)
        LookAlong(other->WorldPosition(), up);
}

void Object3D::ComputeRelative(const Object3D& other)
{
    // The transpose of other's world 3x3 inverts it only when that 3x3 is a pure rotation.
    Matrix transposed = Identity();
    transposed.SetTransposed3x3(other.worldMatrix);
    const Vector3 offset = WorldPosition() - other.WorldPosition();
    relative = transposed;
    // The offset between the two world positions, expressed along other's axes.
    relative[3] = offset * transposed;
    // The relative 3x3 becomes transpose(other) times this object's world 3x3; row 3 stays as set
    // above.
    relative.MultiplyRotation(worldMatrix);
}

void Object3D::ComputeWorldMatrix()
{
    Matrix m = local;
    // With a nonzero pivot, local is applied about the pivot: move by -pivot, apply local, then
    // move back.
    if (!IsZero(pivot))
        m = Multiply(Multiply(Translation(Vector3() - pivot), local), Translation(pivot));
    // Only a child applies position and its parent's world matrix; a root's world matrix is local,
    // about its pivot, alone.
    if (parent_)
        m = Multiply(Multiply(m, Translation(position)), parent_->worldMatrix);
    worldMatrix = m;
}

void Object3D::DumpTree(Object3D* first, int depth)
{
    // The walk stops when the climb returns to first's parent, so it covers first, its later
    // siblings and all their subtrees.
    const Object3D* stop = first ? first->parent_ : nullptr;
    Object3D* node = first;
    while (node) {
        // A node without a parent resets the indent to zero.
        if (!node->parent_)
            depth = 0;
        for (int i = 0; i < depth; ++i)
            std::cout << "  ";
        std::cout << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(node) << std::dec << ": "
                  << node->name.c_str();
        if (node->parent_)
            std::cout << " -> " << node->parent_->name.c_str();
        else
            std::cout << " -> NULL ";
        if (node->target_)
            std::cout << ", Look@: " << node->target_->name.c_str();
        std::cout << '\n';
        if (node->target_ == node)
            std::cout << " *** ILLEGAL TARGET *** \n";

        if (node->firstChild_) {
            node = node->firstChild_;
            ++depth;
            continue;
        }
        // Each step up loses one indent level until an ancestor with a next sibling is found.
        while (node && node != stop && !node->next_) {
            node = node->parent_;
            --depth;
        }
        node = (node && node != stop) ? node->next_ : nullptr;
    }
    std::cout.flush();
}
