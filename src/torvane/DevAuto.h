#pragma once

#include "foundation/PtrArray.h"
#include "foundation/QenStr.h"
#include "foundation/SourcePosition.h"
#include "game/AutoData.h"
#include "game/MultiMat.h"
#include "game/PartData.h"
#include "torvane/CarSpec.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class Auto;
class Material;
class Mesh;
class Object3D;
class ReplacingFile;
class Scene3DS;
class Texture;
class TextureManager;

// One car build: a car model (the AutoData base, filled as the car file stores it) read from "Data\Cars\<name>\<name>.spec" and its 3D Studio scene, prepared for the
// car file "Data\Cars\<name>.car".
//
// Owns its parts, its sound entries, the multi-materials of its meshes, and every engine object the build makes
// or takes over from the scene (meshes, materials, textures, the two root objects); they are freed with the
// build. The model's lists (autoMeshes, specMeshes, textures) only point at them. The base's third text holds
// the name of the car's 3D Studio file. Every failure is a message on FatalStream, naming where it was found;
// when the message output returns (tests), the build stops and Failed() tells. A failure drops a car file still
// waiting under its temporary name, so a refused build leaves the earlier car file as it was.
class DevAuto : public AutoData {
public:
    // Reads the specification and loads and prepares the meshes (Load).
    explicit DevAuto(QenStr carName);
    // Sets the paths only, so each step can be run on its own.
    struct NoLoad {};
    DevAuto(QenStr carName, NoLoad);
    DevAuto(const DevAuto&) = delete;
    DevAuto& operator=(const DevAuto&) = delete;
    ~DevAuto();

    // ParseSpec, CheckDependencyIds, LoadMeshes, the paint-on polygons of every part, LayoutPaintOnAtlas.
    void Load();
    // Reads specPath into the model; refusals of the reader end the build.
    void ParseSpec();
    // Every part has an id of its own, and every attach and remove dependency names a part of this car.
    void CheckDependencyIds();
    // Loads the scene and builds the car meshes, bolts, textures, specular copies and multi-materials, and gives
    // every part its mesh.
    void LoadMeshes();
    // Gives each paint-on body mesh its own cell of the shared paint texture.
    void LayoutPaintOnAtlas();
    // Every part has a mesh of its own.
    void CheckMeshes();
    // Writes the car file "Data\Cars\<name>.car" under its temporary name and leaves it there, staged: the checks
    // read it as the car file, while the earlier car file stays in place for every other reader.
    void StageCarFile();
    // Puts the staged car file in place of the earlier one.
    void PlaceCarFile();
    // StageCarFile, then PlaceCarFile: the car file written without checks.
    void WriteCarFile();
    // Builds a car of the written model and installs every part under the game's rules, explaining refusals.
    void CheckDependencies();

    bool Failed() const { return failed_; }

    // The first cycle of attach dependencies, as ""name" <id> -> ... -> "name" <id>" (the first part named again
    // at the end); empty when there is none. Dependencies on ids that no part has are passed over.
    QenStr FindAttachCycle() const;

    // The materials in car-file order: those of the car meshes, of the specular meshes, then of the parts'
    // multi-materials, each once.
    void BuildMaterialTable(PtrArray<Material>& table) const;

    // Appends to text why the part counts as attachable to car or not; true when it does.
    bool ExplainAttach(Auto* car, int partId, QenStr& text);

    // The car's 3D Studio file, relative to the car folder.
    QenStr& car3dFile = unusedText;
    QenStr specPath;
    QenStr carName;
    QenStr carFolder;
    OwnedPtrArray<IgSound> igSounds{0, DeleteItem<IgSound>};
    // Slot i: the material runs of car mesh i (null for a mesh without material).
    OwnedPtrArray<MultiMat> multiMats{0, DeleteItem<MultiMat>};

private:
    // Per part id: whether it counts as attachable, and its explanation.
    using ExplainedParts = std::unordered_map<int, std::pair<bool, QenStr>>;
    bool Explain(Auto* car, int partId, QenStr& text, ExplainedParts& explained);
    bool ExplainOnce(Auto* car, int partId, QenStr& text, ExplainedParts& explained);

    // "Data\Cars\<name>.car".
    QenStr CarFilePath() const;
    // Drops the staged car file, reports text on FatalStream with the caller's position and stops the build.
    void Fatal(const QenStr& text, SourcePosition where = {});
    void BuildSpecularMeshes();
    void BuildMultiMats();

    bool failed_ = false;
    // The car file written under its temporary name, until it is put in place or dropped.
    std::unique_ptr<ReplacingFile> stagedCar_;
    // What the build owns besides its lists: the scene's objects (deleted through the scene), the texture
    // manager its textures came through, and the objects and materials it made itself.
    std::unique_ptr<TextureManager> textureManager_;
    std::unique_ptr<Scene3DS> scene_;
    std::vector<std::unique_ptr<Object3D>> madeObjects_;
    std::vector<std::unique_ptr<Material>> madeMaterials_;
};

// The material every specular mesh is drawn with: one per process, made on first use.
Material& SpecMat();
