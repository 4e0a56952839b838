/*
 * Checks Object3D as a node of a scene tree: its defaults, the child list, moving and deleting
 * nodes, world matrices, LookAt, ComputeRelative, DumpTree's printed form and NextInWalk. Children
 * are read through FirstChild and NextSibling, while ExpectConsistent checks the back links and
 * parent pointers that AttachTo and Detach must keep. A World serves as a tree node and parent
 * like any other. ExpectRows compares matrices without their w, and QuarterTurnAboutZ gives an
 * exact turn, so positions come out as whole numbers. CaptureStdout catches DumpTree's output from
 * std::cout, and the expected text is built with Address.
 */
#include "engine/Object3D.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/World.h"

namespace {

std::vector<Object3D*> Children(const Object3D& parent)
{
    // Walks the sibling chain from FirstChild, giving the children in list order.
    std::vector<Object3D*> result;
    for (Object3D* child = parent.FirstChild(); child; child = child->NextSibling())
        result.push_back(child);
    return result;
}

// The sibling links agree in both directions and every child names its parent.
void ExpectConsistent(const Object3D& parent)
{
    const Object3D* previous = nullptr;
    for (Object3D* child = parent.FirstChild(); child; child = child->NextSibling()) {
        // previous starts null, so the first child must have no previous sibling.
        EXPECT_EQ(child->PreviousSibling(), previous);
        EXPECT_EQ(child->Parent(), &parent);
        previous = child;
    }
}

void ExpectRows(const Matrix& m, const Vector3& r0, const Vector3& r1, const Vector3& r2, const Vector3& r3)
{
    // Each row converts to Vector3, so w is not compared.
    EXPECT_EQ(Vector3(m[0]), r0);
    EXPECT_EQ(Vector3(m[1]), r1);
    EXPECT_EQ(Vector3(m[2]), r2);
    EXPECT_EQ(Vector3(m[3]), r3);
}

// 90 degrees about z, written exactly: x goes to y, y to -x.
Matrix QuarterTurnAboutZ()
{
    Matrix m;
    // A default Matrix is all zero, so SetIdentity supplies row 2, the zero translation and the
    // fourth column before rows 0 and 1 are replaced.
    m.SetIdentity();
    m[0].Set(0.0f, 1.0f, 0.0f);
    m[1].Set(-1.0f, 0.0f, 0.0f);
    return m;
}

std::string Address(const Object3D* object)
{
    std::ostringstream text;
    // Lower-case hex behind "0x", the form the expected DumpTree lines use.
    text << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(object);
    return text.str();
}

class CaptureStdout {
public:
    // Swaps std::cout's buffer for the string stream's and keeps the old one; the destructor puts
    // it back, so output after the capture's scope reaches the console again.
    CaptureStdout() : old_(std::cout.rdbuf(text_.rdbuf())) {}
    ~CaptureStdout() { std::cout.rdbuf(old_); }
    std::string Text() const { return text_.str(); }

private:
    // Declared before old_ because members are built in declaration order and old_'s initialiser
    // uses this stream's buffer.
    std::ostringstream text_;
    std::streambuf* old_;
};

TEST(Object3DTest, NewObjectIsADetachedPlainObjectWithIdentityMatrices)
{
    Object3D object;
    EXPECT_EQ(object.Type(), Object3D::kPlain);
    EXPECT_EQ(object.flags, 0u);
    EXPECT_TRUE(object.IsVisible());
    EXPECT_TRUE(object.Descends());
    EXPECT_EQ(object.World(), nullptr);
    EXPECT_EQ(object.Parent(), nullptr);
    EXPECT_EQ(object.FirstChild(), nullptr);
    EXPECT_EQ(object.Target(), nullptr);
    EXPECT_STREQ(object.name.c_str(), "NULL");
    EXPECT_EQ(object.lightMask, 0xFFFFFFFFu);
    EXPECT_EQ(object.drawMode, 2);
    EXPECT_EQ(object.overlayFlags, 0u);
    EXPECT_EQ(object.bounds.flags, 3u);
    EXPECT_EQ(object.position, Vector3());
    EXPECT_EQ(object.pivot, Vector3());
    const Vector3 zero;
    // All three matrices start as the identity, and local's fourth column ends in 1.
    ExpectRows(object.local, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, zero);
    ExpectRows(object.worldMatrix, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, zero);
    ExpectRows(object.relative, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, zero);
    EXPECT_EQ(object.local[3].w, 1.0f);

    object.SetHidden();
    EXPECT_FALSE(object.IsVisible());
    object.ClearHidden();
    EXPECT_TRUE(object.IsVisible());
    object.flags |= Object3D::kNoDescend;
    EXPECT_FALSE(object.Descends());
}

TEST(Object3DTest, ChildrenRunInReverseOrderOfAttachment)
{
    Object3D parent;
    Object3D a;
    Object3D b;
    Object3D c;
    EXPECT_EQ(a.AttachTo(&parent), 1);
    EXPECT_EQ(b.AttachTo(&parent), 1);
    EXPECT_EQ(c.AttachTo(&parent), 1);
    // AttachTo puts each new child at the head of the list, so the last one attached comes first.
    EXPECT_EQ(Children(parent), (std::vector<Object3D*>{&c, &b, &a}));
    ExpectConsistent(parent);
}

TEST(Object3DTest, DetachRelinksTheSiblings)
{
    struct Case {
        const char* name;
        int detached; // index in the child order c, b, a
        std::vector<int> remaining;
    };
    const Case cases[] = {
        {"first", 0, {1, 2}},
        {"middle", 1, {0, 2}},
        {"last", 2, {0, 1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        World world;
        Object3D parent;
        parent.AttachTo(&world);
        Object3D a;
        Object3D b;
        Object3D c;
        a.AttachTo(&parent);
        b.AttachTo(&parent);
        c.AttachTo(&parent);
        // Matches the child list after attaching a, b and c.
        Object3D* order[] = {&c, &b, &a};
        Object3D* detached = order[test.detached];
        // Detach returns 1 and clears the parent, both sibling links and the World; a second
        // Detach returns 0.
        EXPECT_EQ(detached->Detach(), 1);
        EXPECT_EQ(detached->Parent(), nullptr);
        EXPECT_EQ(detached->NextSibling(), nullptr);
        EXPECT_EQ(detached->PreviousSibling(), nullptr);
        EXPECT_EQ(detached->World(), nullptr);
        std::vector<Object3D*> expected;
        for (int i : test.remaining)
            expected.push_back(order[i]);
        EXPECT_EQ(Children(parent), expected);
        ExpectConsistent(parent);
        EXPECT_EQ(detached->Detach(), 0);
    }
}

TEST(Object3DTest, AttachingCarriesTheSubtreeAndItsWorld)
{
    World first;
    World second;
    Object3D parent;
    Object3D child;
    Object3D grandchild;
    grandchild.AttachTo(&child);
    child.AttachTo(&parent);
    // Attached below a tree that has no World, the grandchild has none either.
    EXPECT_EQ(grandchild.World(), nullptr);

    // Attaching the root to a World passes that World to every node beneath it.
    parent.AttachTo(&first);
    EXPECT_EQ(parent.World(), &first);
    EXPECT_EQ(child.World(), &first);
    EXPECT_EQ(grandchild.World(), &first);

    // Re-attaching detaches from the old parent first; the subtree follows.
    child.AttachTo(&second);
    EXPECT_EQ(parent.FirstChild(), nullptr);
    EXPECT_EQ(child.Parent(), &second);
    EXPECT_EQ(child.World(), &second);
    EXPECT_EQ(grandchild.World(), &second);
    EXPECT_EQ(grandchild.Parent(), &child);
    EXPECT_EQ(parent.World(), &first);
}

TEST(Object3DTest, AttachRefusesNullItselfAndItsOwnSubtree)
{
    World world;
    Object3D a;
    Object3D b;
    Object3D c;
    a.AttachTo(&world);
    b.AttachTo(&a);
    c.AttachTo(&b);
    // AttachTo returns 0 for null, for the object itself and for any node in its own subtree,
    // since each would form a cycle.
    EXPECT_EQ(a.AttachTo(nullptr), 0);
    EXPECT_EQ(a.AttachTo(&a), 0);
    EXPECT_EQ(a.AttachTo(&c), 0);
    EXPECT_EQ(a.AttachTo(&b), 0);
    // Nothing moved.
    EXPECT_EQ(a.Parent(), &world);
    EXPECT_EQ(b.Parent(), &a);
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_EQ(c.World(), &world);
    EXPECT_EQ(Children(world), std::vector<Object3D*>{&a});
}

TEST(Object3DTest, DeletingAParentFirstLeavesItsChildrenAsRoots)
{
    World world;
    auto parent = std::make_unique<Object3D>();
    auto a = std::make_unique<Object3D>();
    auto b = std::make_unique<Object3D>();
    auto c = std::make_unique<Object3D>();
    Object3D sibling;
    sibling.AttachTo(&world);
    parent->AttachTo(&world);
    a->AttachTo(parent.get());
    b->AttachTo(parent.get());
    c->AttachTo(b.get());

    // Deleting the parent detaches its children: a and b lose parent, siblings and World, sibling
    // stays the World's only child with intact links, and c stays under b but loses its World.
    parent.reset();
    EXPECT_EQ(Children(world), std::vector<Object3D*>{&sibling});
    ExpectConsistent(world);
    for (Object3D* orphan : {a.get(), b.get()}) {
        EXPECT_EQ(orphan->Parent(), nullptr);
        EXPECT_EQ(orphan->NextSibling(), nullptr);
        EXPECT_EQ(orphan->PreviousSibling(), nullptr);
        EXPECT_EQ(orphan->World(), nullptr);
    }
    EXPECT_EQ(c->Parent(), b.get());
    EXPECT_EQ(c->World(), nullptr);
    // The orphans can be used and deleted in any order.
    EXPECT_EQ(a->AttachTo(&world), 1);
    // Deleting b then clears c's parent.
    b.reset();
    EXPECT_EQ(c->Parent(), nullptr);
    a.reset();
    c.reset();
    EXPECT_EQ(Children(world), std::vector<Object3D*>{&sibling});
}

TEST(Object3DTest, DeletingTheWorldFirstLeavesItsTreeDetached)
{
    auto world = std::make_unique<World>();
    Object3D a;
    Object3D b;
    a.AttachTo(world.get());
    b.AttachTo(&a);
    // After the World goes, a has no parent or World, while b keeps a as its parent.
    world.reset();
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(a.World(), nullptr);
    EXPECT_EQ(b.World(), nullptr);
    EXPECT_EQ(b.Parent(), &a);
}

TEST(Object3DTest, WorldMatrixAppliesLocalPivotPositionAndParent)
{
    World world;
    Object3D plain;
    plain.AttachTo(&world);
    plain.position.Set(1.0f, 2.0f, 3.0f);
    plain.ComputeWorldMatrix();
    ExpectRows(plain.worldMatrix, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3});

    // Turned a quarter about z around the pivot (1, 0, 0): the origin goes to (1, -1, 0), then moves by position.
    Object3D pivoted;
    pivoted.AttachTo(&world);
    pivoted.local = QuarterTurnAboutZ();
    pivoted.pivot.Set(1.0f, 0.0f, 0.0f);
    // Pivot trace: (0, 0, 0) - pivot = (-1, 0, 0); times the turn this is -1 x row 0 = (0, -1, 0);
    // adding the pivot back gives (1, -1, 0).
    pivoted.ComputeWorldMatrix();
    ExpectRows(pivoted.worldMatrix, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, -1, 0});
    pivoted.position.Set(0.0f, 0.0f, 5.0f);
    pivoted.ComputeWorldMatrix();
    ExpectRows(pivoted.worldMatrix, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, -1, 5});

    // A child is placed in its parent's turned frame.
    Object3D child;
    child.AttachTo(&pivoted);
    child.position.Set(2.0f, 0.0f, 0.0f);
    // pivoted's world matrix was computed just above, and the child's expected rows are that
    // matrix applied to (2, 0, 0): 2 x row 0 = (0, 2, 0), plus (1, -1, 5), gives (1, 1, 5).
    child.ComputeWorldMatrix();
    ExpectRows(child.worldMatrix, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 1, 5});
}

TEST(Object3DTest, RootPositionIsNotApplied)
{
    World world;
    world.position.Set(5.0f, 6.0f, 7.0f);
    // As a root the World leaves its position (5, 6, 7) out, yet its local and pivot still give
    // (1, -1, 0), as in the pivoted case.
    world.ComputeWorldMatrix();
    ExpectRows(world.worldMatrix, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    world.pivot.Set(1.0f, 0.0f, 0.0f);
    world.local = QuarterTurnAboutZ();
    world.ComputeWorldMatrix();
    ExpectRows(world.worldMatrix, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, -1, 0});
}

TEST(Object3DTest, LookAtWritesTheOrientationRows)
{
    struct Case {
        const char* name;
        Vector3 point;
        Vector3 x;
        Vector3 y;
        Vector3 z;
    };
    // local's row 3 (7, 8, 9) must survive, and the object sits at the origin. In the last two
    // cases the direction lies along the up axis or has zero length, and the rows record what
    // LookAt writes then.
    const Case cases[] = {
        {"ahead", {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"behind", {0, 0, -5}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"along the up axis", {0, -5, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"its own position", {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Object3D object;
        object.local[3].Set(7.0f, 8.0f, 9.0f);
        object.LookAt(test.point);
        ExpectRows(object.local, test.x, test.y, test.z, {7, 8, 9});
    }
}

TEST(Object3DTest, LookAtAnObjectUsesItsWorldPositionAndTheGivenUp)
{
    Object3D target;
    target.worldMatrix[3].Set(0.0f, 0.0f, 5.0f);
    Object3D object;
    object.worldMatrix[3].Set(0.0f, 0.0f, 10.0f);
    // From (0, 0, 10) to the target's (0, 0, 5), both taken from worldMatrix row 3, row 2 becomes
    // (0, 0, -1); local's row 3 stays zero.
    object.LookAt(&target);
    ExpectRows(object.local, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 0});
    // up (1, 0, 0): x = (0, 0, -1) x (1, 0, 0) = (0, -1, 0), y = z x x = (-1, 0, 0).
    object.LookAt(&target, Vector3(1.0f, 0.0f, 0.0f));
    ExpectRows(object.local, {0, -1, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 0});
    // A null target leaves local as it was.
    object.LookAt(static_cast<const Object3D*>(nullptr));
    ExpectRows(object.local, {0, -1, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 0});
}

TEST(Object3DTest, ComputeRelativeExpressesTheObjectInTheOthersFrame)
{
    Object3D other;
    other.worldMatrix = QuarterTurnAboutZ();
    other.worldMatrix[3].Set(0.0f, 0.0f, 10.0f);
    Object3D object;
    object.worldMatrix[3].Set(1.0f, 0.0f, 10.0f);
    // The object's own 3x3 part is the identity, so the expected 3x3 part of relative is the
    // inverse of the other's turn, which is its transpose.
    object.ComputeRelative(other);
    // One unit along world x is one unit against the other's y axis (which points along world -x).
    ExpectRows(object.relative, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
}

TEST(Object3DTest, DumpTreePrintsOneLinePerObject)
{
    Object3D root;
    Object3D a;
    Object3D b;
    Object3D c;
    a.name = "a";
    b.name = "b";
    c.name = "c";
    b.AttachTo(&root);
    a.AttachTo(&root);
    c.AttachTo(&a);
    a.SetTarget(&b);
    c.SetTarget(&c);

    CaptureStdout capture;
    // Each level indents two spaces deeper and children come in list order, so a prints before b.
    // Each line gives the address, the name, the parent's name (the root's default name is "NULL")
    // and, when a target is set, ", Look@: " and the target's name. A target that is the object
    // itself adds the ILLEGAL TARGET line. The text must match byte for byte, including the space
    // that ends the root's line.
    Object3D::DumpTree(&root, 3);
    const std::string expected = Address(&root) + ": NULL -> NULL \n" +
                                 "  " + Address(&a) + ": a -> NULL, Look@: b\n" +
                                 "    " + Address(&c) + ": c -> a, Look@: c\n" +
                                 " *** ILLEGAL TARGET *** \n" +
                                 "  " + Address(&b) + ": b -> NULL\n";
    EXPECT_EQ(capture.Text(), expected);
}

TEST(Object3DTest, DumpTreeFromAChildCoversItsFollowingSiblingsOnly)
{
    Object3D root;
    Object3D a;
    Object3D b;
    a.name = "a";
    b.name = "b";
    b.AttachTo(&root);
    a.AttachTo(&root);
    CaptureStdout capture;
    // Starting at b, the last child in the list, prints b alone at one indent; a, which precedes
    // it, is not printed.
    Object3D::DumpTree(&b, 1);
    EXPECT_EQ(capture.Text(), "  " + Address(&b) + ": b -> NULL\n");
}

TEST(Object3DTest, NextInWalkIsPreOrderWithinTheRoot)
{
    Object3D root;
    Object3D a;
    Object3D a1;
    Object3D b;
    Object3D outside;
    b.AttachTo(&root);
    a.AttachTo(&root);
    a1.AttachTo(&a);
    // root has a parent of its own, yet the walk stays within root.
    root.AttachTo(&outside);

    std::vector<Object3D*> order;
    for (Object3D* node = &root; node; node = NextInWalk(node, &root))
        order.push_back(node);
    EXPECT_EQ(order, (std::vector<Object3D*>{&root, &a, &a1, &b}));

    order.clear();
    // The third argument is false only at a, which makes the walk skip a's child a1 and go on to
    // b.
    for (Object3D* node = &root; node; node = NextInWalk(node, &root, node != &a))
        order.push_back(node);
    EXPECT_EQ(order, (std::vector<Object3D*>{&root, &a, &b}));
}

} // namespace
