/*
 * Tests NodeLookups3DS, which indexes a list of keyframer nodes and then answers three lookups: a
 * node's parent by its parent id, the node for an id, and the target whose name begins with a
 * text. The Nodes fixture builds the list as the loader does, each new node at the head, and Index
 * runs on it before any lookup. A parent is returned only when its id is known, it is not a named
 * object without an object, and the chain from it neither cycles nor passes 256 nodes; otherwise
 * the answer is null, standing for the World.
 */
#include "scene/NodeLookups3DS.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/Object3D.h"

namespace {

// The parent id a node uses to say it has no parent.
constexpr uint16_t kNone = Node3DS::kNoParent;

// Nodes listed in the order given (the last one given at the head), as the loader lists them.
class Nodes {
public:
    // Nodes sit in a deque so each returned pointer stays valid as more are added, and each goes
    // to the list's head, so the list runs from the node added last.
    Node3DS* Add(int kind, uint16_t id, uint16_t parent, const std::string& name = "")
    {
        Node3DS& node = nodes_.emplace_back();
        node.kind = kind;
        node.nodeId = id;
        node.parentId = parent;
        node.name = name.c_str();
        // Only mesh nodes are given an object here, all the same fixture mesh.
        if (kind == Node3DS::kMesh) node.object = &mesh_;
        list_.AddHead(&node);
        return &node;
    }
    Node3DS* Dummy(uint16_t id, uint16_t parent) { return Add(Node3DS::kDummy, id, parent); }
    const ObjectList<Node3DS>& List() const { return list_; }

private:
    Object3D mesh_;
    std::deque<Node3DS> nodes_;
    ObjectList<Node3DS> list_;
};

TEST(NodeLookups3DS, ParentsByTheirIds)
{
    struct Row {
        const char* name;
        // add fills added in the order the nodes were added, so indexes count from the first
        // added, not from the list's head.
        void (*add)(Nodes& nodes, std::vector<Node3DS*>& added);
        int node;    // index into added
        int parent;  // index into added, -1 for the World
    };
    // Where two nodes share an id, the one added last answers for it, so "the id's node read last"
    // expects index 1; a parent's own parent may be unknown or without object and the parent is
    // still returned.
    const Row rows[] = {
        {"no parent", [](Nodes& n, std::vector<Node3DS*>& a) { a = {n.Dummy(1, kNone)}; }, 0, -1},
        {"a parent", [](Nodes& n, std::vector<Node3DS*>& a) { a = {n.Dummy(1, kNone), n.Dummy(2, 1)}; }, 1, 0},
        {"a mesh as parent",
         [](Nodes& n, std::vector<Node3DS*>& a) { a = {n.Add(Node3DS::kMesh, 1, kNone), n.Dummy(2, 1)}; }, 1, 0},
        {"an unknown parent id", [](Nodes& n, std::vector<Node3DS*>& a) { a = {n.Dummy(2, 7)}; }, 0, -1},
        {"a parent without object",
         [](Nodes& n, std::vector<Node3DS*>& a) { a = {n.Add(Node3DS::kNamedObject, 1, kNone), n.Dummy(2, 1)}; }, 1, -1},
        {"itself", [](Nodes& n, std::vector<Node3DS*>& a) { a = {n.Dummy(1, 1)}; }, 0, -1},
        {"two naming each other", [](Nodes& n, std::vector<Node3DS*>& a) { a = {n.Dummy(1, 2), n.Dummy(2, 1)}; }, 0, -1},
        {"below a cycle",
         [](Nodes& n, std::vector<Node3DS*>& a) { a = {n.Dummy(1, 2), n.Dummy(2, 1), n.Dummy(3, 1)}; }, 2, -1},
        {"the id's node read last", [](Nodes& n, std::vector<Node3DS*>& a) { a = {n.Dummy(5, kNone), n.Dummy(5, kNone), n.Dummy(6, 5)}; },
         2, 1},
        {"a chain that ends at a node without object",
         [](Nodes& n, std::vector<Node3DS*>& a) {
             // Node 3's parent is node 2, a dummy, which is returned although its own parent is a
             // named object without object.
             a = {n.Add(Node3DS::kNamedObject, 1, kNone), n.Dummy(2, 1), n.Dummy(3, 2)};
         },
         2, 1},
        {"a chain that ends at an unknown id",
         [](Nodes& n, std::vector<Node3DS*>& a) { a = {n.Dummy(2, 99), n.Dummy(3, 2)}; }, 1, 0},
        // Node i has id i and the parent i - 1: node i's parent ends a chain of i nodes.
        {"a parent that ends a chain of 256",
         [](Nodes& n, std::vector<Node3DS*>& a) {
             // Ids 0 to 256: node 256's parent, id 255, ends the chain 255 down to 0, which is 256
             // nodes and still accepted.
             for (uint16_t i = 0; i <= 256; ++i) a.push_back(n.Dummy(i, i == 0 ? kNone : static_cast<uint16_t>(i - 1)));
         },
         256, 255},
        {"a parent that ends a chain of 257",
         [](Nodes& n, std::vector<Node3DS*>& a) {
             // One more: node 257's parent, id 256, ends a chain of 257 nodes, so the answer is
             // the World.
             for (uint16_t i = 0; i <= 257; ++i) a.push_back(n.Dummy(i, i == 0 ? kNone : static_cast<uint16_t>(i - 1)));
         },
         257, -1},
        {"a chain of 256 read in reverse",
         [](Nodes& n, std::vector<Node3DS*>& a) {
             // added[0] is id 256 and added[1] id 255, which ends a chain of 256 nodes: the
             // reading order does not change the result.
             for (int i = 256; i >= 0; --i) a.push_back(n.Dummy(static_cast<uint16_t>(i), i == 0 ? kNone : static_cast<uint16_t>(i - 1)));
         },
         0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Nodes nodes;
        std::vector<Node3DS*> added;
        row.add(nodes, added);
        NodeLookups3DS lookups;
        lookups.Index(nodes.List());
        // A negative parent index stands for the World, which the lookup reports as null.
        const Node3DS* expected = row.parent < 0 ? nullptr : added[static_cast<size_t>(row.parent)];
        EXPECT_EQ(lookups.ParentOf(*added[static_cast<size_t>(row.node)]), expected);
    }
}

TEST(NodeLookups3DS, NodesById)
{
    Nodes nodes;
    Node3DS* first = nodes.Dummy(5, kNone);
    Node3DS* later = nodes.Dummy(5, kNone);
    Node3DS* other = nodes.Add(Node3DS::kNamedObject, 6, kNone);
    NodeLookups3DS lookups;
    lookups.Index(nodes.List());
    // Of the two nodes with id 5, the one added later, nearer the head, is returned.
    EXPECT_EQ(lookups.NodeOf(5), later);
    EXPECT_EQ(lookups.NodeOf(6), other);
    // An id no node has gives null.
    EXPECT_EQ(lookups.NodeOf(7), nullptr);
    EXPECT_NE(first, later);
}

// The first target from the head (the one read last) whose name begins with the text.
TEST(NodeLookups3DS, TargetsByTheBeginningOfTheirNames)
{
    Nodes nodes;
    Node3DS* cam = nodes.Add(Node3DS::kTarget, 1, kNone, "Cam");
    Node3DS* camera = nodes.Add(Node3DS::kTarget, 2, kNone, "Camera");
    Node3DS* camAgain = nodes.Add(Node3DS::kTarget, 3, kNone, "Cam");
    nodes.Add(Node3DS::kDummy, 4, kNone, "Cab");
    Node3DS* cab = nodes.Add(Node3DS::kTarget, 5, kNone, "Cab");
    // Only target nodes are searched: the dummies "Cab" and "Cabin" are passed over, so "Cabi"
    // finds nothing.
    nodes.Add(Node3DS::kDummy, 6, kNone, "Cabin");
    NodeLookups3DS lookups;
    lookups.Index(nodes.List());
    // The search walks from the head: "Ca" and the empty text meet cab first, "Cam" meets camAgain
    // before cam, and "Came" passes the "Cam" names to reach camera.
    const struct {
        const char* text;
        const Node3DS* target;
    } rows[] = {
        {"Cam", camAgain}, {"Came", camera}, {"Camera", camera}, {"Ca", cab}, {"", cab},
        {"Cab", cab},      {"Cabi", nullptr}, {"Camera1", nullptr}, {"D", nullptr}, {"B", nullptr},
    };
    for (const auto& row : rows) EXPECT_EQ(lookups.TargetOf(row.text), row.target) << row.text;
    EXPECT_NE(cam, camAgain);
}

TEST(NodeLookups3DS, ThousandTargets)
{
    // "t0" to "t999" read in that order: the names that begin with "t1" are t1, t10 to t19 and t100 to t199, of
    // which t199 was read last.
    Nodes nodes;
    std::vector<Node3DS*> targets;
    // Ids and names count up, so t999, added last, sits at the head.
    for (uint16_t i = 0; i < 1000; ++i)
        targets.push_back(nodes.Add(Node3DS::kTarget, i, kNone, std::string("t").append(std::to_string(i))));
    NodeLookups3DS lookups;
    lookups.Index(nodes.List());
    EXPECT_EQ(lookups.TargetOf("t1"), targets[199]);
    // Only t99 and t990 to t999 begin with "t99", and t999 is nearest the head.
    EXPECT_EQ(lookups.TargetOf("t99"), targets[999]);
    EXPECT_EQ(lookups.TargetOf("t5"), targets[599]);
    // t42 and t420 to t429 match; t429 was read last.
    EXPECT_EQ(lookups.TargetOf("t42"), targets[429]);
    // No other name has a 0 after the "t", so t0 alone matches.
    EXPECT_EQ(lookups.TargetOf("t0"), targets[0]);
    EXPECT_EQ(lookups.TargetOf("t"), targets[999]);
    // t1000 is longer than every name, so nothing matches.
    EXPECT_EQ(lookups.TargetOf("t1000"), nullptr);
}

}  // namespace
