// The record writers and readers of car files against baselines in the same run: writing a large mesh against
// the same chunks from plain arrays, reading it back against the generic walk reading every payload, and reading
// 256 x 256 bitmaps against reading their data payloads into a buffer. Each reports "ratio" (system time over
// baseline time) beside "aim" (the bound the ratio must stay under).

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "game/BitmapChunks.h"
#include "game/GeometryChunks.h"
#include "image/Image.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

#include <benchmark/benchmark.h>

#include "BenchChunkWalk.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// The fixture's sizes. Polygon corners are picked as (p + 7i) mod kVertices; with 23,000 polygons
// the largest is 22,999 + 14 = 23,013, so every corner is a distinct in-range vertex and the
// modulus never wraps.
constexpr int kVertices = 30'000;
constexpr int kPolygons = 23'000;
constexpr int kMaterials = 12;
constexpr int kBitmaps = 16;
constexpr int kSide = 256;

// Turns a steady-clock span into seconds as a double.
double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Counters in milliseconds are totals divided by iterations; ratio divides the totals directly, so
// the count cancels. Example: 3 s system and 2 s baseline over 30 iterations give 100 ms, 66.7 ms
// and a ratio of 1.5.
void Report(benchmark::State& state, double system, double baseline, double aim)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["system_ms"] = 1e3 * system / n;
    state.counters["baseline_ms"] = 1e3 * baseline / n;
    state.counters["ratio"] = system / baseline;
    state.counters["aim"] = aim;
}

struct Vec3 {
    float x, y, z;
};
struct Vec2 {
    float u, v;
};

// The same mesh twice: as engine objects and as plain arrays.
struct MeshFixture {
    // materialObjects owns the materials and materials only holds pointers into it, so the vector
    // must never grow or shrink after construction, or those pointers and every polygon's material
    // would dangle.
    std::vector<Material> materialObjects = std::vector<Material>(kMaterials);
    PtrArray<Material> materials{0, NoDelete<Material>};
    // Members are built in declaration order, so the materials exist before the mesh and the
    // constructor body can fill both.
    Mesh mesh{kVertices, kPolygons};
    std::vector<Vec3> positions, normals;
    std::vector<int> corners, materialIndex;
    std::vector<Vec2> uvs;

    // Fills the engine mesh and the plain arrays from the same formulas, so both writers emit the
    // same values.
    MeshFixture()
    {
        for (Material& m : materialObjects)
            materials.Append(&m);
        mesh.name = "#Block";
        Geometry& g = *mesh.geometry;
        for (int v = 0; v < kVertices; ++v) {
            g.vertices[v].position = Vector3(float(v), float(v % 97), 0.5f);
            g.vertices[v].normal = Vector3(0, 0, 1);
            positions.push_back({float(v), float(v % 97), 0.5f});
            normals.push_back({0, 0, 1});
        }
        for (int p = 0; p < kPolygons; ++p) {
            Polygon& polygon = g.polygons[p];
            for (int i = 0; i < 3; ++i) {
                const int corner = (p + i * 7) % kVertices;
                polygon.corners[i] = &g.vertices[corner];
                polygon.uv1[i] = Vector2(float(i) * 0.5f, float(p % 5) * 0.25f);
                corners.push_back(corner);
                uvs.push_back({float(i) * 0.5f, float(p % 5) * 0.25f});
            }
            // Runs of polygons share a material, as 3D Studio meshes do.
            const int index = (p / 100) % kMaterials;
            polygon.material = materials[unsigned(index)];
            materialIndex.push_back(index);
        }
    }

    // Builds the chunk tree by hand from the arrays: header fields, an identity matrix, one
    // MESH_VERT chunk per vertex, then one MESH_POLY chunk per polygon. Polygon p's corners and
    // uvs sit at 3p, 3p + 1 and 3p + 2. Each BeginChunk has its EndChunk, the outer one last.
    void WritePlain(TagFileWriter& w) const
    {
        w.BeginChunk(CD_AUTOMESH.Id());
        w.WriteInt(MESH_NUMPOLYS.Id(), kPolygons);
        w.WriteInt(MESH_NUMVERTS.Id(), kVertices);
        w.WriteString(MESH_NAME.Id(), "#Block");
        w.WriteInt(MESH_INDEX.Id(), 0);
        w.WriteVector3(MESH_LOC.Id(), Vec3{0, 0, 0});
        w.WriteVector3(MESH_MATRIXX.Id(), Vec3{1, 0, 0});
        w.WriteVector3(MESH_MATRIXY.Id(), Vec3{0, 1, 0});
        w.WriteVector3(MESH_MATRIXZ.Id(), Vec3{0, 0, 1});
        for (int v = 0; v < kVertices; ++v) {
            w.BeginChunk(MESH_VERT.Id());
            w.WriteVector3(VERT_LOC.Id(), positions[v]);
            w.WriteVector3(VERT_NORMAL.Id(), normals[v]);
            w.EndChunk();
        }
        for (int p = 0; p < kPolygons; ++p) {
            w.BeginChunk(MESH_POLY.Id());
            w.WriteInt(POLY_VERTINDEX1.Id(), corners[3 * p]);
            w.WriteInt(POLY_VERTINDEX2.Id(), corners[3 * p + 1]);
            w.WriteInt(POLY_VERTINDEX3.Id(), corners[3 * p + 2]);
            w.WriteVector2(POLY_MAP1.Id(), uvs[3 * p]);
            w.WriteVector2(POLY_MAP2.Id(), uvs[3 * p + 1]);
            w.WriteVector2(POLY_MAP3.Id(), uvs[3 * p + 2]);
            w.WriteInt(POLY_MATINDEX.Id(), materialIndex[p]);
            w.EndChunk();
        }
        w.EndChunk();
    }
};

// folder is declared first because the path members are built from it; fixture follows, so it is
// complete when the constructor body writes the files.
struct Files {
    TempFolder folder;
    std::string meshFile = (folder.Path() / "mesh.car").string();
    std::string bitmap24 = (folder.Path() / "bitmaps24.dpk").string();
    std::string bitmap8 = (folder.Path() / "bitmaps8.dpk").string();
    std::string scratch = (folder.Path() / "scratch.car").string();
    MeshFixture fixture;

    // The mesh file is written by the system's own writer, so both read benchmarks read what
    // WriteMeshChunk produces.
    Files()
    {
        TagFileWriter writer;
        writer.Open(meshFile.c_str(), CARFILE.Id());
        WriteMeshChunk(writer, CD_AUTOMESH.Id(), fixture.mesh, 0, fixture.materials);
        writer.Close();
        WriteBitmaps(bitmap24, 24);
        WriteBitmaps(bitmap8, 8);
    }

    // Writes 16 copies of one 256 x 256 image of the given format. Pixel bytes are i * 13
    // truncated to 8 bits: i = 20 gives 260, stored as 4.
    static void WriteBitmaps(const std::string& path, int format)
    {
        Image image(kSide, kSide, format);
        for (size_t i = 0; i < image.PixelBytes(); ++i)
            image.Pixels()[i] = static_cast<uint8_t>(i * 13);
        TagFileWriter writer;
        writer.Open(path.c_str(), DECALFILE.Id());
        for (int b = 0; b < kBitmaps; ++b)
            WriteBitmapChunk(writer, DD_IMAGE.Id(), image);
        writer.Close();
    }
};

// A function-local static: the files are built once, on the first call, and shared by every
// benchmark. Each benchmark calls this before its timing loop, so building them is never timed.
Files& TheFiles()
{
    static Files files;
    return files;
}


// Runs system and baseline once each, in alternating order so that neither always gets the pages or the cached
// file blocks the other just used, and adds up their times.
template <typename System, typename Baseline>
void Alternate(benchmark::State& state, System&& runSystem, Baseline&& runBaseline, double aim)
{
    double system = 0;
    double baseline = 0;
    bool systemFirst = true;
    // Times one call of a callable in seconds.
    auto timed = [](auto&& run) {
        const Clock::time_point start = Clock::now();
        run();
        return Seconds(start, Clock::now());
    };
    for (auto _ : state) {
        double systemTime = 0;
        // The order flips on every iteration, so over an even number of iterations each side runs
        // first equally often.
        if (systemFirst) {
            systemTime = timed(runSystem);
            baseline += timed(runBaseline);
        } else {
            baseline += timed(runBaseline);
            systemTime = timed(runSystem);
        }
        systemFirst = !systemFirst;
        system += systemTime;
        // Only the system's time is handed to the framework, so the reported time per iteration is
        // the system's; the baseline shows only in the counters.
        state.SetIterationTime(systemTime);
    }
    Report(state, system, baseline, aim);
}

void BM_MeshReadAgainstWalk(benchmark::State& state)
{
    Files& files = TheFiles();
    // One buffer reused across iterations, so the baseline does not pay for a fresh allocation on
    // every walk.
    std::vector<uint8_t> raw;
    Alternate(
        state,
        [&] {
            TagFileReader reader;
            PtrArray<Mesh> meshes(0, DeleteItem<Mesh>);
            if (reader.Open(files.meshFile.c_str(), CARFILE.Id()) == 1 && reader.FindNext(CD_AUTOMESH.Id()))
                benchmark::DoNotOptimize(ReadMeshChunk(reader, meshes, files.fixture.materials));
        },
        [&] {
            TagFileReader reader;
            int64_t sum = 0;
            if (reader.Open(files.meshFile.c_str(), CARFILE.Id()) == 1)
                WalkEveryPayload(reader, raw, sum);
            benchmark::DoNotOptimize(sum);
        },
        1.5);
}

void BM_BitmapReadAgainstPayload(benchmark::State& state)
{
    Files& files = TheFiles();
    // The registered arguments 24 and 8 choose the bitmap file of that format.
    const std::string& path = state.range(0) == 24 ? files.bitmap24 : files.bitmap8;
    std::vector<uint8_t> buffer;
    Alternate(
        state,
        [&] {
            TagFileReader reader;
            if (reader.Open(path.c_str(), DECALFILE.Id()) == 1) {
                while (reader.FindNext(DD_IMAGE.Id()))
                    benchmark::DoNotOptimize(NewBitmapFromChunk(reader));
            }
        },
        [&] {
            TagFileReader reader;
            if (reader.Open(path.c_str(), DECALFILE.Id()) == 1) {
                while (reader.FindNext(DD_IMAGE.Id())) {
                    // The baseline reads only each image's data payload into a reused buffer, then
                    // skips whatever chunks follow before looking for the next image.
                    if (reader.FindNext(BITMAP_DATA.Id())) {
                        buffer.resize(reader.Length());
                        reader.Read(buffer.data(), buffer.size());
                        benchmark::DoNotOptimize(buffer.data());
                    }
                    while (reader.NextChunk())
                        reader.Skip();
                }
            }
        },
        2.0);
}

// Writes the same mesh through WriteMeshChunk and through WritePlain to one scratch path, in
// alternating order, timing only the chunk writes.
void BM_MeshWriteAgainstPlainArrays(benchmark::State& state)
{
    Files& files = TheFiles();
    // Each timing covers the chunks only: the writer is opened before it and closed (the one write and the
    // rename) after it.
    auto timed = [&](auto&& write) {
        TagFileWriter writer;
        writer.Open(files.scratch.c_str(), CARFILE.Id());
        const Clock::time_point start = Clock::now();
        write(writer);
        return Seconds(start, Clock::now());
    };
    double system = 0;
    double baseline = 0;
    // Flips every iteration, as in Alternate.
    bool recordsFirst = true;
    for (auto _ : state) {
        auto records = [&] {
            return timed([&](TagFileWriter& w) {
                WriteMeshChunk(w, CD_AUTOMESH.Id(), files.fixture.mesh, 0, files.fixture.materials);
            });
        };
        auto plain = [&] { return timed([&](TagFileWriter& w) { files.fixture.WritePlain(w); }); };
        // In alternating order, so that neither always gets the pages the other just freed.
        double recordsTime = 0;
        if (recordsFirst) {
            recordsTime = records();
            baseline += plain();
        } else {
            baseline += plain();
            recordsTime = records();
        }
        recordsFirst = !recordsFirst;
        system += recordsTime;
        state.SetIterationTime(recordsTime);
    }
    Report(state, system, baseline, 1.3);
}

// Fixed iteration counts make every run alternate in the same pattern; the bitmap benchmark runs
// once for each of the two formats.
BENCHMARK(BM_MeshWriteAgainstPlainArrays)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_MeshReadAgainstWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BitmapReadAgainstPayload)->Arg(24)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
