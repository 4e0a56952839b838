#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

// Wall-clock seconds that one call of work takes.
inline double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times work against baseline in alternating runs, each run reporting the seconds it measured itself (so that a
// run can leave its preparation out). The reported time is the work's; the counter "ratio" is its total over the
// baseline's, next to "aim", the bound it should stay within.
inline void CompareTimedWithBaseline(benchmark::State& state, double aim, const std::function<double()>& timedWork,
                                     const std::function<double()>& timedBaseline)
{
    double workTotal = 0;
    double baselineTotal = 0;
    for (auto _ : state) {
        const double seconds = timedWork();
        workTotal += seconds;
        baselineTotal += timedBaseline();
        state.SetIterationTime(seconds);
    }
    state.counters["baseline_ms"] = baselineTotal * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ratio"] = workTotal / baselineTotal;
    state.counters["aim"] = aim;
}

// The same for work and baseline timed whole.
inline void CompareWithBaseline(benchmark::State& state, double aim, const std::function<void()>& work,
                                const std::function<void()>& baseline)
{
    CompareTimedWithBaseline(
        state, aim, [&] { return SecondsOf(work); }, [&] { return SecondsOf(baseline); });
}
