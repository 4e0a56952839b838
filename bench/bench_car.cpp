// The car build. BM_CarBuild: the whole build of a generated car (4 textures of 1024 x 1024, 60,000 triangles in
// 100 meshes, 100 parts, 6 paint-on body meshes) through reading the specification, loading and preparing the
// meshes, the atlas, the checks, the car file and the dependency check, against decoding its 4 texture files
// alone in the same iterations; "ratio" is the build's time over the decoding's, "aim" its bound (2).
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
// This benchmark's own bound: no figure is set for the reader.
constexpr double kSpecTextAim = 4.0;
constexpr int kParts = 100;
constexpr int kTrianglesPerMesh = 600;
constexpr int kPaintOnMeshes = 6;
constexpr int kTextureSide = 1024;
const char* const kMaterialNames[] = {"M0", "M1", "M2"};
const char* const kTextureFiles[] = {"metal1.bmp", "metal2.bmp", "metal3.bmp", "bodytex.jpg"};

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

// One strip of triangles per part; the first six body meshes carry the paint-on map.
std::vector<uint8_t> BigScene()
{
    S s;
    s.BeginFile();
    for (int t = 0; t < 3; ++t)
        s.BeginMaterial(kMaterialNames[t]).Map(S::kTextureMap1, kTextureFiles[t]).End();
    s.BeginMaterial("PAINT").Map(S::kTextureMap1, "bodytex.jpg").End();
    for (int m = 0; m < kParts; ++m) {
        const std::string name = std::string(m < kPaintOnMeshes ? "$paint" : "#part") + std::to_string(m);
        std::vector<S::Vec3> vertices;
        std::vector<std::array<float, 2>> uvs;
        for (int v = 0; v < kTrianglesPerMesh + 2; ++v) {
            vertices.push_back({static_cast<float>(v / 2), static_cast<float>(v % 2), static_cast<float>(m)});
            uvs.push_back({static_cast<float>(v) / kTrianglesPerMesh, static_cast<float>(v % 2)});
        }
        std::vector<S::Face> faces;
        for (int f = 0; f < kTrianglesPerMesh; ++f)
            faces.push_back({static_cast<uint16_t>(f), static_cast<uint16_t>(f + 1), static_cast<uint16_t>(f + 2), 0});
        s.BeginObject(name).Begin(S::kTrimesh).Vertices(vertices).BeginFaces(faces);
        s.Begin(S::kFaceMaterial).Name(m < kPaintOnMeshes ? "PAINT" : kMaterialNames[m % 3]);
        s.U16(static_cast<uint16_t>(faces.size()));
        for (int f = 0; f < kTrianglesPerMesh; ++f)
            s.U16(static_cast<uint16_t>(f));
        s.End().End().Mapping(uvs).End().End();
    }
    s.EndAll();
    return s.Data();
}

std::string BigSpec()
{
    std::ostringstream spec;
    spec << "Car: \"Big\"\nCar3dFile: \"Big.3ds\"\nCarID: 31\n";
    for (int m = 0; m < kParts; ++m) {
        const bool body = m < kPaintOnMeshes;
        spec << "Part#: " << m + 1 << "\nName: \"Part " << m << "\" Stock\n";
        spec << "Region: " << (body ? "Body" : "Engine") << "\nMeshName: \"" << (body ? "$paint" : "#part") << m
             << "\"\nCostRange: 10, 20\n";
        if (m > 0)
            spec << "AttachDep: 1\n";
    }
    return spec.str();
}

const TempFolder& CarFolder()
{
    static const TempFolder folder;
    static const bool written = [] {
        folder.WriteFile("Data/Cars/Big/Big.spec", BigSpec());
        folder.WriteFile("Data/Cars/Big/Big.3ds", BigScene());
        for (int t = 0; t < 3; ++t)
            folder.WriteFile(std::string("Data/Cars/Big/") + kTextureFiles[t], BigBmp(static_cast<uint8_t>(t * 40)));
        folder.WriteFile("Data/Cars/Big/bodytex.jpg", BigJpeg());
        return true;
    }();
    (void)written;
    return folder;
}

void BM_CarBuild(benchmark::State& state)
{
    const ScopedWorkingFolder inFolder(CarFolder().Path());
    DebugInit([](int level, const char* text) {
        if (level == 1)
            std::fprintf(stderr, "%s\n", text);
    });
    double load = 0.0;
    double write = 0.0;
    CompareWithBaseline(
        state, kBuildAim,
        [&] {
            DevAuto* built = nullptr;
            load += SecondsOf([&] {
                built = new DevAuto("Big");
                built->CheckMeshes();
            });
            std::unique_ptr<DevAuto> car(built);
            write += SecondsOf([&] { car->WriteCarFile(); });
            car->CheckDependencies();
            if (car->Failed())
                state.SkipWithError("the build failed");
            car.reset();
            ResetAutoRegistry();
        },
        [] {
            for (const char* file : kTextureFiles) {
                Image image((std::string("Data/Cars/Big/") + file).c_str());
                benchmark::DoNotOptimize(image.Pixels());
            }
        });
    DebugShutdown();
    state.counters["load_ms"] = 1000.0 * load / static_cast<double>(state.iterations());
    state.counters["write_ms"] = 1000.0 * write / static_cast<double>(state.iterations());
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
BENCHMARK(BM_CarBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AtlasMeshes)->Arg(1)->Arg(12)->Arg(144)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
