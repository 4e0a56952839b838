#include "scene/NodeLookups3DS.h"

#include <algorithm>
#include <map>

namespace {

constexpr int kOnPath = -1;

std::string_view NameOf(const Node3DS& node)
{
    return node.name.c_str();
}

}  // namespace

void NodeLookups3DS::Index(const ObjectList<Node3DS>& nodes)
{
    ids_.clear();
    targets_.clear();
    // The first target from the head of each name: no other of that name can be the first whose name begins
    // with some text.
    std::map<std::string_view, Target> firstOfName;
    int order = 0;
    for (auto* entry = nodes.Head(); entry; entry = nodes.Next(entry), ++order) {
        Node3DS* node = nodes.Item(entry);
        ids_.try_emplace(node->nodeId, Id{node});
        if (node->kind == Node3DS::kTarget) firstOfName.try_emplace(NameOf(*node), Target{node, order});
    }
    FollowChains();
    targets_.reserve(firstOfName.size());
    for (const auto& [name, target] : firstOfName) targets_.push_back(target);
    IndexTargets();
}

Node3DS* NodeLookups3DS::NodeOf(std::uint16_t id) const
{
    const auto found = ids_.find(id);
    return found == ids_.end() ? nullptr : found->second.node;
}

NodeLookups3DS::Id* NodeLookups3DS::Above(const Id& entry)
{
    const std::uint16_t parent = entry.node->parentId;
    if (parent == Node3DS::kNoParent) return nullptr;
    const auto found = ids_.find(parent);
    if (found == ids_.end() || !found->second.node->HasObject()) return nullptr;
    return &found->second;
}

// Each id's node with an object is one link of a chain that ends at a node without a node above it, or runs
// round a cycle. Walks up from every link not yet known until a known one, then numbers the walk back down:
// every link is walked once.
void NodeLookups3DS::FollowChains()
{
    std::vector<Id*> path;
    for (auto& [id, start] : ids_) {
        if (start.chain != 0 || !start.node->HasObject()) continue;
        path.clear();
        int above = 0;
        for (Id* link = &start;;) {
            link->chain = kOnPath;
            path.push_back(link);
            Id* up = Above(*link);
            if (!up) break;
            if (up->chain == kOnPath) {
                above = kMaxChain;  // a cycle: no chain through it ends
                break;
            }
            if (up->chain != 0) {
                above = up->chain;
                break;
            }
            link = up;
        }
        for (auto link = path.rbegin(); link != path.rend(); ++link) {
            above = std::min(above + 1, kMaxChain + 1);
            (*link)->chain = above;
        }
    }
}

Node3DS* NodeLookups3DS::ParentOf(const Node3DS& node) const
{
    if (node.parentId == Node3DS::kNoParent) return nullptr;
    const auto found = ids_.find(node.parentId);
    if (found == ids_.end() || !found->second.node->HasObject() || found->second.chain > kMaxChain) return nullptr;
    return found->second.node;
}

void NodeLookups3DS::IndexTargets()
{
    const size_t count = targets_.size();
    firstTarget_.assign(2 * count, 0);
    for (size_t i = 0; i < count; ++i) firstTarget_[count + i] = static_cast<int>(i);
    for (size_t k = count; k-- > 1;) {
        const int a = firstTarget_[2 * k];
        const int b = firstTarget_[2 * k + 1];
        firstTarget_[k] = targets_[static_cast<size_t>(a)].order < targets_[static_cast<size_t>(b)].order ? a : b;
    }
}

Node3DS* NodeLookups3DS::TargetOf(std::string_view name) const
{
    // The names that begin with name form one run of the sorted entries.
    const auto first = std::lower_bound(targets_.begin(), targets_.end(), name,
                                        [](const Target& t, std::string_view n) { return NameOf(*t.node) < n; });
    const auto last = std::partition_point(first, targets_.end(), [&](const Target& t) {
        return NameOf(*t.node).substr(0, name.size()) == name;
    });
    if (first == last) return nullptr;
    // The smallest order over leaves [from, to) of the tree, climbing from both ends.
    const size_t count = targets_.size();
    size_t from = static_cast<size_t>(first - targets_.begin()) + count;
    size_t to = static_cast<size_t>(last - targets_.begin()) + count;
    int best = firstTarget_[from];
    const auto take = [&](size_t k) {
        const int candidate = firstTarget_[k];
        if (targets_[static_cast<size_t>(candidate)].order < targets_[static_cast<size_t>(best)].order)
            best = candidate;
    };
    for (; from < to; from /= 2, to /= 2) {
        if (from & 1) take(from++);
        if (to & 1) take(--to);
    }
    return targets_[static_cast<size_t>(best)].node;
}
