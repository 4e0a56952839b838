// Filling a PtrArray one Add at a time, against std::vector::push_back of the same pointers in the same run.
#include "foundation/PtrArray.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

struct Item {
    int value = 0;
};

constexpr unsigned kAdds = 1'000'000;

// A million adds to an empty array (each one looks for a null slot first), the array destroyed afterwards;
// the baseline pushes the same pointers onto an empty vector.
void BM_PtrArrayMillionAdds(benchmark::State& state)
{
    const auto items = std::make_unique<Item[]>(kAdds);
    Clock::duration system{};
    Clock::duration baseline{};
    for (auto _ : state) {
        auto start = Clock::now();
        {
            std::vector<Item*> vector;
            for (unsigned i = 0; i < kAdds; ++i)
                vector.push_back(&items[i]);
            benchmark::DoNotOptimize(vector.data());
        }
        baseline += Clock::now() - start;

        start = Clock::now();
        {
            PtrArray<Item> array(0, NoDelete);
            for (unsigned i = 0; i < kAdds; ++i)
                array.Add(&items[i]);
            benchmark::DoNotOptimize(&array[kAdds - 1]);
            if (array.Count() != kAdds)
                state.SkipWithError("the array did not take every item");
        }
        system += Clock::now() - start;
    }
    state.counters["system_ms"] = 1000.0 * Seconds(system) / static_cast<double>(state.iterations());
    state.counters["baseline_ms"] = 1000.0 * Seconds(baseline) / static_cast<double>(state.iterations());
    state.counters["ratio"] = Seconds(system) / Seconds(baseline);
    state.counters["aim"] = 3.0;
}

} // namespace

BENCHMARK(BM_PtrArrayMillionAdds)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
