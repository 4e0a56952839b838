// The 3D Studio loader against lib3ds loading the same files in the same iterations, without texture maps: a
// generated scene of 64 meshes and about a million faces, and two files of the shared corpus. lib3ds only
// parses; the loader also builds geometry, normals and bounds and applies the keys. Each benchmark reports the
// loader's time over lib3ds's as "ratio" and the bound it must stay below as "aim".
//
// The rest measure the loader against itself: the time per key of one long key track, and per pivot chunk on
// one mesh, in a scene 16 times larger than a small one ("ratio" is the large scene's time over 16 loads of the
// small one); and, for the shapes that cost most as they grow (keys out of frame order, many Matrix chunks on one
// mesh, many texture maps, one opacity map many times over, node hierarchies by parent ids: chains of targets,
// cycles and chains of ids, each 4 times as long), the time per item in a scene 4 times larger ("ratio" over 4
// loads of the small one). A cost growing faster than the file shows as a ratio above 1. Then names chosen to
// collide in a hash against ordinary names, with the same bound. Last, the peak of heap memory a load takes, over
// the file's size ("ratio", bytes per byte), for files of nothing but bare dummy, target, mesh and object chunks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>

#include <lib3ds/file.h>
#include <malloc.h>

#include "BenchTiming.h"
#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "spindrel/model/ObjectNames3ds.h"
#include "scene/Scene3DS.h"
#include "scene/TextureSource3DS.h"
#include "support/PngWriter.h"
#include "support/Scene3dsBytes.h"
#include "support/Scene3dsShapes.h"
#include "support/TempFolder.h"

namespace {

// Bytes held in blocks from operator new while counting is on, and the most held since the count began. Blocks
// are measured by what the allocator gave them.
bool counting = false;
std::size_t held = 0;
std::size_t mostHeld = 0;

void* Allocate(std::size_t size)
{
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (!memory) throw std::bad_alloc();
    if (counting) {
        held += malloc_usable_size(memory);
        mostHeld = std::max(mostHeld, held);
    }
    return memory;
}

void Free(void* memory) noexcept
{
    if (counting && memory) held -= std::min(held, malloc_usable_size(memory));
    std::free(memory);
}

}  // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void* memory) noexcept
{
    Free(memory);
}
void operator delete[](void* memory) noexcept
{
    Free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    Free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    Free(memory);
}

namespace {

using Clock = std::chrono::steady_clock;
using S = Scene3dsBytes;
using Scene3dsShapes::KeyOrder;

constexpr int kMeshes = 64;
constexpr int kGrid = 90;  // vertices per side: 8100 vertices and 15842 faces per mesh
constexpr double kAim = 0.9;
// The larger of each pair of scenes holds this many times the keys (the pivots and the vertices) of the smaller.
constexpr int kGrowth = 16;
// The shapes' larger scenes hold this many times the items of the smaller.
constexpr int kShapeGrowth = 4;
constexpr double kGrowthAim = 1.5;
// Heap bytes a load may take per byte of its file.
constexpr double kMemoryAim = 32;

// A grid mesh per object with mapping and a face group, one material, and a keyframer node per mesh with a
// location and a rotation key.
std::vector<uint8_t> GeneratedScene()
{
    S s;
    s.BeginFile().BeginMaterial("PAINT").Diffuse(200, 10, 10).Transparency(20).End();
    for (int m = 0; m < kMeshes; ++m) {
        s.BeginObject("mesh" + std::to_string(m)).Begin(S::kTrimesh).Begin(S::kVertices).U16(kGrid * kGrid);
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x) s.Floats({float(x), float(y), float((x * y + m) % 7)});
        s.End().Begin(S::kMapping).U16(kGrid * kGrid);
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x) s.Floats({x / float(kGrid), y / float(kGrid)});
        s.End();
        const int faces = 2 * (kGrid - 1) * (kGrid - 1);
        s.Begin(S::kFaces).U16(static_cast<uint16_t>(faces));
        for (int y = 0; y + 1 < kGrid; ++y) {
            for (int x = 0; x + 1 < kGrid; ++x) {
                const auto v = static_cast<uint16_t>(y * kGrid + x);
                s.U16(v).U16(static_cast<uint16_t>(v + 1)).U16(static_cast<uint16_t>(v + kGrid)).U16(7);
                s.U16(static_cast<uint16_t>(v + 1)).U16(static_cast<uint16_t>(v + kGrid + 1));
                s.U16(static_cast<uint16_t>(v + kGrid)).U16(7);
            }
        }
        s.Begin(S::kFaceMaterial).Name("PAINT").U16(static_cast<uint16_t>(faces / 2));
        for (int f = 0; f < faces / 2; ++f) s.U16(static_cast<uint16_t>(f * 2));
        s.End().End();
        s.MeshMatrix({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}).End().End();
    }
    s.End().Begin(S::kKeyframer).Time(0, 100);
    for (int m = 0; m < kMeshes; ++m) {
        s.Begin(S::kObjectTrack).NodeId(static_cast<uint16_t>(m)).NodeHeader("mesh" + std::to_string(m), 0xFFFF);
        s.Pivot({0, 0, 0}).BeginTrack(S::kLocationKeys, 1).Key(0, 0, {}, {float(m), 0, 0}).End();
        s.BeginTrack(S::kRotationKeys, 1).Key(0, 0, {}, {0.5f, 0, 0, 1}).End().End();
    }
    return s.EndAll().Data();
}

const std::string& GeneratedFile()
{
    static TempFolder folder;
    static const std::string path = folder.WriteFile("generated.3ds", GeneratedScene()).string();
    return path;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void Measure(benchmark::State& state, const std::string& path)
{
    if (!std::filesystem::exists(path)) {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    Clock::duration system{};
    Clock::duration baseline{};
    int meshes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        Lib3dsFile* file = lib3ds_file_load(path.c_str());
        baseline += Clock::now() - start;
        benchmark::DoNotOptimize(file);
        if (file) lib3ds_file_free(file);

        TextureManager textures;
        start = Clock::now();
        Scene3DS scene(path.c_str(), "", &textures);
        system += Clock::now() - start;
        meshes = scene.GetMeshCount();
        if (scene.Error() != 0) state.SkipWithError("the loader failed");
        scene.DeleteAll();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["system_ms"] = 1000.0 * Seconds(system) / n;
    state.counters["baseline_ms"] = 1000.0 * Seconds(baseline) / n;
    state.counters["ratio"] = Seconds(system) / Seconds(baseline);
    state.counters["aim"] = kAim;
    state.counters["meshes"] = meshes;
}

void BM_GeneratedScene(benchmark::State& state)
{
    Measure(state, GeneratedFile());
}

void BM_TestFormatDetection(benchmark::State& state)
{
    Measure(state, std::string(QR_CORPORA_DIR) + "/3ds/assimp-models-3DS/testFormatDetection");
}

void BM_Fels(benchmark::State& state)
{
    Measure(state, std::string(QR_CORPORA_DIR) + "/3ds/assimp-models-3DS/fels.3ds");
}

// The editor's object-name walk over the generated scene (its unhandled data is scanned word by word), against
// lib3ds loading the same file. No bound is set for it; the ratio shows that the walk stays linear.
void BM_ObjectNames(benchmark::State& state)
{
    const std::string& path = GeneratedFile();
    Clock::duration system{};
    Clock::duration baseline{};
    for (auto _ : state) {
        auto start = Clock::now();
        Lib3dsFile* file = lib3ds_file_load(path.c_str());
        baseline += Clock::now() - start;
        if (file) lib3ds_file_free(file);

        std::ostringstream lines;
        start = Clock::now();
        Load3dsObjectNames(path.c_str(), lines);
        system += Clock::now() - start;
        if (ObjectNameCount() != kMeshes) state.SkipWithError(("names: " + std::to_string(ObjectNameCount())).c_str());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["system_ms"] = 1000.0 * Seconds(system) / n;
    state.counters["baseline_ms"] = 1000.0 * Seconds(baseline) / n;
    state.counters["ratio"] = Seconds(system) / Seconds(baseline);
}

// One mesh and a location track of keys in frame order, each frame twice (about 1.4 MB for 80000 keys).
std::vector<uint8_t> KeyTrackScene(int keys)
{
    std::vector<Scene3dsShapes::LocationKey> track;
    for (int i = 0; i < keys; ++i) track.push_back({i / 2, static_cast<float>(i)});
    return Scene3dsShapes::LocationKeys(track);
}

// Maps without files: a small blank texture per path, held by the manager. Nothing draws them, so none gets a
// mip chain; its flags still ask for one at its next fit, as the manager's textures kept at level 0 do.
class BlankMaps : public TextureSource3DS {
public:
    Texture* LoadMap(TextureManager& manager, const char* path) override
    {
        if (Texture* held = manager.Find(path)) return held;
        auto* texture = new Texture(path, 4, 4, 16, TextureManager::kLoadFlags & ~Texture::kBuildMipMaps);
        texture->flags = TextureManager::kLoadFlags;
        return manager.Add(texture);
    }
};

// Maps from the files of textureDir (which ends in a separator), or blank ones without it.
void Load(benchmark::State& state, const std::string& path, const std::string& textureDir = {})
{
    TextureManager textures;
    BlankMaps blank;
    TextureSource3DS& maps = textureDir.empty() ? blank : TextureSource3DS::Files();
    Scene3DS scene(path.c_str(), textureDir.c_str(), &textures, &maps);
    if (scene.Error() != 0) state.SkipWithError(("the loader failed on " + path).c_str());
    scene.DeleteAll();
}

// The large scene's load against growth loads of the small one.
void MeasureGrowth(benchmark::State& state, const std::vector<uint8_t>& small, const std::vector<uint8_t>& large,
                   int growth = kGrowth, const std::string& textureDir = {})
{
    // The allocator keeps what is freed: else, in a process that has made no large block before, it hands the
    // large scene's memory back after every load, so each large load pays for fresh pages the small loads reuse.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    TempFolder folder;
    const std::string smallPath = folder.WriteFile("small.3ds", small).string();
    const std::string largePath = folder.WriteFile("large.3ds", large).string();
    // One untimed load of each first: the first load of a scene pays for growing the heap to its size, which the
    // baseline would pay once for a quarter of the size and then reuse.
    Load(state, largePath, textureDir);
    Load(state, smallPath, textureDir);
    CompareWithBaseline(
        state, kGrowthAim, [&] { Load(state, largePath, textureDir); },
        [&] {
            for (int i = 0; i < growth; ++i) Load(state, smallPath, textureDir);
        });
    state.counters["large_bytes"] = static_cast<double>(large.size());
}

void BM_KeyTrackGrowth(benchmark::State& state)
{
    MeasureGrowth(state, KeyTrackScene(5000), KeyTrackScene(5000 * kGrowth));
}

// 4095 and 65520 vertices (the u16 count allows no more), 625 and 10000 pivot chunks: the small mesh's pivots come
// off one by one, the large one's (beyond the loader's budget of pivots x vertices) as their sum.
void BM_PivotGrowth(benchmark::State& state)
{
    MeasureGrowth(state, Scene3dsShapes::PivotedMeshes(1, 4095, 625), Scene3dsShapes::PivotedMeshes(1, 4095 * kGrowth, 625 * kGrowth));
}

// 16380 and 65520 vertices, 2500 and 10000 pivot chunks: both meshes are beyond the budget, so both take off the
// pivots' sum.
void BM_PivotsBeyondBudgetGrowth(benchmark::State& state)
{
    MeasureGrowth(state, Scene3dsShapes::PivotedMeshes(1, 16380, 2500),
                  Scene3dsShapes::PivotedMeshes(1, 16380 * kShapeGrowth, 2500 * kShapeGrowth), kShapeGrowth);
}

// 20000 and 80000 keys (1.44 MB of location keys), out of frame order.
void BM_LocationKeysLateFirstGrowth(benchmark::State& state)
{
    MeasureGrowth(state, Scene3dsShapes::LocationKeys(KeyOrder::kLateFirst, 20000),
                  Scene3dsShapes::LocationKeys(KeyOrder::kLateFirst, 20000 * kShapeGrowth), kShapeGrowth);
}

void BM_LocationKeysEvenThenOddGrowth(benchmark::State& state)
{
    MeasureGrowth(state, Scene3dsShapes::LocationKeys(KeyOrder::kEvenThenOdd, 20000),
                  Scene3dsShapes::LocationKeys(KeyOrder::kEvenThenOdd, 20000 * kShapeGrowth), kShapeGrowth);
}

void BM_RotationKeysLateFirstGrowth(benchmark::State& state)
{
    MeasureGrowth(state, Scene3dsShapes::RotationKeys(KeyOrder::kLateFirst, 20000),
                  Scene3dsShapes::RotationKeys(KeyOrder::kLateFirst, 20000 * kShapeGrowth), kShapeGrowth);
}

void BM_RotationKeysEvenThenOddGrowth(benchmark::State& state)
{
    MeasureGrowth(state, Scene3dsShapes::RotationKeys(KeyOrder::kEvenThenOdd, 20000),
                  Scene3dsShapes::RotationKeys(KeyOrder::kEvenThenOdd, 20000 * kShapeGrowth), kShapeGrowth);
}

// 16383 and 65532 vertices, 2500 and 10000 Matrix chunks: the file grows 4 times, vertices times chunks 16.
void BM_MatrixGrowth(benchmark::State& state)
{
    MeasureGrowth(state, Scene3dsShapes::ManyMatrices(16383, 2500),
                  Scene3dsShapes::ManyMatrices(16383 * kShapeGrowth, 2500 * kShapeGrowth), kShapeGrowth);
}

// 10000 and 40000 materials, each with a map of its own name.
void BM_DistinctMapNamesGrowth(benchmark::State& state)
{
    MeasureGrowth(state, Scene3dsShapes::ManyMaps(10000, 10000),
                  Scene3dsShapes::ManyMaps(10000 * kShapeGrowth, 10000 * kShapeGrowth), kShapeGrowth);
}

// The same, each map name used by two materials.
void BM_RepeatedMapNamesGrowth(benchmark::State& state)
{
    MeasureGrowth(state, Scene3dsShapes::ManyMaps(10000, 5000),
                  Scene3dsShapes::ManyMaps(10000 * kShapeGrowth, 5000 * kShapeGrowth), kShapeGrowth);
}

// 20000 and 80000 opacity maps (0.6 and 2.3 MB) naming one grey image of 512 x 512, all on one material whose
// texture map is an image of 64 x 64; both read from files.
void BM_RepeatedOpacityMapsGrowth(benchmark::State& state)
{
    TempFolder folder;
    PngPicture base;
    base.width = base.height = 64;
    for (int i = 0; i < 64 * 64; ++i) base.samples.insert(base.samples.end(), {i % 256, i / 64 * 4, 128});
    folder.WriteFile("base.png", WritePng(base));
    PngPicture mask;
    mask.width = mask.height = 512;
    mask.colourType = 0;
    for (int i = 0; i < 512 * 512; ++i) mask.samples.push_back((i % 512 + i / 512) % 256);
    folder.WriteFile("mask.png", WritePng(mask));
    MeasureGrowth(state, Scene3dsShapes::RepeatedOpacityMaps(20000),
                  Scene3dsShapes::RepeatedOpacityMaps(20000 * kShapeGrowth), kShapeGrowth,
                  folder.Path().string() + "/");
}

// 10000 materials, maps and objects whose names agree in the low 12 bits of the standard library's string hash (a
// table placing names by those bits would pile them into a few slots), against 10000 of ordinary names.
void BM_CollidingNames(benchmark::State& state)
{
    TempFolder folder;
    const std::string colliding =
        folder.WriteFile("colliding.3ds", Scene3dsShapes::NamedItems(Scene3dsShapes::NamesSharingLowHashBits(10000, 12)))
            .string();
    std::vector<std::string> ordinary;
    for (int i = 0; i < 10000; ++i) ordinary.push_back("map" + std::to_string(i) + ".bmp");
    const std::string plain = folder.WriteFile("ordinary.3ds", Scene3dsShapes::NamedItems(ordinary)).string();
    CompareWithBaseline(
        state, kGrowthAim, [&] { Load(state, colliding); }, [&] { Load(state, plain); });
}

// Node hierarchies by parent ids, the larger holding 4 times the nodes, in chains or cycles 4 times as long: a cost
// per node that follows the length of its chain of parents grows 16 times. Every dummy has a location key.
// 2500 and 10000 dummies below the last of 64 and 256 targets chained by their parent ids (0.1 and 0.5 MB).
void BM_TargetChainGrowth(benchmark::State& state)
{
    MeasureGrowth(state, Scene3dsShapes::TargetChain(64, 2500), Scene3dsShapes::TargetChain(256, 10000),
                  kShapeGrowth);
}

// 40 cycles of 64 and of 256 dummies by their parent ids (0.2 and 0.9 MB).
void BM_ParentCycleGrowth(benchmark::State& state)
{
    MeasureGrowth(state, Scene3dsShapes::ParentCycles(40, 64, 0), Scene3dsShapes::ParentCycles(40, 256, 0),
                  kShapeGrowth);
}

// 40 chains of 64 and of 256 dummies by their ids (0.2 and 0.9 MB).
void BM_IdChainGrowth(benchmark::State& state)
{
    MeasureGrowth(state, Scene3dsShapes::IdChains(40, 64), Scene3dsShapes::IdChains(40, 256), kShapeGrowth);
}

// The most heap a load of the file holds at once (the file's bytes read into memory included), per byte of the
// file.
void MeasureMemory(benchmark::State& state, const std::vector<uint8_t>& file)
{
    TempFolder folder;
    const std::string path = folder.WriteFile("bare.3ds", file).string();
    std::size_t most = 0;
    for (auto _ : state) {
        counting = true;
        held = 0;
        mostHeld = 0;
        Load(state, path);
        counting = false;
        most = std::max(most, mostHeld);
    }
    state.counters["peak_bytes"] = static_cast<double>(most);
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["ratio"] = static_cast<double>(most) / static_cast<double>(file.size());
    state.counters["aim"] = kMemoryAim;
}

// 500000 chunks of each kind: 3.5 MB of dummy chunks with empty names, 3 MB of target chunks, 3 MB of mesh chunks
// in one object, 6.5 MB of objects with one mesh chunk each. Every mesh chunk makes a mesh (an object, its
// geometry and its list of alternatives, some 500 bytes), which the scene lists: the two files of mesh chunks
// cost what their meshes cost, above the aim.
void BM_BareDummyMemory(benchmark::State& state)
{
    MeasureMemory(state, Scene3dsShapes::BareChunks(Scene3dsShapes::BareChunk::kDummy, 500000));
}

void BM_BareTargetMemory(benchmark::State& state)
{
    MeasureMemory(state, Scene3dsShapes::BareChunks(Scene3dsShapes::BareChunk::kTarget, 500000));
}

void BM_BareMeshMemory(benchmark::State& state)
{
    MeasureMemory(state, Scene3dsShapes::BareChunks(Scene3dsShapes::BareChunk::kTrimesh, 500000));
}

void BM_BareObjectMemory(benchmark::State& state)
{
    MeasureMemory(state, Scene3dsShapes::BareChunks(Scene3dsShapes::BareChunk::kObject, 500000));
}

BENCHMARK(BM_GeneratedScene)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TestFormatDetection)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Fels)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ObjectNames)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KeyTrackGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PivotGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PivotsBeyondBudgetGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LocationKeysLateFirstGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LocationKeysEvenThenOddGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RotationKeysLateFirstGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RotationKeysEvenThenOddGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MatrixGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DistinctMapNamesGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepeatedMapNamesGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepeatedOpacityMapsGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TargetChainGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ParentCycleGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_IdChainGrowth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CollidingNames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareDummyMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareTargetMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareMeshMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareObjectMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
