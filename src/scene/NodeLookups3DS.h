#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/Node3DS.h"
#include "scene/ObjectList.h"

// The lookups over a scene's node list that place its objects: the node of each id (the first from the head with
// that id), the first target node from the head by the beginning of its name, and the parent of a node by the
// file's parent ids. Each id's chain of parents is followed once, when the list is indexed, so that every node's
// parent costs a lookup. Points to the nodes without owning them.
class NodeLookups3DS {
public:
    // A chain of parents above this many nodes (or one that runs round a cycle) hangs its nodes under the World.
    static constexpr int kMaxChain = 256;

    // Indexes the nodes of the list; replaces what was indexed before.
    void Index(const ObjectList<Node3DS>& nodes);

    // The first node from the head with that id; null when none.
    Node3DS* NodeOf(std::uint16_t id) const;
    // The first target node from the head whose name begins with name; null when none.
    Node3DS* TargetOf(std::string_view name) const;
    // The node under whose object node's object hangs: the node of its parent id, when that node has an object and
    // its chain of parents (by their parent ids, itself included, up to a node without parent, an unknown id or a
    // node without object) holds at most kMaxChain nodes; null for the World. A node on a cycle of parent ids thus
    // never hangs below itself.
    Node3DS* ParentOf(const Node3DS& node) const;

private:
    struct Id {
        Node3DS* node;
        int chain = 0;  // nodes in the chain of parents from node up (node included), at most kMaxChain + 1
    };
    struct Target {
        Node3DS* node;
        int order;  // place in the node list, 0 at the head
    };

    // The entry of the node above entry's node: null when there is none, or none with an object.
    Id* Above(const Id& entry);
    void FollowChains();
    // Builds firstTarget_ over targets_.
    void IndexTargets();

    std::unordered_map<std::uint16_t, Id> ids_;
    std::vector<Target> targets_;  // the first target of each name from the head, sorted by name
    // A tree of the entry of smallest order over ranges of targets_: the leaves from targets_.size(), each inner
    // node k over its children 2k and 2k + 1.
    std::vector<int> firstTarget_;
};
