// The game data model against plain baselines measured in the same run: the registry's header scan against
// opening each car file and reading 4 KB, the same scan of car files of many records against reading them whole
// (a bound of this program's own: 3), a 6 MB model's full load against walking its file (a bound of this
// program's own: 10), the car build's install loop on a 1,000-part model against the same
// loop on a 100-part model, picking against testing every triangle, and the paint fill: slivers against smaller
// ones, and one call for each of the awkward triangles below against painting every texel of its texture once
// (aim 4), with the memory the call took. Each reports "ratio" (its time over the baseline's) and "aim" (the bound
// it must stay under).

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Mesh.h"
#include "engine/Polygon.h"
#include "engine/World.h"
#include "foundation/Debug.h"
#include "image/Image.h"
#include "game/Auto.h"
#include "game/AutoData.h"
#include "game/AutoRegistry.h"
#include "game/PaintOn.h"
#include "game/PartData.h"
#include "game/PickRay.h"
#include "game/PickResult.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/Tags.h"
#include "game/Picking.h"
#include "support/CarFileBytes.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Quiet(int, const char*) {}

// A model of 1,000 meshes of 60 vertices and 30 triangles and 1,000 body parts, each naming a mesh (about 6 MB).
CarDesc LargeModel()
{
    CarDesc car;
    car.id = 1;
    car.name = "Large";
    car.materials = {MaterialDesc{}};
    for (int m = 0; m < 1000; ++m) {
        MeshDesc mesh;
        mesh.name = "mesh" + std::to_string(m);
        mesh.index = m;
        for (int v = 0; v < 60; ++v)
            mesh.vertices.push_back({static_cast<float>(v), static_cast<float>(m), 0.0f});
        for (int p = 0; p < 30; ++p) {
            PolyDesc polygon;
            polygon.corners = {p, p + 1, p + 2};
            polygon.material = 0;
            mesh.polygons.push_back(polygon);
        }
        car.meshes.push_back(mesh);
        PartDesc part;
        part.id = m;
        part.name = "part";
        part.region = 2;
        part.meshName = "MESH" + std::to_string(999 - m);
        car.parts.push_back(part);
    }
    return car;
}

// count car files Data/Cars/car<i>.car of car with ids 0 .. count - 1; their host paths.
std::vector<std::string> WriteCarFiles(TempFolder& folder, CarDesc car, int count)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        car.id = i;
        const std::string name = "Data/Cars/car" + std::to_string(i) + ".car";
        paths.push_back(folder.WriteFile(name, CarFile(car)).string());
    }
    return paths;
}

// The registry's scan of every car file's header, undone for the next run.
void ScanRegistry()
{
    InitAllAutoData();
    benchmark::DoNotOptimize(AllAutoData.Count());
    ResetAutoRegistry();
}

// 40 car files of about 6 MB: the header, then a large texture record.
void BM_RegistryScan(benchmark::State& state)
{
    DebugInit(Quiet);
    TempFolder folder;
    CarDesc car;
    car.name = "Heavy";
    car.minSkill = 2;
    TextureDesc texture{"big.bmp", 1, {1024, 2048, 24, {}}};
    car.textures = {texture};
    const std::vector<std::string> paths = WriteCarFiles(folder, car, 40);
    ScopedWorkingFolder working(folder.Path());
    std::vector<char> buffer(4096);
    CompareWithBaseline(
        state, 10.0,
        ScanRegistry,
        [&] {
            for (const std::string& path : paths) {
                std::ifstream in(path, std::ios::binary);
                in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                benchmark::DoNotOptimize(buffer.data());
            }
        });
    DebugShutdown();
}

// The header read walks the whole CARDATA block, as the full load does (a value that comes twice keeps its last
// copy in both): 10 car files of 1,000 meshes and 1,000 part records each (about 6 MB), against reading every
// file whole. A bound of this program's own: 3.
void BM_RegistryScanManyRecords(benchmark::State& state)
{
    DebugInit(Quiet);
    TempFolder folder;
    CarDesc car = LargeModel();
    car.minSkill = 1;
    const std::vector<std::string> paths = WriteCarFiles(folder, car, 10);
    ScopedWorkingFolder working(folder.Path());
    std::vector<char> buffer;
    CompareWithBaseline(
        state, 3.0,
        ScanRegistry,
        [&] {
            for (const std::string& path : paths) {
                std::ifstream in(path, std::ios::binary);
                buffer.resize(std::filesystem::file_size(path));
                in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                benchmark::DoNotOptimize(buffer.data());
            }
        });
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(paths[0])) * 10 / 1e6;
    DebugShutdown();
}

// Reads every chunk payload of the file as a loader would, building nothing.
void WalkAll(TagFileReader& reader, std::vector<uint8_t>& raw, int64_t& sum)
{
    while (reader.NextChunk()) {
        if (reader.HasChildren()) {
            WalkAll(reader, raw, sum);
            continue;
        }
        raw.resize(reader.Length());
        reader.Read(raw.data(), raw.size());
        sum += raw.empty() ? 0 : raw[0];
    }
}

// A car file of about 6 MB (1,000 meshes, 1,000 parts each naming one of them), loaded in full, against walking
// the same file reading every payload: the linking of meshes to parts and the list growth must stay linear.
void BM_FullLoad(benchmark::State& state)
{
    DebugInit(Quiet);
    TempFolder folder;
    const CarDesc car = LargeModel();
    const std::string path = folder.WriteFile("Data/Cars/large.car", CarFile(car)).string();
    ScopedWorkingFolder working(folder.Path());
    std::vector<uint8_t> raw;
    CompareWithBaseline(
        state, 10.0,
        [&] {
            InitAllAutoData();
            benchmark::DoNotOptimize(FindAutoData(1, true));
            ResetAutoRegistry();
        },
        [&] {
            TagFileReader reader;
            int64_t sum = 0;
            if (reader.Open(path.c_str(), CARFILE.Id()) == 1)
                WalkAll(reader, raw, sum);
            benchmark::DoNotOptimize(sum);
        });
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    DebugShutdown();
}

// A generated model: part i needs parts i - 1 and i / 2 installed first and must come off after part i + 1;
// every fortieth part holds a set bit of its own (a sound model: no two parts share a set) and every seventh attaches with amea.
AutoData* GeneratedModel(int id, int count)
{
    auto* model = new AutoData;
    model->id = id;
    model->name = "Generated";
    model->loadedFull = true;
    for (int i = 0; i < count; ++i) {
        auto* part = new PartData;
        part->id = 1000 + i;
        part->region = 1 + i % 3;
        if (i > 0) {
            part->attachDeps[0] = 1000 + i - 1;
            part->attachDeps[1] = 1000 + i / 2;
        }
        if (i + 1 < count)
            part->removeDeps[0] = 1000 + i + 1;
        if (i % 40 == 0)
            part->mutexSet = 1 << (i / 40);
        part->amea = i % 7 == 0;
        part->autoId = id;
        model->parts.Add(part);
    }
    RegisterAutoData(model);
    return model;
}

// Every part in list order, then the completeness check; the car (and its paint-on texture) is made before the
// clock starts.
double InstallLoop(int modelId)
{
    Auto car(modelId);
    AutoData* model = car.model;
    return SecondsOf([&] {
        for (unsigned i = 0; i < model->parts.Count(); ++i)
            car.AddPart(model->parts[i]->id, 3.0f, 0.0f, 99999, false);
        benchmark::DoNotOptimize(car.NothingAttachable(0));
    });
}

void BM_AttachRules(benchmark::State& state)
{
    DebugInit(Quiet);
    GeneratedModel(1, 1000);
    GeneratedModel(2, 100);
    double large = 0;
    double small = 0;
    for (auto _ : state) {
        const double seconds = InstallLoop(1);
        large += seconds;
        small += InstallLoop(2);
        state.SetIterationTime(seconds);
    }
    state.counters["baseline_ms"] = small * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ratio"] = large / small;
    state.counters["aim"] = 150.0;
    ResetAutoRegistry();
    DebugShutdown();
}

// 100 meshes of 1,000 triangles in a 10 x 10 grid facing a ray along +z; with `stacked`, every mesh lies on the
// ray's line, one behind the other.
struct PickScene {
    World world;
    Camera camera;
    std::vector<std::unique_ptr<Mesh>> meshes;

    explicit PickScene(bool stacked)
    {
        camera.AttachTo(&world);
        camera.position = Vector3(0, 0, -100);
        for (int m = 0; m < 100; ++m) {
            auto mesh = std::make_unique<Mesh>(1002, 1000);
            Geometry& g = *mesh->geometry;
            for (int v = 0; v < 1002; ++v)
                g.vertices[v].position = Vector3(static_cast<float>(v % 501) * 0.004f - 1.0f,
                                                 static_cast<float>(v / 501) * 2.0f - 1.0f, 0.0f);
            for (int p = 0; p < 1000; ++p) {
                const int column = p / 2;
                Polygon& polygon = g.polygons[p];
                if (p % 2 == 0) {
                    polygon.corners[0] = &g.vertices[column];
                    polygon.corners[1] = &g.vertices[501 + column];
                    polygon.corners[2] = &g.vertices[column + 1];
                } else {
                    polygon.corners[0] = &g.vertices[column + 1];
                    polygon.corners[1] = &g.vertices[501 + column];
                    polygon.corners[2] = &g.vertices[502 + column];
                }
            }
            g.ComputeNormals();
            mesh->Update();
            if (stacked)
                mesh->position = Vector3(0, 0, static_cast<float>(m));
            else
                mesh->position = Vector3(static_cast<float>(m % 10) * 3.0f, static_cast<float>(m / 10) * 3.0f, 0);
            mesh->AttachTo(&world);
            meshes.push_back(std::move(mesh));
        }
        world.UpdateTransforms();
        world.Prepare(&camera);
    }

    // Every triangle of every mesh, without the bounding spheres.
    int EveryTriangle(const PickRay& ray)
    {
        int hits = 0;
        for (const auto& mesh : meshes) {
            PickRay local;
            const Matrix toLocal = AffineInverse(mesh->worldMatrix);
            local.origin = ray.origin * toLocal;
            local.direction = (ray.origin + ray.direction) * toLocal - local.origin;
            local.direction.Normalize();
            Geometry& g = *mesh->geometry;
            for (int p = 0; p < g.polygonCount; ++p)
                hits += local.HitPolygon(g.polygons[p], false) ? 1 : 0;
        }
        return hits;
    }
};

void Picking(benchmark::State& state, bool stacked, double aim)
{
    PickScene scene(stacked);
    PickRay ray;
    ray.origin = Vector3(0.3f, 0.2f, -100);
    ray.direction = Vector3(0, 0, 1);
    PickResult result;
    CompareWithBaseline(
        state, aim,
        [&] {
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(result.Pick(&scene.world, ray, false));
        },
        [&] {
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(scene.EveryTriangle(ray));
        });
}

void BM_PickingFewSpheresCrossed(benchmark::State& state)
{
    Picking(state, false, 0.3);
}

void BM_PickingAllSpheresCrossed(benchmark::State& state)
{
    Picking(state, true, 2.0);
}

// A thin sliver painted on a size x size texture, its mapping spanning `spans` textures in v and two texels in u,
// or, slanted, leaning `across` textures in u from its top corner to its bottom edge.
double PaintSliver(int size, float spans, float across = 0.0f)
{
    Image texture(size, size, 16);
    Polygon sliver;
    sliver.uv1[0] = Vector2(0.1f, 0.0f);
    if (across == 0.0f) {
        sliver.uv1[1] = Vector2(0.1f + 2.0f / float(size), 0.0f);
        sliver.uv1[2] = Vector2(0.1f + 1.0f / float(size), spans);
    } else {
        sliver.uv1[1] = Vector2(0.1f + across, spans);
        sliver.uv1[2] = Vector2(0.1f + across + 1e-4f, spans);
    }
    // Written once before the clock starts, so that the first paint does not pay for mapping the pages.
    std::fill(texture.Pixels(), texture.Pixels() + texture.PixelBytes(), uint8_t{0});
    return SecondsOf([&] {
        for (int i = 0; i < 10; ++i)
            RasterTriangle(&texture, sliver, Vector3(0.5f, 0.5f, 0.5f));
    });
}

// A sliver just taller than its texture on 4096 x 4096 against the same on 256 x 256: the cost follows the rows
// the sliver covers (16 times as many), not the texture's area (256 times as large).
void BM_PaintSliverOnALargeTexture(benchmark::State& state)
{
    CompareTimedWithBaseline(
        state, 48.0, [] { return PaintSliver(4096, 1.01f); }, [] { return PaintSliver(256, 1.01f); });
}

// A sliver 32,768 textures tall against one a texture tall: the rows it crosses again are worked out.
void BM_PaintSliverManyTexturesTall(benchmark::State& state)
{
    CompareTimedWithBaseline(
        state, 20.0, [] { return PaintSliver(64, 32768.0f); }, [] { return PaintSliver(64, 1.01f); });
}

// The same for a slanted sliver a thousand textures across on 256 x 256, a million textures tall against one a
// texture tall: its runs move along a texture row from span to span, and their union is worked out per row.
void BM_PaintSlantedSliverManyTexturesTall(benchmark::State& state)
{
    CompareTimedWithBaseline(
        state, 20.0, [] { return PaintSliver(256, 1e6f, 1000.37f); }, [] { return PaintSliver(256, 1.0f, 1000.37f); });
}

// While counting, the bytes allocated and not yet freed since counting began, and their most, through the
// replaced global operator new below (which costs nothing else the rest of the time).
bool counting = false;
int64_t heldBytes = 0;
int64_t peakBytes = 0;

// The most memory work held at once.
int64_t PeakMemoryOf(const std::function<void()>& work)
{
    heldBytes = 0;
    peakBytes = 0;
    counting = true;
    work();
    counting = false;
    return peakBytes;
}

// Every texel of the texture painted once, row by row: the measure the fill is held to.
double PaintEveryTexel(Image& texture)
{
    return SecondsOf([&] {
        for (int y = 0; y < texture.Height(); ++y) {
            for (int x = 0; x < texture.Width(); ++x)
                PutTexel(&texture, Vector3(0.25f, 0.5f, 0.75f), x, y);
        }
    });
}

// One RasterTriangle call of the triangle with corners a, b, c (in texels) on a w x h texture, against painting
// every texel of it once (aim 4), with the most memory the call took beside the texture.
void PaintAgainstEveryTexel(benchmark::State& state, int w, int h, Vector2 a, Vector2 b, Vector2 c)
{
    Image texture(w, h, 16);
    // Written once before the clock starts, so that neither side pays for mapping the pages.
    std::fill(texture.Pixels(), texture.Pixels() + texture.PixelBytes(), uint8_t{0});
    Polygon triangle;
    for (const auto& [corner, at] : {std::pair{0, a}, {1, b}, {2, c}})
        triangle.uv1[corner] = Vector2(at.u / float(w), at.v / float(h));
    int64_t memory = 0;
    CompareTimedWithBaseline(
        state, 4.0,
        [&] {
            double seconds = 0;
            const int64_t peak = PeakMemoryOf([&] {
                seconds = SecondsOf([&] { RasterTriangle(&texture, triangle, Vector3(0.5f, 0.5f, 0.5f)); });
            });
            memory = std::max(memory, peak);
            return seconds;
        },
        [&] { return PaintEveryTexel(texture); });
    state.counters["memory_MB"] = static_cast<double>(memory) / 1e6;
    state.counters["texture_MB"] = static_cast<double>(texture.PixelBytes()) / 1e6;
}

// A sliver widening from a point to 4 texels over 100,000 texture spans on 4096 x 4096.
void BM_PaintSliverWideningSlowly(benchmark::State& state)
{
    PaintAgainstEveryTexel(state, 4096, 4096, {409.6f, 0}, {409.6f, 4096e5f}, {413.6f, 4096e5f});
}

// A sliver two texels wide, 1,880 texture spans tall, on 4096 x 4096.
void BM_PaintTwoTexelSliverManySpansTall(benchmark::State& state)
{
    PaintAgainstEveryTexel(state, 4096, 4096, {409.6f, 0}, {411.6f, 0}, {410.6f, 4096.0f * 1880});
}

// A slanted sliver a hundredth of a texel wide on 2048 x 4096, leaning ten texture spans across: 3.9 spans tall
// (every row walked) and 1,000 spans tall.
void BM_PaintSlantedSliver(benchmark::State& state)
{
    const float tall = 4096.0f * (state.range(0) == 0 ? 3.9f : 1000.0f);
    PaintAgainstEveryTexel(state, 2048, 4096, {204.8f, 0}, {20684.8f, tall}, {20684.81f, tall});
}

// A triangle over two texels of a texture 1 x 16,777,216 and 16,777,216 x 1.
void BM_PaintTwoTexelsOnALongTexture(benchmark::State& state)
{
    if (state.range(0) == 0)
        PaintAgainstEveryTexel(state, 1, 1 << 24, {0.2f, 100.1f}, {0.9f, 100.1f}, {0.2f, 101.9f});
    else
        PaintAgainstEveryTexel(state, 1 << 24, 1, {100.1f, 0.2f}, {101.9f, 0.2f}, {100.1f, 0.9f});
}

// A tiny triangle below -2^20 texels on 256 x 256, whose rows the rule would walk up to the start value -999.
void BM_PaintTinyTriangleFarBelow(benchmark::State& state)
{
    PaintAgainstEveryTexel(state, 256, 256, {128.5f, -1048600.5f}, {130.25f, -1048600.5f}, {128.5f, -1048599.0f});
}

// The walk at its longest: a triangle four texture spans tall across the whole of 4096 x 4096 and of 1 x
// 16,777,216 (where the rows it walks far outnumber the texels).
void BM_PaintFourSpansOverTheTexture(benchmark::State& state)
{
    const int w = int(state.range(0));
    const int h = (1 << 24) / w;
    PaintAgainstEveryTexel(state, w, h, {0, 0}, {float(w), 0}, {0, float(h) * 3.999f});
}

// A sliver no wider than a third of a texel, four texture spans tall, on textures of 16,777,216 texels 1, 2 and 16
// wide: a triangle narrower than the texture is walked quarter row by quarter row, up to 16 per texture row, which
// on a narrow texture outnumber its texels (on one a texel wide every row is taken whole).
void BM_PaintNarrowSliverFourSpansTall(benchmark::State& state)
{
    const int w = int(state.range(0));
    const int h = (1 << 24) / w;
    const float x = float(w) / 2.0f + 0.1f;
    PaintAgainstEveryTexel(state, w, h, {x, 0.1f}, {x + 0.3f, 0.1f}, {x + 0.15f, float(h) * 3.999f});
}

BENCHMARK(BM_RegistryScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_RegistryScanManyRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FullLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AttachRules)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PickingFewSpheresCrossed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PickingAllSpheresCrossed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PaintSliverOnALargeTexture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PaintSliverManyTexturesTall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PaintSlantedSliverManyTexturesTall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PaintSliverWideningSlowly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintTwoTexelSliverManySpansTall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintSlantedSliver)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintTwoTexelsOnALongTexture)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintTinyTriangleFarBelow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintFourSpansOverTheTexture)->Arg(4096)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintNarrowSliverFourSpansTall)->Arg(1)->Arg(2)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Counting replacements of the global allocation functions, for the memory the paint fill takes.
void* operator new(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    if (counting) {
        heldBytes += static_cast<int64_t>(malloc_usable_size(block));
        peakBytes = std::max(peakBytes, heldBytes);
    }
    return block;
}

void operator delete(void* block) noexcept
{
    if (counting && block != nullptr)
        heldBytes -= static_cast<int64_t>(malloc_usable_size(block));
    std::free(block);
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete[](void* block) noexcept
{
    operator delete(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    operator delete(block);
}

BENCHMARK_MAIN();
