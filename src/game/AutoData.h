#pragma once

#include "foundation/PtrArray.h"
#include "foundation/QenStr.h"
#include "game/SoundSet.h"

#include <filesystem>
#include <unordered_map>

class Material;
class Mesh;
class Object3D;
class PartData;
class TagFileReader;
class Texture;

// One car model as stored in one car file: identity, part models, meshes, textures and sounds. The registry
// creates it header-only; LoadFull completes it. Owns its part models and ignition entries; the meshes,
// textures, materials, multi-materials and roots that LoadFull makes live until the end of the run
// (RunKeeper), the lists only borrow them. The car build derives from it and fills the same members.
class AutoData {
public:
    // Reads the header of the car file fileName, or, when standIn is given, of that host file: a car file written
    // but not yet put in place (the car build checks it before it replaces the earlier one). The model is read
    // from standIn from then on.
    explicit AutoData(QenStr fileName, std::filesystem::path standIn = {});
    AutoData();
    AutoData(const AutoData&) = delete;
    AutoData& operator=(const AutoData&) = delete;
    ~AutoData();

    // CD_ID, CD_NAME and CD_MINSKILL of the CARDATA block, the last of each where one comes twice, as LoadFull
    // reads them.
    void ReadHeader();
    void LoadFull();
    // Opens the model's car file in reader (the stand-in when given, else fileName) with the car file's root; the
    // answer is TagFileReader::Open's.
    int OpenCarFile(TagFileReader& reader) const;

    // What a walk of the car file's CARDATA block reads.
    enum class Records {
        // CD_ID, CD_NAME, CD_MINSKILL and the part models; meshes, textures, materials and sounds are passed
        // over, so the part models' multi-materials name no materials.
        PartModels,
        // Every record LoadFull builds from.
        All,
    };
    // The one walk of a car file's CARDATA block, in file order, shared by LoadFull and the part-models load.
    // A file that cannot be opened, or without the block, adds nothing.
    void ReadRecords(Records records);

    // The first part model with that number. An unknown number is fatal ("Tried to find non-existent PartData
    // with ModelNumber == "); null is returned when the fatal output lets the program go on.
    PartData* FindPartData(int modelNumber);
    // Lookups index the part list; call this after changing the list or the part numbers in place.
    void PartsChanged() { partIndexCount_ = kNoIndex; }

    void ReadIgnitionSound(TagFileReader& reader);
    void ApplyDefaultSounds(const SoundSet& defaults);

    // The first car mesh named exactly "model"; null when there is none.
    Mesh* FindModelMesh();
    void ShowModelMesh();
    void HideModelMesh();
    void PrelightMeshes();
    void MarkMaterials();

    int id = 0;
    QenStr name;
    bool loadedFull = false;
    QenStr fileName;
    QenStr unusedText;
    int minSkill = 0;
    OwnedPtrArray<PartData> parts;
    Object3D* autoRoot = nullptr;
    PtrArray<Mesh> autoMeshes;
    Object3D* specRoot = nullptr;
    PtrArray<Mesh> specMeshes;
    int unusedWord = 0;
    SoundSet sounds;
    // In file order; a record that gave no texture keeps its slot, empty, so texture numbers stay the file's.
    PtrArray<Texture> textures;

private:
    static constexpr unsigned kNoIndex = ~0u;

    void BuildPartIndex();
    void LinkMeshesToParts();

    std::filesystem::path standInFile_;
    // Part number -> index of its first part model; valid while partIndexCount_ equals parts.Count().
    std::unordered_map<int, unsigned> partIndex_;
    unsigned partIndexCount_ = kNoIndex;
};
