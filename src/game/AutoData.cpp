/*
 * Loads a car model's data from its tag file. ReadHeader reads only the id, name and minimum skill
 * for a registry scan, while LoadFull reads the whole CARDATA block through ReadRecords into part
 * models, textures, materials, meshes and ignition sounds. LoadFull then links meshes to part
 * models by case-folded name, puts every mesh under one of two root objects and, on 8-bit
 * displays, changes material shading and flags. FindPartData finds part models by number through
 * an index that is rebuilt when the part count changes or an entry no longer matches. Textures,
 * materials, meshes and roots built in full are handed to RunKeeper under kModels.
 */
#include "game/AutoData.h"

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Object3D.h"
#include "engine/Texture.h"
#include "foundation/AsciiCase.h"
#include "game/GeometryChunks.h"
#include "game/ModelLog.h"
#include "game/MultiMat.h"
#include "game/PaintOn.h"
#include "game/PaintOnMarker.h"
#include "game/PartData.h"
#include "game/Resourcer.h"
#include "game/RunKeeper.h"
#include "tagfile/ForEachChild.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/Tags.h"

#include <cmath>
#include <string>
#include <utility>

namespace {

std::string Folded(const char* text)
{
    // Folding to ASCII upper case makes names compare without regard to case: "Hood" and "HOOD"
    // give the same key.
    std::string folded(text);
    for (char& c : folded)
        c = FoldToAsciiUpper(c);
    return folded;
}

const char* MeshName(const Mesh* mesh)
{
    return mesh->name.c_str();
}

// Each material of the mesh's geometry that is not a paint-on material gets the flag.
void FlagMeshMaterials(Mesh* mesh, unsigned flag)
{
    Geometry* geometry = mesh->geometry;
    if (geometry == nullptr)
        return;
    for (int p = 0; p < geometry->polygonCount; ++p) {
        Material* material = geometry->polygons[p].material;
        // Paint-on materials are left unflagged; a material shared by several polygons is flagged
        // again with no further effect.
        if (material != nullptr && !IsPaintOnMaterial(material))
            material->flags |= flag;
    }
}

}  // namespace

AutoData::AutoData(QenStr file, std::filesystem::path standIn)
    : parts(0, DeletePartData, 16), autoMeshes(0, NoDelete<Mesh>, 16), specMeshes(0, NoDelete<Mesh>, 16),
      textures(0, NoDelete<Texture>, 16), standInFile_(std::move(standIn))
{
    // The header is read at construction, so id, name and minSkill are known before any full load.
    ModelProgress(QenStr("AutoData created: \"") + file + "\"");
    fileName = file;
    minSkill = 0;
    ReadHeader();
}

AutoData::AutoData()
    : parts(0, DeletePartData, 16), autoMeshes(0, NoDelete<Mesh>, 16), specMeshes(0, NoDelete<Mesh>, 16),
      textures(0, NoDelete<Texture>, 16)
{
}

AutoData::~AutoData() = default;

void AutoData::ReadHeader()
{
    // One reader for every header of a registry scan: its read-ahead window is allocated once, not per file.
    static TagFileReader reader;
    // Closer closes the shared reader on every way out of this function, the early return
    // included, so each header starts from a closed reader.
    struct Closer {
        ~Closer() { reader.Close(); }
    } closer;
    // An open result other than 1, or a file without a CARDATA chunk, leaves the header fields as
    // they were.
    if (OpenCarFile(reader) != 1 || !reader.Find(CARDATA.Id()))
        return;
    // The whole block, as the full load reads it, so that both keep the same number when a value comes twice.
    ForEachChild(reader, [&](int tag) {
        if (tag == CD_ID.Id())
            reader.ReadInt(&id);
        else if (tag == CD_NAME.Id())
            reader.ReadString(&name);
        else if (tag == CD_MINSKILL.Id())
            reader.ReadInt(&minSkill);
        else
            reader.Skip();
    });
}

int AutoData::OpenCarFile(TagFileReader& reader) const
{
    return standInFile_.empty() ? reader.Open(fileName, CARFILE.Id()) : reader.OpenHostFile(standInFile_, CARFILE.Id());
}

void AutoData::ReadRecords(Records records)
{
    // In header-only mode the id, name, minimum skill and part models are still read; every other
    // record is skipped.
    const bool all = records == Records::All;
    TagFileReader reader;
    // Materials are listed only for this read, so that mesh and part records can name them by
    // their place in the file; RunKeeper keeps them alive.
    PtrArray<Material> materials(0, NoDelete<Material>, 16);
    // Append keeps file order (Add would fill an empty slot first). A texture or material that cannot be built
    // keeps its slot, empty, so the numbers after it still name the file's records.
    if (OpenCarFile(reader) == 1 && reader.Find(CARDATA.Id())) {
        ForEachChild(reader, [&](int tag) {
            if (tag == CD_ID.Id()) {
                reader.ReadInt(&id);
            } else if (tag == CD_NAME.Id()) {
                reader.ReadString(&name);
            } else if (tag == CD_MINSKILL.Id()) {
                reader.ReadInt(&minSkill);
            } else if (tag == CD_PARTDATA.Id()) {
                auto* part = new PartData;
                parts.Append(part);
                part->Load(reader, materials);
            } else if (!all) {
                reader.Skip();
            } else if (tag == CD_TEXTURE.Id()) {
                // A texture that cannot be read is appended as an empty entry, keeping later
                // texture numbers in step with the file.
                textures.Append(RunKeeper::Keep(RunKeeper::kModels, ReadTextureChunk(reader).release()));
            } else if (tag == CD_MATERIAL.Id()) {
                materials.Append(RunKeeper::Keep(RunKeeper::kModels, ReadMaterialChunk(reader, textures).release()));
            } else if (tag == CD_AUTOMESH.Id()) {
                RunKeeper::Keep(RunKeeper::kModels, ReadMeshChunk(reader, autoMeshes, materials));
            } else if (tag == CD_SPECMESH.Id()) {
                RunKeeper::Keep(RunKeeper::kModels, ReadMeshChunk(reader, specMeshes, materials));
            } else if (tag == CD_SOUND_IGNITION.Id()) {
                ReadIgnitionSound(reader);
            } else {
                reader.Skip();
            }
        });
    }
    PartsChanged();
}

void AutoData::LoadFull()
{
    ModelProgress(QenStr("AutoData for \"") + name + "\" loading full..");
    ReadRecords(Records::All);

    // Linking needs the meshes read above; each part model then takes the model's id and gathers
    // its paint-on polygons.
    LinkMeshesToParts();
    for (unsigned i = 0; i < parts.Count(); ++i) {
        if (parts[i] == nullptr)
            continue;
        parts[i]->autoId = id;
        parts[i]->CollectPaintOnPolygons();
    }
    // specMeshes is padded with nulls to the length of autoMeshes, so both lists can be walked by
    // one index.
    while (specMeshes.Count() < autoMeshes.Count())
        specMeshes.Append(nullptr);

    autoRoot = RunKeeper::Keep(RunKeeper::kModels, new Object3D);
    specRoot = RunKeeper::Keep(RunKeeper::kModels, new Object3D);
    for (unsigned i = 0; i < autoMeshes.Count(); ++i) {
        Mesh* mesh = autoMeshes[i];
        if (mesh != nullptr) {
            // Each mesh leaves any earlier parent before it joins its root, is updated, and has
            // its normals recomputed.
            mesh->Detach();
            mesh->AttachTo(autoRoot);
            mesh->Update();
            mesh->geometry->ComputeNormals();
        }
        Mesh* spec = i < specMeshes.Count() ? specMeshes[i] : nullptr;
        if (spec != nullptr) {
            spec->Detach();
            spec->AttachTo(specRoot);
            spec->Update();
            spec->geometry->ComputeNormals();
        }
    }

    Mesh* model = FindModelMesh();
    // On 8-bit displays, the "model" mesh's materials get shade mode 0, MarkMaterials runs, and
    // 0x1000 is set on textured part materials and on materials of meshes whose second name
    // character is '0'.
    if (Display8Bit) {
        if (model != nullptr) {
            Geometry* geometry = model->geometry;
            for (int p = 0; p < geometry->polygonCount; ++p) {
                Material* material = geometry->polygons[p].material;
                if (material != nullptr && material != PaintOnMarker())
                    material->SetShadeMode(0);
            }
        }
        MarkMaterials();
        for (unsigned i = 0; i < parts.Count(); ++i) {
            PartData* part = parts[i];
            if (part == nullptr || part->multiMat == nullptr)
                continue;
            PtrArray<Material>& list = part->multiMat->materials;
            for (unsigned m = 0; m < list.Count(); ++m) {
                Material* material = list[m];
                if (material != nullptr && !IsPaintOnMaterial(material) && material->texture1 != nullptr)
                    material->flags |= 0x1000u;
            }
        }
        for (unsigned i = 0; i < autoMeshes.Count(); ++i) {
            Mesh* mesh = autoMeshes[i];
            if (mesh == nullptr)
                continue;
            const char* meshName = MeshName(mesh);
            // meshName[1] is read only after meshName[0] is found non-empty, so a blank name stops
            // at its terminator.
            if (meshName[0] != '\0' && meshName[1] == '0')
                FlagMeshMaterials(mesh, 0x1000u);
        }
    }

    loadedFull = true;
    ModelProgress("..Done");
}

void AutoData::LinkMeshesToParts()
{
    // Mesh name, case-folded -> the first part model naming it.
    std::unordered_map<std::string, PartData*> byMeshName;
    // emplace keeps the first part model for each folded name; later part models naming the same
    // mesh get no mesh.
    for (unsigned i = 0; i < parts.Count(); ++i) {
        if (parts[i] != nullptr)
            byMeshName.emplace(Folded(parts[i]->meshName.c_str()), parts[i]);
    }
    for (unsigned i = 0; i < autoMeshes.Count(); ++i) {
        Mesh* mesh = autoMeshes[i];
        if (mesh == nullptr)
            continue;
        const auto found = byMeshName.find(Folded(MeshName(mesh)));
        if (found == byMeshName.end())
            continue;
        // A match sets both the pointer and the index in autoMeshes; when two meshes fold to one
        // name, the later one wins.
        found->second->mesh = mesh;
        found->second->meshIndex = static_cast<int>(i);
    }
}

void AutoData::BuildPartIndex()
{
    // partIndex_ maps part number to list slot, and partIndexCount_ records the list size when it
    // was built, so an Append forces a rebuild on the next lookup.
    partIndex_.clear();
    partIndex_.reserve(parts.Count());
    for (unsigned i = 0; i < parts.Count(); ++i) {
        if (parts[i] != nullptr)
            partIndex_.emplace(parts[i]->id, i);
    }
    partIndexCount_ = parts.Count();
}

PartData* AutoData::FindPartData(int modelNumber)
{
    if (partIndexCount_ != parts.Count())
        BuildPartIndex();
    const auto found = partIndex_.find(modelNumber);
    if (found != partIndex_.end()) {
        PartData* part = parts[found->second];
        // The slot must still hold that number, since a list changed without a change in count
        // leaves the slots stale.
        if (part != nullptr && part->id == modelNumber)
            return part;
    }
    // The list changed behind the index: look again from the start.
    BuildPartIndex();
    const auto again = partIndex_.find(modelNumber);
    if (again != partIndex_.end())
        return parts[again->second];
    QenStr message;
    message.Format("Tried to find non-existent PartData with ModelNumber == %d", modelNumber);
    // If control comes back from the fatal report, callers get nullptr.
    ModelFatal(__FILE__, __LINE__, message);
    return nullptr;
}

void AutoData::ReadIgnitionSound(TagFileReader& reader)
{
    // Only the part id is read from an ignition record; ApplyDefaultSounds later fills in a
    // missing sound.
    auto* sound = new IgnitionSound;
    ForEachChild(reader, [&](int tag) {
        if (tag == IS_PARTID.Id())
            reader.ReadInt(&sound->partId);
        else
            reader.Skip();
    });
    sounds.ignition.Append(sound);
}

void AutoData::ApplyDefaultSounds(const SoundSet& defaults)
{
    // Each of the three sound slots left empty takes the default's, and every ignition entry
    // without a sound takes default slot 2.
    for (int i = 0; i < 3; ++i) {
        if (sounds.sounds[i] == nullptr)
            sounds.sounds[i] = defaults.sounds[i];
    }
    for (unsigned i = 0; i < sounds.ignition.Count(); ++i) {
        IgnitionSound* entry = sounds.ignition[i];
        if (entry != nullptr && entry->sound == nullptr)
            entry->sound = defaults.sounds[2];
    }
}

Mesh* AutoData::FindModelMesh()
{
    for (unsigned i = 0; i < autoMeshes.Count(); ++i) {
        Mesh* mesh = autoMeshes[i];
        // Matched with case, unlike the case-folded names in LinkMeshesToParts.
        if (mesh != nullptr && std::string(MeshName(mesh)) == "model")
            return mesh;
    }
    return nullptr;
}

void AutoData::ShowModelMesh()
{
    if (Mesh* model = FindModelMesh())
        model->ClearHidden();
}

void AutoData::HideModelMesh()
{
    if (Mesh* model = FindModelMesh())
        model->SetHidden();
}

void AutoData::PrelightMeshes()
{
    // Each vertex is shaded grey by the absolute dot product of its normal, taken through the
    // mesh's local transform, with (0.5, 0.5, 0.5): a transformed normal of (1, 0, 0) gives 0.5.
    const Vector3 light(0.5f, 0.5f, 0.5f);
    for (unsigned i = 0; i < autoMeshes.Count(); ++i) {
        Mesh* mesh = autoMeshes[i];
        if (mesh == nullptr)
            continue;
        Geometry* geometry = mesh->geometry;
        geometry->ComputeNormals();
        for (int v = 0; v < geometry->vertexCount; ++v) {
            Vertex& vertex = geometry->vertices[v];
            const float s = std::fabs(light.Dot(vertex.normal * mesh->local));
            vertex.colour.Set(s, s, s);
        }
    }
}

void AutoData::MarkMaterials()
{
    for (unsigned i = 0; i < autoMeshes.Count(); ++i) {
        Mesh* mesh = autoMeshes[i];
        // Meshes whose names begin with '$' get 0x800 on their non-paint-on materials and
        // lightMask 0; part models in region 2 get the same flag on each multi-material entry
        // except the marker.
        if (mesh == nullptr || MeshName(mesh)[0] != '$')
            continue;
        FlagMeshMaterials(mesh, 0x800u);
        mesh->lightMask = 0;
    }
    for (unsigned i = 0; i < parts.Count(); ++i) {
        PartData* part = parts[i];
        if (part == nullptr || part->region != 2 || part->multiMat == nullptr)
            continue;
        PtrArray<Material>& list = part->multiMat->materials;
        for (unsigned m = 0; m < list.Count(); ++m) {
            Material* material = list[m];
            if (material != nullptr && material != PaintOnMarker())
                material->flags |= 0x800u;
        }
    }
}
