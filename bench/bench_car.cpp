// The car build. BM_CarBuild: the whole build of a generated car (4 textures of 1024 x 1024, 60,000 triangles in
// 100 meshes, 100 parts, 6 paint-on body meshes) through reading the specification, loading and preparing the
// meshes, the atlas, the checks, the car file and the dependency check, against its floor in the same iterations:
// decoding its 4 texture files and writing as many bytes as the car file holds to a file put in place as the
// build puts it (written, flushed to disk, renamed); "ratio" is the build's time over the floor's, "aim" its
// bound (2).
// BM_CarParts: the whole build of a generated car of 4,096 parts against one of 256 parts, each part with a small
// mesh of its own and an attach dependency on a part before it; "ratio" is the growth of the build's time for 16
// times the parts, "aim" its bound (24).
// BM_CarSpecText: the .spec reader over about 6 MB of text against splitting the same text into tokens.
// BM_AtlasMeshes/n: the paint-on atlas of n meshes of 1,000 triangles each; "ratio" is its time per polygon
// over that of one mesh of the same polygon count in total, "aim" the bound (2) that keeps it linear.

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Mesh.h"
#include "foundation/Debug.h"
#include "game/AutoRegistry.h"
#include "game/PaintOnMarker.h"
#include "game/Resourcer.h"
#include "image/Image.h"
#include "platform/FileReplace.h"
#include "support/GeneratedCar.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"
#include "torvane/CarSpec.h"
#include "torvane/DevAuto.h"

namespace {

constexpr double kBuildAim = 2.0;
constexpr double kAtlasAim = 2.0;
constexpr double kPartsAim = 24.0;
// This benchmark's own bound: no figure is set for the reader.
constexpr double kSpecTextAim = 4.0;

constexpr GeneratedCar kBigCar{"Big", 31, 100, 600, 6, true};
constexpr GeneratedCar kCar256{"Parts256", 41, 256, 24, 0, false};
constexpr GeneratedCar kCar4096{"Parts4096", 42, 4096, 24, 0, false};

// A data folder holding the car alone, written once.
std::unique_ptr<TempFolder> CarFolder(const GeneratedCar& car)
{
    auto folder = std::make_unique<TempFolder>();
    WriteGeneratedCar(folder->Path(), car);
    return folder;
}

void InstallFatalOutput()
{
    DebugInit([](int level, const char* text) {
        if (level == 1)
            std::fprintf(stderr, "%s\n", text);
    });
}

// Seconds spent reading and preparing the car (with the mesh check), writing its file under the temporary name,
// checking its dependencies on it, and putting it in place (flushed to disk and renamed); freeing the build
// makes up the rest.
struct BuildTimes {
    double load = 0.0;
    double write = 0.0;
    double check = 0.0;
    double place = 0.0;
};

// The car build as torvane runs it, in the working folder: false when it failed.
bool BuildCar(const GeneratedCar& car, BuildTimes& times)
{
    std::unique_ptr<DevAuto> built;
    times.load += SecondsOf([&] {
        built = std::make_unique<DevAuto>(car.name);
        if (!built->Failed())
            built->CheckMeshes();
    });
    if (!built->Failed())
        times.write += SecondsOf([&] { built->StageCarFile(); });
    if (!built->Failed())
        times.check += SecondsOf([&] { built->CheckDependencies(); });
    if (!built->Failed())
        times.place += SecondsOf([&] { built->PlaceCarFile(); });
    const bool succeeded = !built->Failed();
    built.reset();
    ResetAutoRegistry();
    return succeeded;
}

void BM_CarBuild(benchmark::State& state)
{
    const std::unique_ptr<TempFolder> folder = CarFolder(kBigCar);
    const ScopedWorkingFolder inFolder(folder->Path());
    InstallFatalOutput();
    BuildTimes times;
    // The floor writes as many bytes as the car file holds.
    if (!BuildCar(kBigCar, times))
        state.SkipWithError("the build failed");
    const std::vector<uint8_t> carBytes(folder->ReadBytes("Data/Cars/Big.car").size(), 0x5A);
    times = BuildTimes();
    CompareWithBaseline(
        state, kBuildAim,
        [&] {
            if (!BuildCar(kBigCar, times))
                state.SkipWithError("the build failed");
        },
        [&] {
            for (const char* file : kGeneratedCarPictures) {
                Image image((std::string("Data/Cars/Big/") + file).c_str());
                benchmark::DoNotOptimize(image.Pixels());
            }
            if (!WriteFileReplacing("Floor.bin", carBytes))
                state.SkipWithError("the floor's file could not be written");
        });
    DebugShutdown();
    state.counters["load_ms"] = 1000.0 * times.load / static_cast<double>(state.iterations());
    state.counters["write_ms"] = 1000.0 * times.write / static_cast<double>(state.iterations());
    state.counters["check_ms"] = 1000.0 * times.check / static_cast<double>(state.iterations());
    state.counters["place_ms"] = 1000.0 * times.place / static_cast<double>(state.iterations());
    state.counters["car_MB"] = static_cast<double>(carBytes.size()) / 1e6;
}

void BM_CarParts(benchmark::State& state)
{
    const std::unique_ptr<TempFolder> small = CarFolder(kCar256);
    const std::unique_ptr<TempFolder> large = CarFolder(kCar4096);
    InstallFatalOutput();
    BuildTimes times;
    CompareWithBaseline(
        state, kPartsAim,
        [&] {
            const ScopedWorkingFolder inFolder(large->Path());
            if (!BuildCar(kCar4096, times))
                state.SkipWithError("the build of 4,096 parts failed");
        },
        [&] {
            const ScopedWorkingFolder inFolder(small->Path());
            if (!BuildCar(kCar256, times))
                state.SkipWithError("the build of 256 parts failed");
        });
    DebugShutdown();
}

// n paint-on meshes of polygonsPerMesh faces each.
std::vector<std::unique_ptr<Mesh>> AtlasMeshes(int n, int polygonsPerMesh)
{
    std::vector<std::unique_ptr<Mesh>> meshes;
    for (int m = 0; m < n; ++m) {
        auto mesh = std::make_unique<Mesh>(polygonsPerMesh + 2, polygonsPerMesh);
        mesh->name = "$panel";
        Geometry& geometry = *mesh->geometry;
        for (int v = 0; v < polygonsPerMesh + 2; ++v)
            geometry.vertices[v].position = Vector3(static_cast<float>(v / 2), static_cast<float>(v % 2), 0.01f * v);
        for (int p = 0; p < polygonsPerMesh; ++p) {
            for (int c = 0; c < 3; ++c)
                geometry.polygons[p].corners[c] = &geometry.vertices[p + c];
            geometry.polygons[p].material = PaintOnMarker();
        }
        meshes.push_back(std::move(mesh));
    }
    return meshes;
}

double AtlasSecondsPerPolygon(int n, int polygonsPerMesh, int rounds)
{
    const auto meshes = AtlasMeshes(n, polygonsPerMesh);
    DevAuto car("Atlas", DevAuto::NoLoad{});
    for (const auto& mesh : meshes)
        car.autoMeshes.Append(mesh.get());
    const double seconds = SecondsOf([&] {
        for (int r = 0; r < rounds; ++r)
            car.LayoutPaintOnAtlas();
    });
    return seconds / (static_cast<double>(rounds) * n * polygonsPerMesh);
}

void BM_AtlasMeshes(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    constexpr int kPolygons = 1000;
    double perPolygon = 0.0;
    double onePerPolygon = 0.0;
    for (auto _ : state) {
        perPolygon = AtlasSecondsPerPolygon(n, kPolygons, 3);
        onePerPolygon = AtlasSecondsPerPolygon(1, kPolygons * n, 3);
    }
    state.counters["ns_per_polygon"] = 1e9 * perPolygon;
    state.counters["ratio"] = perPolygon / onePerPolygon;
    state.counters["aim"] = kAtlasAim;
}

// About 6 MB of specification text: 4,096 parts with every statement, then lines of unknown keys and comments.
std::string LargeSpecText()
{
    std::ostringstream text;
    text << "Car: \"Large\"\nCar3dFile: \"Large.3ds\"\nCarID: 3\nCarMinSkill: 2\n";
    for (int p = 0; p < 4096; ++p) {
        text << ";---------------------------------------------------\n";
        text << "Part#: " << p << " / Name: \"Part number " << p << "\" Stock / Region: Engine / MeshName: \"#m" << p
             << "\" / CostRange: 10.5, 20\n";
        text << "AttachDep: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16\nRemoveDep: 0101, 0102\n";
        text << "MutualExc: 6\nVIC: no\nAMEA: yes\nIgSound: \"Default\"\nSpecial: starter\n";
    }
    for (int line = 0; line < 60'000; ++line)
        text << "Unknown: " << line << " and some words that nobody reads / Other: value\n; a comment line\n";
    return text.str();
}

// The reader of the whole text against splitting it into lines and tokens alone; "aim" is this benchmark's own
// bound: reading must stay a small multiple of tokenizing.
void BM_CarSpecText(benchmark::State& state)
{
    static const std::string text = LargeSpecText();
    CompareWithBaseline(
        state, kSpecTextAim,
        [&] {
            std::istringstream in(text);
            CarSpec spec;
            benchmark::DoNotOptimize(ReadCarSpec(in, "Cars\\Large\\", spec).size());
            if (spec.parts.Count() != 4096)
                state.SkipWithError("the reader lost parts");
        },
        [&] {
            std::istringstream in(text);
            QenStr line;
            int count = 0;
            while (line.ReadLine(in)) {
                while (!line.NextTokenOf(QenStr::kQuotes, ",;").IsEmpty())
                    ++count;
            }
            benchmark::DoNotOptimize(count);
        });
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

}  // namespace

BENCHMARK(BM_CarSpecText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// The build flushes its file to disk as the floor does; more rounds even out the disk's moods.
BENCHMARK(BM_CarBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_CarParts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AtlasMeshes)->Arg(1)->Arg(12)->Arg(144)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
