#include "engine/Geometry.h"

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <chrono>
#include <cstddef>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// A triangle soup over a square grid of cells (two triangles a cell, three vertices of its own each), as a
// scene loader leaves a surface before welding: vertexCount = 6 x cells, each grid point shared by up to six
// vertices, with a little noise below the weld grid.
void Soup(Geometry& geometry, int cellsPerSide)
{
    const int cells = cellsPerSide * cellsPerSide;
    geometry.Allocate(cells * 6, cells * 2);
    int v = 0;
    for (int y = 0; y < cellsPerSide; ++y) {
        for (int x = 0; x < cellsPerSide; ++x) {
            const int corners[6][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
            for (int k = 0; k < 6; ++k) {
                const float noise = static_cast<float>((v * 7919) % 5) * 0.0001f;
                geometry.vertices[v + k].position =
                    Vector3(corners[k][0] * 0.05f + noise, 0.01f * ((corners[k][0] + corners[k][1]) % 7),
                            corners[k][1] * 0.05f + noise);
            }
            for (int t = 0; t < 2; ++t) {
                Polygon& polygon = geometry.polygons[(v / 3) + t];
                for (int j = 0; j < 3; ++j)
                    polygon.corners[j] = &geometry.vertices[v + t * 3 + j];
            }
            v += 6;
        }
    }
}

constexpr float kGrid = 0.001f;

// Weld of a fresh copy of the mesh against making that copy (Geometry::CopyFrom), in alternating runs.
void BM_Weld60k(benchmark::State& state)
{
    Geometry mesh;
    Soup(mesh, 100);  // 60,000 vertices
    double workTotal = 0;
    double baselineTotal = 0;
    for (auto _ : state) {
        Geometry scratch;
        baselineTotal += SecondsOf([&] { benchmark::DoNotOptimize(scratch.CopyFrom(mesh)); });
        const double seconds = SecondsOf([&] { benchmark::DoNotOptimize(scratch.Weld(kGrid)); });
        workTotal += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["vertices"] = mesh.vertexCount;
    state.counters["baseline_ms"] = baselineTotal * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ratio"] = workTotal / baselineTotal;
    state.counters["aim"] = 10.0;
}

// Weld of twice the vertices against weld of the 60,000: linear time keeps the ratio near 2.
void BM_WeldTwiceTheVertices(benchmark::State& state)
{
    Geometry small;
    Soup(small, 100);
    Geometry large;
    Soup(large, 141);  // 119,286 vertices
    double workTotal = 0;
    double baselineTotal = 0;
    for (auto _ : state) {
        Geometry scratchSmall;
        Geometry scratchLarge;
        scratchSmall.CopyFrom(small);
        scratchLarge.CopyFrom(large);
        const double seconds = SecondsOf([&] { benchmark::DoNotOptimize(scratchLarge.Weld(kGrid)); });
        workTotal += seconds;
        baselineTotal += SecondsOf([&] { benchmark::DoNotOptimize(scratchSmall.Weld(kGrid)); });
        state.SetIterationTime(seconds);
    }
    state.counters["vertices"] = large.vertexCount;
    state.counters["baseline_ms"] = baselineTotal * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ratio"] = workTotal / baselineTotal;
    state.counters["aim"] = 2.5;
}

} // namespace

BENCHMARK(BM_Weld60k)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeldTwiceTheVertices)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
