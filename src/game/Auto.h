#pragma once

#include "engine/TextureManager.h"
#include "engine/Vector3.h"
#include "foundation/PtrArray.h"
#include "game/AttachCheck.h"
#include "tagfile/Serializable.h"

#include <array>
#include <unordered_map>

class AutoData;
class Material;
class Part;
class PartData;
class Texture;

// One concrete car: a complete car model, the parts installed on it and its own paint-on texture. Owns its
// installed parts, its paint-on texture and material; borrows the model, which must outlive the car. The
// attach and remove rules decide which parts may go on or come off.
class Auto final : public Serializable {
public:
    explicit Auto(int modelNumber);
    Auto(const Auto&) = delete;
    Auto& operator=(const Auto&) = delete;
    ~Auto();

    // Finds the model (fatal "Couldn't find Auto with ModelNumber == " when unknown), clears the state and
    // makes a fresh paint-on texture, replacing the car's previous one.
    void Init(int modelNumber);
    void CreatePaintOnTexture();
    void RegisterTextures();
    void ApplyPaintOnTexture();

    Part* FindPart(int partModel) const;
    Part* FindPartInSlot(int partModel);

    bool CanAttach(int partModel, AttachCheck& out);
    bool CanAttachPart(Part* part, AttachCheck& out);
    bool CanRemove(Part* part, AttachCheck& out);

    // Installs the part and, first, its attach dependencies. A dependency that is itself being added (a cycle)
    // fails. True while fewer than maxParts parts are installed.
    bool AddPart(int partModel, float quality, float range, int maxParts, bool force);
    void AddRandomParts(float quality, float range, float fraction);
    // Removes the part and, first, its installed remove dependencies; a part already being removed (a cycle)
    // is passed over, and a part that is not on the car is left alone.
    void RemovePart(Part* part);

    bool NothingAttachable(int region);
    int LowestCondition(int region) const;
    void HideAllMeshes();
    void HideAllMeshesThen(int value, bool flag);

    void Load(TagFileReader& reader) override;
    void Save(int tag, TagFileWriter& writer) override;

    // Lookups index the installed parts; call this after changing parts other than through the operations
    // above.
    void PartsChanged();

    AutoData* model = nullptr;
    PtrArray<Part> parts;
    Material* paintOnMaterial = nullptr;
    TextureManager textures;
    int RepairTime = 0;
    float RepairCost = 0.0f;
    float PurchaseCost = 0.0f;
    int CareerNum = 0;
    bool IsTop = false;
    bool flagA = false;
    bool flagB = false;
    Vector3 unusedVector;

private:
    void FreePaintOn();
    // Enter a part into the lookups below, and take one out.
    void AddInstalled(Part* part);
    void RemoveInstalled(Part* part);
    // The ids a remove check lists for a part of this model: each remove dependency that is installed, and the
    // same id again when an installed part holds that dependency's set.
    void ListDependants(const PartData& data, AttachCheck& out);
    // True when an installed part's set shares a bit with mask.
    bool Occupied(int mask) const;
    int MutexSetOf(int partModel);

    // Part model number -> first installed part with it.
    std::unordered_map<int, Part*> installed_;
    // Two installed parts share a model number (a loaded record can hold such).
    bool sharedNumbers_ = false;
    // Per set bit: how many installed parts hold it.
    std::array<int, 32> bitCount_{};
};
