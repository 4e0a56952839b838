/*
 * Keeps one car's installed parts and the rules for putting parts on and taking them off.
 * installed_ maps each part model number to one installed part, and bitCount_ counts, for each
 * mutual-exclusion bit, the installed parts holding it; AddInstalled and RemoveInstalled keep both
 * in step with parts, and PartsChanged rebuilds them. CanAttach and CanRemove fill an AttachCheck
 * from those lookups, while AddPart and RemovePart walk dependency chains on explicit stacks
 * rather than by recursion. Init binds the model and makes a fresh paint-on texture and material,
 * which FreePaintOn undoes, handing the model's polygons back to the marker.
 */
#include "game/Auto.h"

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Polygon.h"
#include "engine/RandomFloat.h"
#include "engine/Texture.h"
#include "game/AutoData.h"
#include "game/AutoRegistry.h"
#include "game/Conditions.h"
#include "game/GeometryChunks.h"
#include "game/ModelLog.h"
#include "game/PaintOn.h"
#include "game/PaintOnMarker.h"
#include "game/Part.h"
#include "game/PartData.h"
#include "tagfile/ForEachChild.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Dependency lists (attachDeps, removeDeps) hold at most this many entries; a negative entry ends
// a shorter list.
constexpr int kMaxDeps = 16;

}  // namespace

Auto::Auto(int modelNumber) : parts(0, NoDelete<Part>, 16)
{
    Init(modelNumber);
}

Auto::~Auto()
{
    // Each installed part is deleted here before the list is cleared; the paint-on material goes
    // last, after its polygons are handed back to the marker.
    for (unsigned i = 0; i < parts.Count(); ++i)
        delete parts[i];
    parts.Clear();
    FreePaintOn();
}

void Auto::FreePaintOn()
{
    // Nothing to undo when no paint-on material exists, as on a second call, since the pointer is
    // reset to null at the end.
    if (paintOnMaterial == nullptr)
        return;
    // The model's meshes outlive the car: every polygon still pointing at this car's material gets the marker
    // back, part meshes included.
    if (model != nullptr) {
        for (PtrArray<Mesh>* list : {&model->autoMeshes, &model->specMeshes}) {
            for (unsigned i = 0; i < list->Count(); ++i) {
                Mesh* mesh = (*list)[i];
                if (mesh == nullptr || mesh->geometry == nullptr)
                    continue;
                Geometry& geometry = *mesh->geometry;
                for (int p = 0; p < geometry.polygonCount; ++p) {
                    if (geometry.polygons[p].material == paintOnMaterial)
                        geometry.polygons[p].material = PaintOnMarker();
                }
            }
        }
    }
    // The texture pointer is taken before the material is deleted, and the texture manager, which
    // RegisterTextures filled with this texture, is emptied before the texture itself is freed.
    Texture* texture = paintOnMaterial->texture1;
    textures.Clear();
    delete texture;
    delete paintOnMaterial;
    paintOnMaterial = nullptr;
}

void Auto::Init(int modelNumber)
{
    // A car that is initialised again first releases its old paint-on material, so the polygons it
    // was applied to go back to the marker before another model is bound.
    FreePaintOn();
    model = FindAutoData(modelNumber, true);
    if (model == nullptr) {
        QenStr message;
        message.Format("Couldn't find Auto with ModelNumber == %d", modelNumber);
        ModelFatal(__FILE__, __LINE__, message);
    }
    // Init resets these fields but leaves parts, the lookups and CareerNum as they are; Load sets
    // CareerNum from the record.
    IsTop = false;
    PurchaseCost = 0.0f;
    RepairTime = 0;
    RepairCost = 0.0f;
    flagA = false;
    flagB = false;
    CreatePaintOnTexture();
    RegisterTextures();
}

void Auto::CreatePaintOnTexture()
{
    QenStr name;
    // The drawn float is truncated toward zero for the name, so a draw of 4217.6 gives
    // "PaintOnTex4217".
    name.Format("PaintOnTex%i", static_cast<int>(RandomFloat(99999.0f)));
    auto* texture = new Texture(name.c_str(), 256, 256, 16, 1);
    auto* material = new Material;
    material->SetShadeMode(2);
    material->SetAlphaMode(0);
    material->flags |= 2u;
    material->texture1 = texture;
    paintOnMaterial = material;
    // The blank texture starts zeroed, which in its 5-6-5 format is black: it is painted black already.
}

void Auto::RegisterTextures()
{
    // The car's own paint-on texture is registered first, then each non-null model texture;
    // callers empty the manager before calling again, as FreePaintOn and Load do.
    if (paintOnMaterial != nullptr && paintOnMaterial->texture1 != nullptr)
        textures.Add(paintOnMaterial->texture1);
    if (model == nullptr)
        return;
    for (unsigned i = 0; i < model->textures.Count(); ++i) {
        if (model->textures[i] != nullptr)
            textures.Add(model->textures[i]);
    }
}

void Auto::ApplyPaintOnTexture()
{
    if (model == nullptr)
        return;
    for (unsigned i = 0; i < model->autoMeshes.Count(); ++i) {
        Mesh* mesh = model->autoMeshes[i];
        if (mesh == nullptr || mesh->geometry == nullptr)
            continue;
        const char* name = mesh->name.c_str();
        // Only meshes whose names begin with "$0" take the paint-on material; an empty name fails
        // the first test, so name[1] is never read past its terminator.
        if (name[0] != '$' || name[1] != '0')
            continue;
        Geometry& geometry = *mesh->geometry;
        for (int p = 0; p < geometry.polygonCount; ++p) {
            // Polygons carrying a paint-on material, as IsPaintOnMaterial judges, are pointed at
            // this car's own material; FreePaintOn later points them back at the marker.
            if (IsPaintOnMaterial(geometry.polygons[p].material))
                geometry.polygons[p].material = paintOnMaterial;
        }
    }
}

void Auto::PartsChanged()
{
    // Everything is rebuilt from scratch: non-null parts are entered again in list order, so each
    // number maps to its first part and sharedNumbers_ is set only if a duplicate is still on the
    // car.
    installed_.clear();
    sharedNumbers_ = false;
    bitCount_.fill(0);
    for (unsigned i = 0; i < parts.Count(); ++i) {
        if (parts[i] != nullptr)
            AddInstalled(parts[i]);
    }
}

void Auto::AddInstalled(Part* part)
{
    if (part->model == nullptr)
        return;
    // emplace keeps the first part for a number; a second one only raises sharedNumbers_, which
    // makes RemoveInstalled look for a replacement.
    if (!installed_.emplace(part->model->id, part).second)
        sharedNumbers_ = true;
    // Each set bit of the part's mutexSet counts one more holder: mask 0b101 raises bitCount_[0]
    // and bitCount_[2]. Counts, unlike a single bitmask, still show a bit held after one of two
    // holders leaves.
    const unsigned mask = static_cast<unsigned>(part->model->mutexSet);
    for (int bit = 0; bit < 32; ++bit) {
        if (mask & (1u << bit))
            ++bitCount_[bit];
    }
}

void Auto::RemoveInstalled(Part* part)
{
    if (part->model == nullptr)
        return;
    const int number = part->model->id;
    const auto found = installed_.find(number);
    // Only the part that installed_ names is erased; when a different part of the same number was
    // indexed, the entry stays. The set bits are counted down either way.
    if (found != installed_.end() && found->second == part) {
        installed_.erase(found);
        // A loaded record can hold two parts of one number: the next one on the car is found from now on.
        for (unsigned i = 0; sharedNumbers_ && i < parts.Count(); ++i) {
            Part* other = parts[i];
            if (other != nullptr && other != part && other->model != nullptr && other->model->id == number) {
                installed_.emplace(number, other);
                break;
            }
        }
    }
    const unsigned mask = static_cast<unsigned>(part->model->mutexSet);
    for (int bit = 0; bit < 32; ++bit) {
        if (mask & (1u << bit))
            --bitCount_[bit];
    }
}

bool Auto::Occupied(int mask) const
{
    // True at the first bit that is both in mask and held by an installed part; a mask of 0 is
    // never occupied.
    const unsigned bits = static_cast<unsigned>(mask);
    for (int bit = 0; bit < 32; ++bit) {
        if ((bits & (1u << bit)) && bitCount_[bit] > 0)
            return true;
    }
    return false;
}

int Auto::MutexSetOf(int partModel)
{
    if (model == nullptr)
        return 0;
    PartData* data = model->FindPartData(partModel);
    // 0 means the part belongs to no set, so Occupied and FindPartInSlot treat it as free.
    return data != nullptr ? data->mutexSet : 0;
}

Part* Auto::FindPart(int partModel) const
{
    const auto found = installed_.find(partModel);
    return found != installed_.end() ? found->second : nullptr;
}

Part* Auto::FindPartInSlot(int partModel)
{
    const int mask = MutexSetOf(partModel);
    // A part with no set, or whose set bits no installed part holds, has no occupant; otherwise
    // the first installed part in list order that shares a bit is returned.
    if (mask == 0 || !Occupied(mask))
        return nullptr;
    for (unsigned i = 0; i < parts.Count(); ++i) {
        Part* part = parts[i];
        if (part != nullptr && part->model != nullptr && (part->model->mutexSet & mask) != 0)
            return part;
    }
    return nullptr;
}

bool Auto::CanAttach(int partModel, AttachCheck& out)
{
    // Code 2 is the default: unless an earlier test sets 1 or 5, the ids added below are the
    // missing dependencies, and the check passes only when there are none.
    out.Start(2);
    if (Part* installed = FindPart(partModel)) {
        out.code = 1;
        out.AddId(installed->model->id);
        return false;
    }
    if (Part* occupant = FindPartInSlot(partModel)) {
        out.code = 5;
        out.AddId(occupant->model->id);
        return false;
    }
    // With no model, or no data for the number, the check fails with code 2 and an empty id list.
    PartData* data = model != nullptr ? model->FindPartData(partModel) : nullptr;
    if (data == nullptr)
        return false;
    for (int i = 0; i < kMaxDeps && data->attachDeps[i] >= 0; ++i) {
        const int dep = data->attachDeps[i];
        if (FindPart(dep) != nullptr)
            continue;
        // With amea set, a dependency counts as present when any installed part holds a bit of its
        // set, for example another part in the same slot.
        if (data->amea && Occupied(MutexSetOf(dep)))
            continue;
        out.AddId(dep);
    }
    return out.count == 0;
}

bool Auto::CanAttachPart(Part* part, AttachCheck& out)
{
    if (part == nullptr || part->model == nullptr) {
        out.Start(2);
        return false;
    }
    // A condition of 0 fails with code 4 before any attach rule is consulted.
    if (part->condition == 0) {
        out.Start(4);
        out.AddId(part->model->id);
        return false;
    }
    return CanAttach(part->model->id, out);
}

bool Auto::CanRemove(Part* part, AttachCheck& out)
{
    out.Start(3);
    // A part that is not in this car's list fails with code 3 and an empty id list.
    if (part == nullptr || part->model == nullptr || parts.IndexOf(part) < 0)
        return false;
    ListDependants(*part->model, out);
    return out.count == 0;
}

void Auto::ListDependants(const PartData& data, AttachCheck& out)
{
    // A dependant that is installed and whose set is also held is listed twice; one whose set is
    // held only by some other part is listed once.
    for (int i = 0; i < kMaxDeps && data.removeDeps[i] >= 0; ++i) {
        const int dep = data.removeDeps[i];
        if (FindPart(dep) != nullptr)
            out.AddId(dep);
        if (Occupied(MutexSetOf(dep)))
            out.AddId(dep);
    }
}

bool Auto::AddPart(int partModel, float quality, float range, int maxParts, bool force)
{
    // The condition is drawn between low and high: quality 2 and range 1 give low 1 and high 4,
    // clamped to 3.99, so truncated draws give conditions 1, 2 or 3 before ClampCondition.
    float low = quality - range;
    if (low < 0.0f)
        low = 0.0f;
    float high = static_cast<float>(quality + range + 1.0);
    if (high > 3.99f)
        high = 3.99f;
    const float span = high - low;

    const auto install = [&](int id) {
        const int condition = ClampCondition(static_cast<int>(RandomFloat(span) + low));
        auto* part = new Part(model->id, id, condition);
        parts.Append(part);
        AddInstalled(part);
        // Each install reports whether the car is still below maxParts; that value becomes the
        // answer passed up the stack, so reaching maxParts makes the parts still waiting fail.
        return static_cast<int>(parts.Count()) < maxParts;
    };

    // A part whose attach dependencies are missing waits on a stack while they go on, each in list order and
    // each with its own dependencies first: car files can chain many thousands of parts. A part met again while
    // it waits (a cycle) fails.
    struct Waiting {
        int partModel;
        const PartData* data;
        int nextDep;
    };
    std::vector<Waiting> waiting;
    std::unordered_set<int> waitingIds;
    // The answer for a part when it is known at once; none when the part waits for its dependencies.
    const auto start = [&](int id) -> std::optional<bool> {
        const PartData* data = model != nullptr ? model->FindPartData(id) : nullptr;
        // A part already waiting closes a cycle and fails; unknown parts fail too, and so do
        // custom ones unless force is set.
        if (data == nullptr || (!force && data->custom) || waitingIds.count(id) != 0)
            return false;
        AttachCheck check;
        if (CanAttach(id, check))
            return install(id);
        // Code 1, already installed, counts as success and code 5 fails at once; only code 2,
        // missing dependencies, makes the part wait.
        if (check.code != 2)
            return check.code == 1;
        waiting.push_back({id, data, 0});
        waitingIds.insert(id);
        return std::nullopt;
    };

    // Example: A needs B and B needs C. A waits, then B waits, then C installs; B is checked again
    // and installs, then A.
    std::optional<bool> answer = start(partModel);
    while (!waiting.empty()) {
        Waiting& top = waiting.back();
        // depFailed looks at the answer of the dependency started last; a false one stops the rest
        // of the list and fails the part waiting for it.
        const bool depFailed = answer.has_value() && !*answer;
        // nextDep advances before the dependency starts, so when the stack comes back to this
        // entry it resumes at the following dependency.
        if (!depFailed && top.nextDep < kMaxDeps && top.data->attachDeps[top.nextDep] >= 0) {
            answer = start(top.data->attachDeps[top.nextDep++]);
            continue;
        }
        const int id = top.partModel;
        waitingIds.erase(id);
        waiting.pop_back();
        // A failed dependency fails the part waiting for it (those installed before it stay installed).
        if (depFailed)
            continue;
        // The dependencies may have filled the part's own set: check again.
        AttachCheck check;
        answer = CanAttach(id, check) ? install(id) : check.code == 1;
    }
    // The stack is empty here, so answer holds the outcome for partModel itself, either from start
    // or from its last recheck.
    return *answer;
}

void Auto::AddRandomParts(float quality, float range, float fraction)
{
    if (model == nullptr)
        return;
    // Non-null part models are copied, then taken one at a time from a random position and
    // appended to shuffled, giving a random order.
    std::vector<PartData*> copies;
    copies.reserve(model->parts.Count());
    for (unsigned i = 0; i < model->parts.Count(); ++i) {
        if (model->parts[i] != nullptr)
            copies.push_back(model->parts[i]);
    }
    std::vector<PartData*> shuffled;
    shuffled.reserve(copies.size());
    while (!copies.empty()) {
        const int remaining = static_cast<int>(copies.size());
        // The draw can round up to remaining from 32,769 entries on: keep the index below it.
        int index = static_cast<int>(RandomFloat(static_cast<float>(remaining - 0.001)));
        if (index >= remaining)
            index = remaining - 1;
        if (index < 0)
            index = 0;
        shuffled.push_back(copies[index]);
        copies.erase(copies.begin() + index);
    }
    int notCustom = 0;
    for (PartData* data : shuffled) {
        if (!data->custom)
            ++notCustom;
    }
    // target is the non-custom count times fraction, truncated: 10 such parts and fraction 0.35
    // give 3. The loop stops once the car holds target parts, counting parts already on it and
    // dependencies pulled in.
    const int target = static_cast<int>(notCustom * fraction);
    for (PartData* data : shuffled) {
        if (data->custom)
            continue;
        AddPart(data->id, quality, range, target, false);
        if (static_cast<int>(parts.Count()) >= target)
            break;
    }
}

void Auto::RemovePart(Part* part)
{
    if (part == nullptr)
        return;
    // Each part's slot is looked up by pointer so that removal can blank slots directly; the list
    // keeps its order until Compact at the end.
    std::unordered_map<const Part*, unsigned> slots;
    for (unsigned i = 0; i < parts.Count(); ++i) {
        if (parts[i] != nullptr)
            slots.emplace(parts[i], i);
    }
    if (slots.count(part) == 0)
        return;

    // A part with installed dependants waits on a stack while they come off, each with its own dependants first:
    // car files can chain many thousands of parts. A part met again while it waits (a cycle) is passed over.
    // Each part leaves the lookups as it comes off; the list is compacted once at the end.
    struct Waiting {
        Part* part;
        int nextDep;
    };
    std::vector<Waiting> waiting;
    std::unordered_set<const Part*> waitingParts;
    std::vector<Part*> removed;
    const auto start = [&](Part* next) {
        // A part with no dependants listed starts with nextDep at kMaxDeps and comes off on the
        // next pass of the loop.
        int firstDep = kMaxDeps;
        if (next->model != nullptr) {
            AttachCheck check;
            check.Start(3);
            ListDependants(*next->model, check);
            if (check.count != 0)
                firstDep = 0;
        }
        waiting.push_back({next, firstDep});
        waitingParts.insert(next);
    };

    start(part);
    while (!waiting.empty()) {
        Waiting& top = waiting.back();
        // A dependant is started only while it is still on the car and not already waiting; a
        // waiting one (a cycle) is passed over, and the part above it comes off first.
        if (top.nextDep < kMaxDeps && top.part->model->removeDeps[top.nextDep] >= 0) {
            Part* dependant = FindPart(top.part->model->removeDeps[top.nextDep++]);
            if (dependant != nullptr && slots.count(dependant) != 0 && waitingParts.count(dependant) == 0)
                start(dependant);
            continue;
        }
        Part* done = top.part;
        waiting.pop_back();
        waitingParts.erase(done);
        // The slot is blanked rather than erased, so the slots map stays valid for the parts still
        // to come off; deletion waits until Compact has run.
        parts[slots[done]] = nullptr;
        RemoveInstalled(done);
        removed.push_back(done);
    }
    parts.Compact();
    for (Part* done : removed)
        delete done;
    // Rebuilding also clears sharedNumbers_ once no duplicate number is left on the car.
    PartsChanged();
}

bool Auto::NothingAttachable(int region)
{
    if (model == nullptr)
        return true;
    AttachCheck check;
    // Installed parts are skipped and region 0 means every region; one check record serves every
    // part, since CanAttach restarts it each time.
    for (unsigned i = 0; i < model->parts.Count(); ++i) {
        PartData* data = model->parts[i];
        if (data == nullptr || data->custom || (region != 0 && data->region != region))
            continue;
        if (FindPart(data->id) != nullptr)
            continue;
        if (CanAttach(data->id, check))
            return false;
    }
    return true;
}

int Auto::LowestCondition(int region) const
{
    // 3 is the starting value, so a car with no matching parts reports 3.
    int lowest = 3;
    for (unsigned i = 0; i < parts.Count(); ++i) {
        const Part* part = parts[i];
        if (part == nullptr || part->model == nullptr)
            continue;
        if (region != 0 && part->model->region != region)
            continue;
        if (part->condition < lowest)
            lowest = part->condition;
    }
    return lowest;
}

void Auto::HideAllMeshes()
{
    if (model == nullptr)
        return;
    for (unsigned i = 0; i < model->autoMeshes.Count(); ++i) {
        if (Mesh* mesh = model->autoMeshes[i])
            mesh->SetHidden();
        // Spec meshes are hidden by the same index as auto meshes; the bound test covers a spec
        // list shorter than the auto list.
        if (i < model->specMeshes.Count() && model->specMeshes[i] != nullptr)
            model->specMeshes[i]->SetHidden();
    }
}

// Both arguments are ignored; the call only hides every mesh.
void Auto::HideAllMeshesThen(int, bool)
{
    HideAllMeshes();
}

void Auto::Save(int tag, TagFileWriter& writer)
{
    writer.BeginChunk(tag);
    // A car without a model saves model number 0; parts follow in list order and the paint-on
    // texture comes last.
    writer.WriteInt(CAR_ID.Id(), model != nullptr ? model->id : 0);
    writer.WriteInt(CAR_ISTOP.Id(), IsTop ? 1 : 0);
    writer.WriteInt(CAR_REPAIRTIME.Id(), RepairTime);
    writer.WriteFloat(CAR_REPAIRCOST.Id(), RepairCost);
    writer.WriteFloat(CAR_PURCHASECOST.Id(), PurchaseCost);
    writer.WriteInt(CAR_CAREERNUM.Id(), CareerNum);
    for (unsigned i = 0; i < parts.Count(); ++i) {
        if (parts[i] != nullptr)
            parts[i]->Save(CAR_PART.Id(), writer);
    }
    if (paintOnMaterial != nullptr && paintOnMaterial->texture1 != nullptr)
        WriteTextureChunk(writer, CAR_PAINTONTEX.Id(), *paintOnMaterial->texture1);
    writer.EndChunk();
}

void Auto::Load(TagFileReader& reader)
{
    // The look-ahead stays inside the record: an empty one has no CAR_ID.
    int modelNumber = 0;
    // CAR_ID is read ahead and the position restored because Init must bind the model before any
    // part loads, wherever the ID lies in the record; the main loop then skips CAR_ID.
    if (reader.HoldsChildren()) {
        TagFileReader::Position start;
        reader.SavePosition(start);
        if (reader.FindNext(CAR_ID.Id()))
            reader.ReadInt(&modelNumber);
        reader.RestorePosition(start);
    }
    // A record without CAR_ID passes model number 0 to Init.
    Init(modelNumber);

    ForEachChild(reader, [&](int tag) {
        if (tag == CAR_ISTOP.Id()) {
            reader.ReadBool(&IsTop);
        } else if (tag == CAR_REPAIRTIME.Id()) {
            reader.ReadInt(&RepairTime);
        } else if (tag == CAR_REPAIRCOST.Id()) {
            reader.ReadFloat(&RepairCost);
        } else if (tag == CAR_PURCHASECOST.Id()) {
            reader.ReadFloat(&PurchaseCost);
        } else if (tag == CAR_CAREERNUM.Id()) {
            reader.ReadInt(&CareerNum);
        } else if (tag == CAR_PART.Id()) {
            auto* part = new Part;
            part->Load(reader);
            parts.Append(part);
            // Loaded parts enter the lookups as they come, so a record holding two parts of one
            // number sets sharedNumbers_.
            AddInstalled(part);
        } else if (tag == CAR_PAINTONTEX.Id()) {
            std::unique_ptr<Texture> texture = ReadTextureChunk(reader);
            // A record without a texture keeps the blank one.
            if (texture == nullptr || paintOnMaterial == nullptr)
                return;
            // The blank texture is freed only once a replacement has been read; the manager is
            // emptied first, then refilled with the new texture and the model's textures.
            Texture* blank = paintOnMaterial->texture1;
            textures.Clear();
            delete blank;
            paintOnMaterial->texture1 = texture.release();
            RegisterTextures();
        } else {
            reader.Skip();
        }
    });
}
