#include "torvane/DevAuto.h"

#include "foundation/Debug.h"
#include "game/AttachCheck.h"
#include "game/Auto.h"
#include "game/AutoRegistry.h"
#include "game/PartModels.h"
#include "game/Resourcer.h"
#include "platform/FileReplace.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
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

void Log(const QenStr& text)
{
    if (LogStream != nullptr)
        LogStream->Begin(__FILE__, __LINE__) << text << DebugBuffer::End;
}

// The game's test of a complete car (no part that is not custom and not installed can be attached), passing
// over accessories as well: the check never installs them, so an attachable accessory must not count as missing.
//
// The check only ever adds parts, so a part that is installed, or whose mutual-exclusion set is taken, never
// becomes attachable again: it leaves the candidates for good, and each test goes over the candidates left. The
// test after every installed part thus costs about the parts still waiting for a dependency, not all parts.
class CompletenessTest {
public:
    explicit CompletenessTest(const PtrArray<PartData>& parts)
    {
        for (unsigned i = 0; i < parts.Count(); ++i) {
            if (!parts[i]->custom && parts[i]->special != 4)
                candidates_.push_back(parts[i]);
        }
        next_.resize(candidates_.size() + 1);
        for (size_t i = 0; i < next_.size(); ++i)
            next_[i] = i;
    }

    bool NothingAttachable(Auto& car)
    {
        for (size_t i = Left(0); i < candidates_.size(); i = Left(i + 1)) {
            const int id = candidates_[i]->id;
            if (car.FindPart(id) != nullptr) {
                next_[i] = i + 1;
                continue;
            }
            AttachCheck check;
            if (car.CanAttach(id, check))
                return false;
            if (check.code == 5)
                next_[i] = i + 1;
        }
        return true;
    }

private:
    // The first candidate left from i on (candidates_.size() when none), shortening the way for the next search.
    size_t Left(size_t i)
    {
        while (next_[i] != i) {
            next_[i] = next_[next_[i]];
            i = next_[i];
        }
        return i;
    }

    std::vector<const PartData*> candidates_;
    // next_[i] == i while candidate i is left; otherwise a later index to look at instead. The last entry stands
    // for the end.
    std::vector<size_t> next_;
};

// Explanations longer than a message can hold stop growing here (a message keeps its first 511 characters).
constexpr int kExplanationLimit = 2048;

void AppendExplanation(QenStr& text, const QenStr& more)
{
    if (text.Length() < kExplanationLimit)
        text += more;
}

}  // namespace

void DevAuto::CheckDependencyIds()
{
    // Every lookup by id finds the first part with it: a second part of that id could never be attached or
    // removed by its own rules.
    std::unordered_map<int, unsigned> ids;
    for (unsigned i = 0; i < parts.Count(); ++i) {
        const auto [first, added] = ids.try_emplace(parts[i]->id, i);
        if (added)
            continue;
        // An id that does not read as a number leaves a part with the id -1.
        Fatal(QenStr("Two parts with one id: ") + PartEntry(*parts[first->second]) + " and " + PartEntry(*parts[i]) +
              (parts[i]->id == -1 ? " (a Part# that is not a number gives the id -1)" : ""));
        return;
    }
    for (unsigned i = 0; i < parts.Count(); ++i) {
        const PartData& part = *parts[i];
        const std::pair<const int(*)[PartData::kMaxDeps], const char*> lists[] = {{&part.attachDeps, "attach"},
                                                                                   {&part.removeDeps, "remove"}};
        for (const auto& [deps, kind] : lists) {
            const int count = DepCount(*deps);
            for (int k = 0; k < count; ++k) {
                if (ids.count((*deps)[k]) != 0)
                    continue;
                QenStr text;
                text.Format("Unknown %s dependency %d for part: %d \"%s\"", kind, (*deps)[k], part.id,
                            part.name.c_str());
                Fatal(text);
                return;
            }
        }
    }
}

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

bool DevAuto::ExplainAttach(Auto* car, int partId, QenStr& text)
{
    ExplainedParts explained;
    return Explain(car, partId, text, explained);
}

bool DevAuto::Explain(Auto* car, int partId, QenStr& text, ExplainedParts& explained)
{
    // The car does not change while a part is explained, so a part met again (dependency trees may share
    // subtrees, which would make the walk exponential) gets the explanation it got before.
    if (const auto found = explained.find(partId); found != explained.end()) {
        AppendExplanation(text, found->second.second);
        return found->second.first;
    }
    QenStr own;
    const bool attachable = ExplainOnce(car, partId, own, explained);
    AppendExplanation(text, own);
    explained[partId] = {attachable, own};
    return attachable;
}

bool DevAuto::ExplainOnce(Auto* car, int partId, QenStr& text, ExplainedParts& explained)
{
    const PartData* part = FindPartData(partId);
    if (part == nullptr)
        return false;
    text += PartEntry(*part);
    AttachCheck check;
    if (car->CanAttach(partId, check)) {
        text += " (Attached. OKAY!)";
        return true;
    }
    if (part->custom) {
        text += " (Custom. OKAY!)";
        return true;
    }
    if (check.code == 1)
        return true;
    if (check.code == 5)
        text += " (Mutual Exclusive conflict: ";
    else if (check.code == 2)
        text += " (Attach Dependency couldn't be met: ";
    for (int k = 0; k < check.count; ++k) {
        if (check.code == 2) {
            if (Explain(car, check.partIds[k], text, explained))
                return true;
        } else {
            const PartData* other = FindPartData(check.partIds[k]);
            if (other == nullptr)
                return false;
            AppendExplanation(text, PartEntry(*other));
        }
        if (k + 1 < check.count)
            AppendExplanation(text, ", ");
    }
    AppendExplanation(text, ")");
    return false;
}

void DevAuto::CheckDependencies()
{
    // A cycle would have the game's rules and the explanation recurse without end: refused before anything is
    // installed.
    const QenStr cycle = FindAttachCycle();
    if (!cycle.IsEmpty()) {
        Fatal(QenStr("Dependency error: attach dependency cycle: ") + cycle);
        return;
    }

    // The registry reads the staged car file as the car file it will become, while other processes go on seeing
    // the earlier one.
    std::optional<CarFileStandIn> standIn;
    if (stagedCar_ != nullptr)
        standIn = CarFileStandIn{stagedCar_->Target().filename().string(), stagedCar_->TemporaryPath()};
    InitAllAutoData(standIn ? &*standIn : nullptr);
    // The check reads the model back by its id: another car file with the same id would be tested instead.
    const QenStr ownFile = standIn ? DataDir + "Cars\\" + standIn->name.c_str() : CarFilePath();
    for (unsigned i = 0; i < AllAutoData.Count(); ++i) {
        const AutoData* other = AllAutoData[i];
        if (other != nullptr && other->id == id && other->fileName != ownFile) {
            QenStr text;
            text.Format("Car id %d is also used by the car file: %s", id, other->fileName.c_str());
            Fatal(text);
            return;
        }
    }

    // The rules read the part records alone: the model is completed with them, not with every mesh and texture
    // just written.
    if (AutoData* model = FindAutoData(id, false); model != nullptr && !model->loadedFull)
        LoadPartModels(*model);
    auto car = std::make_unique<Auto>(id);
    CompletenessTest complete(parts);
    for (unsigned i = 0; i < parts.Count(); ++i) {
        const PartData& part = *parts[i];
        if (part.special == 4 || part.custom)
            continue;
        if (car->AddPart(part.id, 3.0f, 0.0f, 99999, false)) {
            if (complete.NothingAttachable(*car))
                break;
            continue;
        }
        AttachCheck check;
        car->CanAttach(part.id, check);
        if (check.code == 1 || check.code == 5)
            continue;
        QenStr text;
        if (ExplainAttach(car.get(), part.id, text)) {
            Log(QenStr("Dep tree expanded safely: ") + text);
            continue;
        }
        Fatal(QenStr("Dependency error: ") + text);
        return;
    }
    if (!complete.NothingAttachable(*car)) {
        Fatal("Dependency error: Could not build complete auto.");
        return;
    }
}
