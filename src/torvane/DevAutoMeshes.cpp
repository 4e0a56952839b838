/*
 * Loads the car's 3DS scene and turns its meshes into the car's parts. Map files go through
 * CheckedTextureSource, and objects that are not meshes are dropped. Non-bolt meshes are welded,
 * recentred on their mean position and hung under autoRoot, and each part takes bolt positions
 * from the objects below its scene mesh. BuildSpecularMeshes must run before BuildMultiMats
 * because it strips a trailing '_' from mesh names and swaps their materials before the runs are
 * read; a set failed_ stops the load before BuildMultiMats. specMeshes and multiMats are indexed
 * like autoMeshes, and made objects and materials are owned by madeObjects_ and madeMaterials_.
 */
#include "torvane/DevAuto.h"

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "engine/World.h"
#include "foundation/AsciiCase.h"
#include "foundation/Debug.h"
#include "game/PaintOn.h"
#include "game/PaintOnMarker.h"
#include "game/Resourcer.h"
#include "scene/Scene3DS.h"
#include "scene/TextureSource3DS.h"
#include "torvane/DataFolder.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Grid the car meshes' vertices are welded on.
constexpr float kWeldGrid = 0.001f;

void Log(const QenStr& text)
{
    if (LogStream != nullptr)
        LogStream->Begin(__FILE__, __LINE__) << text << DebugBuffer::End;
}

QenStr NameOf(const Object3D& object)
{
    return QenStr(object.name.c_str());
}

bool EndsWith(const QenStr& text, char c)
{
    return !text.IsEmpty() && text[text.Length() - 1] == c;
}

bool BeginsWithBolt(const QenStr& text)
{
    // The length test comes first, so Left(4) is only taken from a text of at least four
    // characters; "bolt1" and "bolts" both match.
    return text.Length() >= 4 && text.Left(4) == "bolt";
}

bool EndsWithNoCase(const QenStr& text, const char* suffix)
{
    const int length = static_cast<int>(std::strlen(suffix));
    return text.Length() >= length && text.Right(length) == suffix;
}

// Map files come from the scene; one whose path leaves the data folder is refused before it is opened. The car
// file stores a map's level 0 alone, so no mip chain is built that would not change it.
class CheckedTextureSource : public TextureSource3DS {
public:
    Texture* LoadMap(TextureManager& manager, const char* path) override
    {
        if (Outside(path))
            return nullptr;
        return manager.LoadLevelZero(path);
    }
    bool FindOpacity(const char* path) override
    {
        if (Outside(path))
            return false;
        return TextureSource3DS::FindOpacity(path);
    }

    // The first refused path; empty when none.
    QenStr refused;

private:
    bool Outside(const char* path)
    {
        const QenStr full(path);
        // A path is looked at further only if it starts with DataDir exactly, and then only the
        // rest after DataDir goes to LeavesDataFolder. Any path not below DataDir is refused at
        // once.
        const bool belowData = full.Length() >= DataDir.Length() && full.Left(DataDir.Length()) == DataDir;
        if (belowData && !LeavesDataFolder("", full.Right(full.Length() - DataDir.Length())))
            return false;
        // Only the first refused path is kept for the message; later ones are still refused.
        if (refused.IsEmpty())
            refused = full;
        return true;
    }
};

// The name with ASCII letters in upper case, as QenStr compares names.
std::string Folded(const char* name)
{
    std::string folded(name);
    for (char& c : folded)
        c = FoldToAsciiUpper(c);
    return folded;
}

// Every object of the tree below root (root included), in pre-order.
std::vector<Object3D*> Subtree(Object3D* root)
{
    std::vector<Object3D*> objects;
    for (Object3D* node = root; node != nullptr; node = NextInWalk(node, root))
        objects.push_back(node);
    return objects;
}

}  // namespace

void DevAuto::LoadMeshes()
{
    // A car with no parts loads nothing: scene_, the roots and every list stay as they were.
    if (parts.Count() == 0)
        return;

    // Loading.
    const QenStr path = carFolder + car3dFile;
    textureManager_ = std::make_unique<TextureManager>();
    CheckedTextureSource source;
    scene_ = std::make_unique<Scene3DS>(path.c_str(), carFolder.c_str(), textureManager_.get(), &source);
    Log(QenStr("Loading Meshes from \"") + path + "\"");
    // The refusal is checked before the scene's own error, so a refused map path is reported as
    // such even when the scene still loaded.
    if (!source.refused.IsEmpty()) {
        Fatal(QenStr("File outside the data folder: ") + source.refused);
        return;
    }
    if (scene_->Error() != Scene::kLoaded) {
        Fatal(QenStr("error loading mesh: ") + path);
        return;
    }

    // Only the meshes stay in the scene's tree; every other object takes its subtree away with it.
    for (Object3D* object : Subtree(scene_->GetWorld())) {
        if (object->Type() != Object3D::kMesh)
            object->Detach();
    }

    // unique_ptr keeps each root at a fixed address while madeObjects_ grows, so autoRoot and
    // specRoot stay valid.
    madeObjects_.push_back(std::make_unique<Object3D>());
    autoRoot = madeObjects_.back().get();
    autoRoot->name = "AutoMeshParent";
    madeObjects_.push_back(std::make_unique<Object3D>());
    specRoot = madeObjects_.back().get();
    specRoot->name = "SpecMeshParent";

    Log("Finding Auto center and compiling temp array of all scene meshes..");
    Vector3 centre;
    int count = 0;
    const ObjectList<Mesh>& sceneMeshes = scene_->Meshes();
    // The centre is the plain mean of the non-bolt meshes' positions: meshes at x = 2 and x = 4
    // give 3 and end at -1 and +1. Bolt meshes are not counted, not welded and not added to
    // autoMeshes.
    for (auto* node = sceneMeshes.Head(); node != nullptr; node = ObjectList<Mesh>::Next(node)) {
        Mesh* mesh = ObjectList<Mesh>::Item(node);
        const QenStr meshName = NameOf(*mesh);
        if (BeginsWithBolt(meshName))
            continue;
        ++count;
        // A name ending in '&' keeps its vertices unwelded; a negative weld result is treated as
        // out of memory and stops the load.
        if (!EndsWith(meshName, '&') && WeldMeshVertices(mesh->geometry, kWeldGrid) < 0) {
            Fatal(QenStr("Out of memory welding the vertices of mesh: ") + meshName);
            return;
        }
        autoMeshes.Append(mesh);
        centre += mesh->position;
    }
    // A scene of bolts alone has no centre to move to.
    if (count > 0)
        centre = centre / static_cast<float>(count);
    autoRoot->position.Zero();
    specRoot->position.Zero();
    for (unsigned i = 0; i < autoMeshes.Count(); ++i)
        autoMeshes[i]->position -= centre;

    Log("Finding bolt locations..");
    // The scene's first mesh of each name, as the scene's own search finds it, looked up once per part.
    std::unordered_map<std::string, Mesh*> sceneMeshByName;
    // emplace keeps the first mesh of a name, and the keys keep their case, so this lookup is
    // case-sensitive, unlike the one that assigns meshes to parts.
    for (auto* node = sceneMeshes.Head(); node != nullptr; node = ObjectList<Mesh>::Next(node))
        sceneMeshByName.emplace(ObjectList<Mesh>::Item(node)->name.c_str(), ObjectList<Mesh>::Item(node));
    const auto findSceneMesh = [&](const QenStr& meshName) -> Mesh* {
        const auto found = sceneMeshByName.find(meshName.c_str());
        return found != sceneMeshByName.end() ? found->second : nullptr;
    };
    for (unsigned p = 0; p < parts.Count(); ++p) {
        PartData& part = *parts[p];
        // The "_" variant is tried because trailing underscores are only stripped later, in
        // BuildSpecularMeshes; a part whose mesh is not found gets no bolts.
        Mesh* mesh = findSceneMesh(part.meshName);
        if (mesh == nullptr)
            mesh = findSceneMesh(part.meshName + "_");
        if (mesh == nullptr)
            continue;
        std::vector<Object3D*> descendants = Subtree(mesh);
        // Index 0 is the mesh itself; every deeper object, grandchildren included, becomes a bolt.
        // Positions use the mesh's local matrix and its already recentred position, so bolts land
        // in the same frame as the car meshes.
        for (size_t d = 1; d < descendants.size(); ++d) {
            Object3D* bolt = descendants[d];
            bolt->Detach();
            part.bolts.Append(new Vector3(bolt->position * mesh->local + mesh->position));
        }
    }

    // Each mesh moves under autoRoot only after its bolts were taken out of its subtree.
    for (unsigned i = 0; i < autoMeshes.Count(); ++i) {
        autoMeshes[i]->geometry->ComputeBounds();
        autoMeshes[i]->Detach();
        autoMeshes[i]->AttachTo(autoRoot);
    }

    Log("Logging referrenced textures..");
    // Textures whose names end in "tex.jpg" stay loaded but are neither logged nor kept in
    // textures.
    for (Texture* texture : textureManager_->ToArray()) {
        const QenStr textureName(texture->name.c_str());
        if (EndsWithNoCase(textureName, "tex.jpg"))
            continue;
        Log(QenStr("  ") + textureName);
        textures.Append(texture);
    }

    BuildSpecularMeshes();
    if (failed_)
        return;
    BuildMultiMats();

    Log("Assigning Meshes to PartDatas..");
    // The first car mesh of each name without regard to case.
    std::unordered_map<std::string, unsigned> autoMeshByName;
    // Keys are case-folded names, and with duplicates the first mesh wins. The value is an index
    // because multiMats is indexed like autoMeshes.
    for (unsigned i = 0; i < autoMeshes.Count(); ++i)
        autoMeshByName.emplace(Folded(autoMeshes[i]->name.c_str()), i);
    for (unsigned p = 0; p < parts.Count(); ++p) {
        PartData& part = *parts[p];
        // Names here are those left after BuildSpecularMeshes dropped trailing underscores, so
        // part "hood" finds the mesh that was "hood_".
        const auto found = autoMeshByName.find(Folded(part.meshName.c_str()));
        if (found == autoMeshByName.end())
            continue;
        const unsigned i = found->second;
        Log(part.name + " -- " + NameOf(*autoMeshes[i]));
        part.mesh = autoMeshes[i];
        // A null entry is a mesh without materials. The part gets its own MultiMat holding the
        // same material pointers and a copy of switchPolys.
        if (multiMats.Count() != 0 && multiMats[i] != nullptr) {
            part.multiMat = std::make_unique<MultiMat>();
            const MultiMat& runs = *multiMats[i];
            for (unsigned m = 0; m < runs.materials.Count(); ++m)
                part.multiMat->materials.Append(runs.materials[m]);
            part.multiMat->switchPolys = runs.switchPolys;
        }
    }
}

void DevAuto::BuildSpecularMeshes()
{
    Log("Creating specular versions of body meshes..");
    Material& specMat = SpecMat();
    specMeshes.SetSize(autoMeshes.Count());
    for (unsigned i = 0; i < autoMeshes.Count(); ++i) {
        Mesh& mesh = *autoMeshes[i];
        QenStr meshName = NameOf(mesh);
        // A '$' mesh gets a copy under specRoot named "(*)" with every polygon on SpecMat, and
        // value 2 is or-ed into the flags of each material of the original.
        if (!meshName.IsEmpty() && meshName[0] == '$') {
            Log(QenStr("  ") + meshName);
            auto copy = std::make_unique<Mesh>();
            Mesh* spec = copy.get();
            madeObjects_.push_back(std::move(copy));
            // The copy is already owned by madeObjects_ when a false CopyFrom is reported as out
            // of memory.
            if (!spec->geometry->CopyFrom(*mesh.geometry)) {
                Fatal(QenStr("Out of memory copying mesh: ") + meshName);
                return;
            }
            spec->position = mesh.position;
            spec->local = mesh.local;
            spec->name = "(*)";
            spec->AttachTo(specRoot);
            specMeshes[i] = spec;
            spec->geometry->ComputeBounds();
            for (int k = 0; k < spec->geometry->polygonCount; ++k)
                spec->geometry->polygons[k].material = &specMat;
            for (Material* material : mesh.geometry->MaterialList())
                material->flags |= 2u;
        }
        if (EndsWith(meshName, '_')) {
            // The mesh gets flat-shaded copies of its materials; the originals are renamed for what they are.
            for (Material* old : mesh.geometry->MaterialList()) {
                old->name = "Bug";
                madeMaterials_.push_back(std::make_unique<Material>(*old));
                Material* flat = madeMaterials_.back().get();
                flat->SetShadeMode(1);
                for (int k = 0; k < mesh.geometry->polygonCount; ++k) {
                    if (mesh.geometry->polygons[k].material == old)
                        mesh.geometry->polygons[k].material = flat;
                }
            }
            // Dropping the '_' turns "hood_" into "hood", the name the part assignment in
            // LoadMeshes then matches.
            meshName.DropRight(1);
            mesh.name = meshName.c_str();
        }
    }
}

void DevAuto::BuildMultiMats()
{
    Log("Building MultiMats lists..");
    multiMats.SetSize(autoMeshes.Count());
    for (unsigned i = 0; i < autoMeshes.Count(); ++i) {
        const Mesh& mesh = *autoMeshes[i];
        Log(QenStr("  ") + NameOf(mesh));
        const std::vector<Material*> materials = mesh.geometry->MaterialList();
        if (materials.empty())
            continue;
        auto* runs = new MultiMat();
        multiMats[i] = runs;
        // switchPolys holds the polygon index where each later run starts, ended by -1. Polygon
        // materials A A B B A give materials A, B, A and switchPolys 2, 4, -1; a single material
        // gives just that material and -1.
        if (materials.size() == 1) {
            runs->materials.Append(materials.front());
        } else {
            const Geometry& geometry = *mesh.geometry;
            Material* current = geometry.polygons[0].material;
            runs->materials.Append(current);
            for (int k = 1; k < geometry.polygonCount; ++k) {
                if (geometry.polygons[k].material == current)
                    continue;
                current = geometry.polygons[k].material;
                runs->materials.Append(current);
                runs->switchPolys.push_back(k);
            }
        }
        runs->switchPolys.push_back(-1);
    }

    Log("Removing PaintOn textures from MultiMats list..");
    // A paint-on material that appears in several runs is renamed and copied once per run.
    for (unsigned i = 0; i < multiMats.Count(); ++i) {
        MultiMat* runs = multiMats[i];
        if (runs == nullptr)
            continue;
        for (unsigned j = 0; j < runs->materials.Count(); ++j) {
            Material* paint = runs->materials[j];
            if (!IsPaintOnMaterial(paint) || paint == PaintOnMarker())
                continue;
            // The polygons keep the paint-on material; the list gets a copy without its texture.
            paint->name = "MultiMatPaint";
            madeMaterials_.push_back(std::make_unique<Material>(*paint));
            Material* copy = madeMaterials_.back().get();
            copy->texture1 = nullptr;
            runs->materials[j] = copy;
        }
    }
}
