#include "engine/FastInvSqrt.h"

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/DeviceGeometry.h"
#include "engine/DeviceResourceList.h"
#include "engine/Geometry.h"
#include "engine/LodList.h"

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

// The list benchmarks handle kItems items either in one list of kItems or in lists of kShortList each, over the
// same number of records, so that both runs touch as much memory; "ratio" is the long list's time over the short
// lists'. A list whose cost per item grows with its length shows a ratio that climbs towards kItems / kShortList.
constexpr int kItems = 64000;
constexpr int kShortList = 4000;

// timedRun(listLength) prepares kItems items in lists of listLength, times only the operation under test and
// returns those seconds.
void LongListAgainstShortLists(benchmark::State& state, const std::function<double(int)>& timedRun)
{
    // Linear: the time per item does not depend on the length of the list.
    CompareTimedWithBaseline(
        state, 1.5, [&] { return timedRun(kItems); }, [&] { return timedRun(kShortList); });
}

// One triangle: what each level copies.
std::unique_ptr<Geometry> Triangle()
{
    auto triangle = std::make_unique<Geometry>(3, 1);
    for (int i = 0; i < 3; ++i) {
        triangle->vertices[i].position = Vector3(static_cast<float>(i), static_cast<float>(i % 2), 0.0f);
        triangle->polygons[0].corners[i] = &triangle->vertices[i];
    }
    return triangle;
}

// kItems entries over a small shared geometry, of ascending distance within each run of listLength: the order in
// which levels are built and stored.
std::vector<LodEntry*> AscendingEntries(const Geometry& source, int listLength)
{
    std::vector<LodEntry*> entries;
    entries.reserve(kItems);
    for (int i = 0; i < kItems; ++i)
        entries.push_back(new LodEntry(&source, 1.0f + static_cast<float>(i % listLength)));
    return entries;
}

void BM_LodListInsert(benchmark::State& state)
{
    const std::unique_ptr<Geometry> source = Triangle();
    LongListAgainstShortLists(state, [&](int listLength) {
        const std::vector<LodEntry*> entries = AscendingEntries(*source, listLength);
        std::vector<LodList> lists(static_cast<std::size_t>(kItems / listLength));
        return SecondsOf([&] {
            for (int i = 0; i < kItems; ++i)
                lists[static_cast<std::size_t>(i / listLength)].Insert(entries[static_cast<std::size_t>(i)]);
            benchmark::DoNotOptimize(lists.front().First());
        });
    });
}

void BM_LodListCopy(benchmark::State& state)
{
    const std::unique_ptr<Geometry> source = Triangle();
    LongListAgainstShortLists(state, [&](int listLength) {
        const std::size_t count = static_cast<std::size_t>(kItems / listLength);
        std::vector<LodList> originals(count);
        const std::vector<LodEntry*> entries = AscendingEntries(*source, listLength);
        for (int i = 0; i < kItems; ++i)
            originals[static_cast<std::size_t>(i / listLength)].Insert(entries[static_cast<std::size_t>(i)]);
        std::vector<LodList> copies(count);
        return SecondsOf([&] {
            for (std::size_t k = 0; k < count; ++k)
                copies[k].CopyFrom(originals[k]);
            benchmark::DoNotOptimize(copies.front().First());
        });
    });
}

// Releasing a device's records newest first, as a scene torn down in reverse order of binding does.
void BM_ResourceListRemoveNewestFirst(benchmark::State& state)
{
    LongListAgainstShortLists(state, [&](int listLength) {
        std::vector<std::unique_ptr<DeviceGeometry>> records;
        records.reserve(kItems);
        std::vector<DeviceResourceList> lists(static_cast<std::size_t>(kItems / listLength));
        for (int i = 0; i < kItems; ++i) {
            records.push_back(std::make_unique<DeviceGeometry>(nullptr, nullptr));
            lists[static_cast<std::size_t>(i / listLength)].Add(records.back().get());
        }
        return SecondsOf([&] {
            for (int i = kItems - 1; i >= 0; --i)
                lists[static_cast<std::size_t>(i / listLength)].Remove(records[static_cast<std::size_t>(i)].get());
            benchmark::DoNotOptimize(lists.front().Head());
        });
    });
}

} // namespace

BENCHMARK(BM_FastInvSqrt)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LodListInsert)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LodListCopy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResourceListRemoveNewestFirst)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
