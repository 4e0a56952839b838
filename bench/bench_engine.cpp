#include "engine/FastInvSqrt.h"

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kCount = 1 << 20;

// Squared lengths as the lighting pass sees them: positive, spread over several octaves.
std::vector<float> SquaredLengths()
{
    std::vector<float> values(kCount);
    for (std::size_t i = 0; i < kCount; ++i)
        values[i] = 0.01f + static_cast<float>((i * 2654435761u) % 1000003u) * 0.01f;
    return values;
}

// The table lookup against 1.0f / std::sqrt over the same inputs, in alternating runs; the reported time is the
// lookup's, the counter "ratio" its total over the baseline's.
void BM_FastInvSqrt(benchmark::State& state)
{
    const std::vector<float> input = SquaredLengths();
    std::vector<float> fast(kCount);
    std::vector<float> exact(kCount);
    double fastTotal = 0;
    double exactTotal = 0;
    for (auto _ : state) {
        const double seconds = SecondsOf([&] {
            for (std::size_t i = 0; i < kCount; ++i)
                fast[i] = FastInvSqrt(input[i]);
            benchmark::DoNotOptimize(fast.data());
            benchmark::ClobberMemory();
        });
        fastTotal += seconds;
        exactTotal += SecondsOf([&] {
            for (std::size_t i = 0; i < kCount; ++i)
                exact[i] = 1.0f / std::sqrt(input[i]);
            benchmark::DoNotOptimize(exact.data());
            benchmark::ClobberMemory();
        });
        state.SetIterationTime(seconds);
    }
    state.counters["baseline_ms"] = exactTotal * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ratio"] = fastTotal / exactTotal;
    // The table-driven reciprocal exists to be no slower than the exact one.
    state.counters["aim"] = 1.0;
}

} // namespace

BENCHMARK(BM_FastInvSqrt)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
