/*
 * Builds one tag file of about 64 MB a single time and keeps it for two benchmarks, each timing a
 * tag-file operation against a plain memory or disk baseline. BM_WriterAgainstCopy times the
 * writer building that file and compares it with copying the finished bytes. BM_WalkAgainstRead
 * times the chunk walk over the file and compares it with reading the whole file. Only the
 * tag-file side is reported as the iteration time. The baseline's average and the ratio go into
 * counters next to a fixed aim of 3.0.
 */
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

#include <benchmark/benchmark.h>

#include "BenchChunkWalk.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Plain three-float value that WriteVector3 takes for locations and normals.
struct Vec3 {
    float x, y, z;
};

// About 64 MB shaped like a car file: 16 meshes of many small records (vertices of two 3-float chunks, polygons
// of four int chunks and a float chunk) and one 1 MB bitmap each.
constexpr int kMeshes = 16;
constexpr int kVertices = 30'000;
constexpr int kPolygons = 23'000;
constexpr size_t kBitmapBytes = 1 << 20;

// Each BeginChunk is matched by an EndChunk, so every mesh closes before its bitmap is written
// inside CARDATA. Per mesh that is 30,000 vertex chunks, then 23,000 polygon chunks, then 1 MB of
// raw bytes, 16 MB of bitmap over all 16 meshes.
void WriteMixed(TagFileWriter& writer, const std::vector<uint8_t>& bitmap)
{
    writer.BeginChunk(CARDATA.Id());
    for (int m = 0; m < kMeshes; ++m) {
        writer.BeginChunk(CD_AUTOMESH.Id());
        writer.WriteInt(MESH_NUMPOLYS.Id(), kPolygons);
        writer.WriteInt(MESH_NUMVERTS.Id(), kVertices);
        for (int v = 0; v < kVertices; ++v) {
            writer.BeginChunk(MESH_VERT.Id());
            writer.WriteVector3(VERT_LOC.Id(), Vec3{float(v), float(m), 1.0f});
            writer.WriteVector3(VERT_NORMAL.Id(), Vec3{0.0f, 0.0f, 1.0f});
            writer.EndChunk();
        }
        for (int p = 0; p < kPolygons; ++p) {
            writer.BeginChunk(MESH_POLY.Id());
            writer.WriteInt(POLY_VERTINDEX1.Id(), p);
            writer.WriteInt(POLY_VERTINDEX2.Id(), p + 1);
            writer.WriteInt(POLY_VERTINDEX3.Id(), p + 2);
            writer.WriteInt(POLY_MATINDEX.Id(), m);
            writer.WriteFloat(MAT_ALPHA.Id(), 0.5f);
            writer.EndChunk();
        }
        writer.EndChunk();
        writer.WriteRaw(BITMAP_DATA.Id(), bitmap.data(), bitmap.size());
    }
    writer.EndChunk();
}


struct BenchFiles {
    TempFolder folder;
    std::string written = (folder.Path() / "bench.car").string();
    // The writer benchmark writes here on every iteration, so the file the walk benchmark reads
    // stays as it was built.
    std::string scratch = (folder.Path() / "scratch.car").string();
    std::vector<uint8_t> bitmap = std::vector<uint8_t>(kBitmapBytes, 0x5A);
    // The finished file's bytes; their size sets both baseline buffers.
    std::vector<uint8_t> bytes;

    BenchFiles()
    {
        TagFileWriter writer;
        writer.Open(written.c_str(), CARFILE.Id());
        WriteMixed(writer, bitmap);
        writer.Close();
        bytes = folder.ReadBytes("bench.car");
    }
};

const BenchFiles& Files()
{
    // Built once on first use, which comes before either timing loop starts, so building the file
    // is never timed.
    static const BenchFiles files;
    return files;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The writer building the file in memory, against copying the finished bytes into a fresh buffer of the same
// size. Close (the one write and the rename) is outside both.
void BM_WriterAgainstCopy(benchmark::State& state)
{
    const BenchFiles& files = Files();
    double writer = 0;
    double copy = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        TagFileWriter w;
        w.Open(files.scratch.c_str(), CARFILE.Id());
        WriteMixed(w, files.bitmap);
        // The writer's window ends here, so Close and its disk write fall outside it.
        const Clock::time_point built = Clock::now();
        w.Close();

        const Clock::time_point copyStart = Clock::now();
        // The copy window includes this allocation as well as the memcpy.
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[files.bytes.size()]);
        std::memcpy(buffer.get(), files.bytes.data(), files.bytes.size());
        benchmark::DoNotOptimize(buffer.get());
        // DoNotOptimize and ClobberMemory keep the compiler from dropping a copy whose result is
        // never read.
        benchmark::ClobberMemory();
        const Clock::time_point copyEnd = Clock::now();

        writer += Seconds(start, built);
        copy += Seconds(copyStart, copyEnd);
        // With UseManualTime this becomes the reported time, so the copy is measured but not
        // reported.
        state.SetIterationTime(Seconds(start, built));
    }
    state.counters["MB"] = static_cast<double>(files.bytes.size()) / 1e6;
    state.counters["copy_ms"] = 1e3 * copy / static_cast<double>(state.iterations());
    // Total writer time over total copy time. For example, 90 ms against 30 ms gives 3.0, which
    // matches the aim.
    state.counters["ratio"] = writer / copy;
    state.counters["aim"] = 3.0;
}

// The chunk walk reading every payload, against reading the whole file into memory once.
void BM_WalkAgainstRead(benchmark::State& state)
{
    const BenchFiles& files = Files();
    double walk = 0;
    double read = 0;
    std::vector<uint8_t> raw;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        TagFileReader reader;
        int64_t sum = 0;
        // The walk runs only when Open returns 1; otherwise the window holds just the open and sum
        // stays 0.
        if (reader.Open(files.written.c_str(), CARFILE.Id()) == 1)
            WalkEveryPayload(reader, raw, sum);
        benchmark::DoNotOptimize(sum);
        const Clock::time_point walked = Clock::now();

        // The read window also covers opening the stream and allocating the buffer.
        std::ifstream in(files.written, std::ios::binary);
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[files.bytes.size()]);
        in.read(reinterpret_cast<char*>(buffer.get()), static_cast<std::streamsize>(files.bytes.size()));
        benchmark::DoNotOptimize(buffer.get());
        const Clock::time_point readEnd = Clock::now();

        walk += Seconds(start, walked);
        read += Seconds(walked, readEnd);
        state.SetIterationTime(Seconds(start, walked));
    }
    state.counters["read_ms"] = 1e3 * read / static_cast<double>(state.iterations());
    state.counters["ratio"] = walk / read;
    state.counters["aim"] = 3.0;
}

// Ten fixed iterations keep the run short, since each one builds or walks the whole file.
BENCHMARK(BM_WriterAgainstCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WalkAgainstRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
