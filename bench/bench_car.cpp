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
#include "support/BmpWriter.h"
#include "support/JpegWriter.h"
#include "support/Scene3dsBytes.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"
#include "torvane/CarSpec.h"
#include "torvane/DevAuto.h"

namespace {

using S = Scene3dsBytes;

constexpr double kBuildAim = 2.0;
constexpr double kAtlasAim = 2.0;
constexpr double kPartsAim = 24.0;
// This benchmark's own bound: no figure is set for the reader.
constexpr double kSpecTextAim = 4.0;
constexpr int kTextureSide = 1024;
const char* const kMaterialNames[] = {"M0", "M1", "M2"};
const char* const kTextureFiles[] = {"metal1.bmp", "metal2.bmp", "metal3.bmp", "bodytex.jpg"};

// A generated car: parts parts, each on a mesh of its own of trianglesPerMesh triangles; the first paintOnMeshes
// are body meshes with the paint-on map. Textured cars map their materials to the texture files above.
struct CarShape {
    const char* name;
    int id;
    int parts;
    int trianglesPerMesh;
    int paintOnMeshes;
    bool textured;
};

constexpr CarShape kBigCar{"Big", 31, 100, 600, 6, true};
constexpr CarShape kCar256{"Parts256", 41, 256, 24, 0, false};
constexpr CarShape kCar4096{"Parts4096", 42, 4096, 24, 0, false};

std::vector<uint8_t> BigBmp(uint8_t seed)
{
    BmpDescription bmp;
    bmp.width = kTextureSide;
    bmp.height = kTextureSide;
    for (int y = 0; y < kTextureSide; ++y) {
        std::vector<uint8_t> row(static_cast<size_t>(kTextureSide) * 3);
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = static_cast<uint8_t>(x * 7 + static_cast<size_t>(y) * 3 + seed);
        bmp.rows.push_back(std::move(row));
    }
    return WriteBmp(bmp);
}

std::vector<uint8_t> BigJpeg()
{
    JpegPicture picture;
    picture.width = kTextureSide;
    picture.height = kTextureSide;
    picture.quality = 90;
    picture.samples.resize(static_cast<size_t>(kTextureSide) * kTextureSide * 3);
    for (size_t i = 0; i < picture.samples.size(); ++i)
        picture.samples[i] = static_cast<uint8_t>(i * 13 / 7);
    return WriteJpeg(picture);
}

std::string MeshName(const CarShape& car, int m)
{
    return std::string(m < car.paintOnMeshes ? "$paint" : "#part") + std::to_string(m);
}

// One strip of triangles per part.
std::vector<uint8_t> SceneOf(const CarShape& car)
{
    S s;
    s.BeginFile();
    for (int t = 0; t < 3; ++t) {
        s.BeginMaterial(kMaterialNames[t]);
        if (car.textured)
            s.Map(S::kTextureMap1, kTextureFiles[t]);
        s.End();
    }
    if (car.paintOnMeshes > 0)
        s.BeginMaterial("PAINT").Map(S::kTextureMap1, "bodytex.jpg").End();
    for (int m = 0; m < car.parts; ++m) {
        std::vector<S::Vec3> vertices;
        std::vector<std::array<float, 2>> uvs;
        for (int v = 0; v < car.trianglesPerMesh + 2; ++v) {
            vertices.push_back({static_cast<float>(v / 2), static_cast<float>(v % 2), static_cast<float>(m)});
            uvs.push_back({static_cast<float>(v) / car.trianglesPerMesh, static_cast<float>(v % 2)});
        }
        std::vector<S::Face> faces;
        for (int f = 0; f < car.trianglesPerMesh; ++f)
            faces.push_back({static_cast<uint16_t>(f), static_cast<uint16_t>(f + 1), static_cast<uint16_t>(f + 2), 0});
        s.BeginObject(MeshName(car, m)).Begin(S::kTrimesh).Vertices(vertices).BeginFaces(faces);
        s.Begin(S::kFaceMaterial).Name(m < car.paintOnMeshes ? "PAINT" : kMaterialNames[m % 3]);
        s.U16(static_cast<uint16_t>(faces.size()));
        for (int f = 0; f < car.trianglesPerMesh; ++f)
            s.U16(static_cast<uint16_t>(f));
        s.End().End().Mapping(uvs).End().End();
    }
    s.EndAll();
    return s.Data();
}

// Part m (from 0) has the id m + 1 and, past the first, an attach dependency on the part of id m / 4 + 1: a tree
// listed root first, as a car is built from its block outwards.
std::string SpecOf(const CarShape& car)
{
    std::ostringstream spec;
    spec << "Car: \"" << car.name << "\"\nCar3dFile: \"" << car.name << ".3ds\"\nCarID: " << car.id << "\n";
    for (int m = 0; m < car.parts; ++m) {
        const bool body = m < car.paintOnMeshes;
        spec << "Part#: " << m + 1 << "\nName: \"Part " << m << "\" Stock\n";
        spec << "Region: " << (body ? "Body" : "Engine") << "\nMeshName: \"" << MeshName(car, m)
             << "\"\nCostRange: 10, 20\n";
        if (m > 0)
            spec << "AttachDep: " << (m - 1) / 4 + 1 << "\n";
    }
    return spec.str();
}

// A data folder holding the car alone, written once.
std::unique_ptr<TempFolder> CarFolder(const CarShape& car)
{
    auto folder = std::make_unique<TempFolder>();
    const std::string carFolder = std::string("Data/Cars/") + car.name + "/";
    folder->WriteFile(carFolder + car.name + ".spec", SpecOf(car));
    folder->WriteFile(carFolder + car.name + ".3ds", SceneOf(car));
    if (car.textured) {
        for (int t = 0; t < 3; ++t)
            folder->WriteFile(carFolder + kTextureFiles[t], BigBmp(static_cast<uint8_t>(t * 40)));
        folder->WriteFile(carFolder + "bodytex.jpg", BigJpeg());
    }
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
bool BuildCar(const CarShape& car, BuildTimes& times)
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
            for (const char* file : kTextureFiles) {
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
