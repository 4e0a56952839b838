/*
 * Writes a car as a tag file in two steps. StageCarFile gathers every material the meshes and
 * parts use into one table. It then writes textures, materials, meshes, parts and ignition sounds
 * under a single CARDATA chunk, keeping the staged result in stagedCar_. PlaceCarFile later puts
 * that result at CarFilePath and releases it. The mesh and part writers are handed the same
 * material table that was written. WriteCarFile runs both steps back to back with nothing in
 * between.
 */
#include "torvane/DevAuto.h"

#include "engine/Geometry.h"
#include "engine/Mesh.h"
#include "game/GeometryChunks.h"
#include "game/PaintOnMarker.h"
#include "game/PartDataChunks.h"
#include "game/Resourcer.h"
#include "platform/FileReplace.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"
#include "torvane/StagedOutput.h"

namespace {

// Null entries and materials already present are skipped, so each material appears once, at the
// position where it was first met.
void AddOnce(PtrArray<Material>& table, Material* material)
{
    if (material != nullptr && table.IndexOf(material) < 0)
        table.Append(material);
}

void AddMeshMaterials(PtrArray<Material>& table, const Mesh& mesh)
{
    for (Material* material : mesh.geometry->MaterialList())
        AddOnce(table, material);
}

}  // namespace

// Table order is auto meshes, then spec meshes (null slots skipped), then each part's
// multi-material runs; this order fixes the material indexes written.
void DevAuto::BuildMaterialTable(PtrArray<Material>& table) const
{
    for (unsigned i = 0; i < autoMeshes.Count(); ++i)
        AddMeshMaterials(table, *autoMeshes[i]);
    for (unsigned i = 0; i < specMeshes.Count(); ++i) {
        if (specMeshes[i] != nullptr)
            AddMeshMaterials(table, *specMeshes[i]);
    }
    for (unsigned p = 0; p < parts.Count(); ++p) {
        const MultiMat* runs = parts[p]->multiMat.get();
        if (runs == nullptr)
            continue;
        for (unsigned m = 0; m < runs->materials.Count(); ++m)
            AddOnce(table, runs->materials[m]);
    }
}

QenStr DevAuto::CarFilePath() const
{
    return DataDir + "Cars\\" + carName + ".car";
}

void DevAuto::StageCarFile()
{
    PtrArray<Material> materials(0, NoDelete<Material>);
    BuildMaterialTable(materials);
    // Index kPaintOnIndex would read back as the paint-on marker.
    if (materials.Count() > static_cast<unsigned>(kPaintOnIndex)) {
        QenStr text;
        text.Format("Too many materials (%u, at most %d) in car: %s", materials.Count(), kPaintOnIndex,
                    name.c_str());
        Fatal(text);
        return;
    }

    const QenStr path = CarFilePath();
    TagFileWriter writer;
    if (writer.Open(path, CARFILE.Id())) {
        writer.BeginChunk(CARDATA.Id());
        writer.WriteInt(CD_ID.Id(), id);
        writer.WriteString(CD_NAME.Id(), name);
        writer.WriteInt(CD_MINSKILL.Id(), minSkill);
        for (unsigned i = 0; i < textures.Count(); ++i)
            WriteTextureChunk(writer, CD_TEXTURE.Id(), *textures[i]);
        for (unsigned i = 0; i < materials.Count(); ++i)
            WriteMaterialChunk(writer, CD_MATERIAL.Id(), *materials[i], textures);
        for (unsigned i = 0; i < autoMeshes.Count(); ++i) {
            // A spec mesh is written right after the auto mesh of the same index. Spec meshes with
            // an index at or beyond the auto mesh count are never written.
            WriteMeshChunk(writer, CD_AUTOMESH.Id(), *autoMeshes[i], static_cast<int>(i), materials);
            if (i < specMeshes.Count() && specMeshes[i] != nullptr)
                WriteMeshChunk(writer, CD_SPECMESH.Id(), *specMeshes[i], static_cast<int>(i), materials);
        }
        for (unsigned p = 0; p < parts.Count(); ++p)
            WritePartDataChunk(writer, CD_PARTDATA.Id(), *parts[p], materials);
        for (unsigned s = 0; s < igSounds.Count(); ++s) {
            const IgSound& sound = *igSounds[s];
            writer.BeginChunk(CD_SOUND_IGNITION.Id());
            writer.WriteInt(IS_PARTID.Id(), sound.partId);
            // A sound file that cannot be read leaves its chunk out.
            if (sound.wavName != "Default")
                writer.WriteFile(IS_WAVFILE.Id(), DataDir + "Cars\\" + carName + "\\" + sound.wavName);
            writer.EndChunk();
        }
        writer.EndChunk();
    }
    // Staging is tried even when Open failed; a null result is then reported with the writer's
    // error.
    stagedCar_ = StageOutput(writer);
    if (stagedCar_ == nullptr)
        Fatal(CouldNotWrite(path, writer.Error()));
}

void DevAuto::PlaceCarFile()
{
    if (stagedCar_ == nullptr)
        return;
    if (!PlaceOutput(*stagedCar_))
        Fatal(CouldNotWrite(CarFilePath(), stagedCar_->Error()));
    // Clearing the staged output makes a second PlaceCarFile return at once.
    stagedCar_.reset();
}

void DevAuto::WriteCarFile()
{
    StageCarFile();
    PlaceCarFile();
}
