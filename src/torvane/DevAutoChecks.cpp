#include "torvane/DevAuto.h"

#include "foundation/Debug.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

QenStr PartEntry(const PartData& part)
{
    QenStr entry;
    entry.Format("\"%s\" <%i>", part.name.c_str(), part.id);
    return entry;
}

// The number of entries of a dependency list: up to its first negative one, at most 16.
int DepCount(const int (&deps)[PartData::kMaxDeps])
{
    int count = 0;
    while (count < PartData::kMaxDeps && deps[count] >= 0)
        ++count;
    return count;
}

}  // namespace

void DevAuto::CheckMeshes()
{
    // For each mesh, the first two parts (in list order) that carry it.
    std::unordered_map<const Mesh*, std::pair<unsigned, unsigned>> carriers;
    constexpr unsigned kNone = ~0u;
    for (unsigned i = 0; i < parts.Count(); ++i) {
        auto [entry, added] = carriers.try_emplace(parts[i]->mesh, i, kNone);
        if (!added && entry->second.second == kNone)
            entry->second.second = i;
    }
    for (unsigned i = 0; i < parts.Count(); ++i) {
        const PartData& part = *parts[i];
        if (part.mesh == nullptr) {
            Fatal(QenStr("Couldn't find mesh for part: ") + part.name);
            return;
        }
        const auto [first, second] = carriers.at(part.mesh);
        const unsigned other = first != i ? first : second;
        if (other != kNone) {
            Fatal(QenStr("Shared meshes are not allowed: ") + part.name + " : " + parts[other]->name);
            return;
        }
    }
}

QenStr DevAuto::FindAttachCycle() const
{
    // The first part of each id, as the game model looks parts up.
    std::unordered_map<int, unsigned> byId;
    for (unsigned i = 0; i < parts.Count(); ++i)
        byId.try_emplace(parts[i]->id, i);

    // Depth-first over the attach dependencies with an explicit stack; a dependency met again while it is on
    // the stack closes a cycle.
    enum class Mark { kNew, kOnStack, kDone };
    std::vector<Mark> marks(parts.Count(), Mark::kNew);
    struct Frame {
        unsigned part;
        int nextDep;
    };
    std::vector<Frame> stack;
    for (unsigned start = 0; start < parts.Count(); ++start) {
        if (marks[start] != Mark::kNew)
            continue;
        stack.push_back({start, 0});
        marks[start] = Mark::kOnStack;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const PartData& part = *parts[frame.part];
            if (frame.nextDep >= DepCount(part.attachDeps)) {
                marks[frame.part] = Mark::kDone;
                stack.pop_back();
                continue;
            }
            const auto found = byId.find(part.attachDeps[frame.nextDep++]);
            if (found == byId.end())
                continue;
            const unsigned dep = found->second;
            if (marks[dep] == Mark::kNew) {
                marks[dep] = Mark::kOnStack;
                stack.push_back({dep, 0});
            } else if (marks[dep] == Mark::kOnStack) {
                size_t from = 0;
                while (stack[from].part != dep)
                    ++from;
                QenStr chain;
                for (size_t k = from; k < stack.size(); ++k)
                    chain += PartEntry(*parts[stack[k].part]) + " -> ";
                return chain + PartEntry(*parts[dep]);
            }
        }
    }
    return QenStr();
}

void DevAuto::CheckDependencies()
{
    const QenStr cycle = FindAttachCycle();
    if (!cycle.IsEmpty()) {
        Fatal(QenStr("Dependency error: attach dependency cycle: ") + cycle);
        return;
    }
}
