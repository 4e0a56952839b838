/*
 * Sets up one car build and reads its specification. The constructors derive the car folder and
 * spec path from the car name. Load runs the build steps in order and stops after the first one
 * that sets failed_. ParseSpec moves the reader's parts and sound entries into the build, and
 * Fatal marks the build failed, drops the staged car file and reports on FatalStream.
 */
#include "torvane/DevAuto.h"

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/TextureManager.h"
#include "foundation/Debug.h"
#include "game/Resourcer.h"
#include "platform/FileReplace.h"
#include "platform/HostPath.h"
#include "platform/ReadingFile.h"
#include "scene/Scene3DS.h"

#include <filesystem>

DevAuto::DevAuto(QenStr carNameValue, NoLoad) : carName(carNameValue)
{
    // For "Cobra": DataDir + "Cars\Cobra\" and DataDir + "Cars\Cobra\Cobra.spec".
    carFolder = DataDir + "Cars\\" + carName + "\\";
    specPath = carFolder + carName + ".spec";
}

DevAuto::DevAuto(QenStr carNameValue) : DevAuto(carNameValue, NoLoad{})
{
    Load();
}

DevAuto::~DevAuto()
{
    // The parts point at meshes and materials that go below.
    parts.Clear();
    multiMats.Clear();
    autoMeshes.Clear();
    specMeshes.Clear();
    textures.Clear();
    // The scene's objects are deleted through the scene before the scene itself; the texture
    // manager goes last, after the textures list that points at its textures.
    if (scene_)
        scene_->DeleteAll();
    scene_.reset();
    madeObjects_.clear();
    madeMaterials_.clear();
    textureManager_.reset();
}

void DevAuto::Load()
{
    ParseSpec();
    // Each step may call Fatal; returning at once keeps later steps off a half-built model.
    if (failed_)
        return;
    CheckDependencyIds();
    if (failed_)
        return;
    LoadMeshes();
    if (failed_)
        return;
    for (unsigned i = 0; i < parts.Count(); ++i) {
        if (parts[i] != nullptr)
            parts[i]->CollectPaintOnPolygons();
    }
    LayoutPaintOnAtlas();
}

void DevAuto::ParseSpec()
{
    const std::optional<std::filesystem::path> hostPath = ResolveHostPath(specPath.c_str());
    ReadingFile in;
    // A data path that resolves to no host path counts as a file that cannot be opened.
    if (!hostPath || !OpenToRead(in, *hostPath)) {
        Fatal(QenStr("Couldn't open spec file: ") + specPath);
        return;
    }
    CarSpec spec;
    // The folder is given without DataDir, as LeavesDataFolder expects a folder below the data
    // folder.
    const std::vector<SpecRefusal> refusals = ReadCarSpec(in, QenStr("Cars\\") + carName + "\\", spec);
    if (!refusals.empty()) {
        // Only the first refusal is reported; the spec is passed so a dependency refusal can name
        // its part.
        Fatal(SpecRefusalText(refusals.front(), spec, specPath), refusals.front().where);
        return;
    }
    id = spec.id;
    name = spec.name;
    car3dFile = spec.car3dFile;
    minSkill = spec.minSkill;
    for (unsigned i = 0; i < spec.parts.Count(); ++i) {
        // Each pointer is moved and its slot nulled, so the spec's owning arrays do not free what
        // the build now owns when spec goes out of scope.
        parts.Append(spec.parts[i]);
        spec.parts[i] = nullptr;
    }
    PartsChanged();
    for (unsigned i = 0; i < spec.igSounds.Count(); ++i) {
        igSounds.Append(spec.igSounds[i]);
        spec.igSounds[i] = nullptr;
    }
}

void DevAuto::Fatal(const QenStr& text, SourcePosition where)
{
    failed_ = true;
    // The default output ends the program at once: the temporary car file goes first.
    stagedCar_.reset();
    // With no FatalStream, the failure is only recorded in failed_.
    if (FatalStream != nullptr)
        FatalStream->Begin(where.file, where.line) << text << DebugBuffer::End;
}

Material& SpecMat()
{
    // A function-local static is built once, on first call; C++11 and later make that first
    // construction thread-safe.
    static Material material = [] {
        Material made("SpecMat", Vector3(1.0f, 1.0f, 1.0f));
        made.SetShadeMode(2);
        made.SetAlphaMode(2);
        made.SetBlend(1, 1);
        return made;
    }();
    return material;
}
