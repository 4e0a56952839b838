#include "engine/Texture.h"

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 256;

// The textbook chain: a new buffer, level 0 copied, every level the 2 x 2 box average of the level above.
std::vector<std::uint8_t> BoxFilterChain(const std::uint8_t* level0, int side)
{
    std::vector<std::uint8_t> chain(static_cast<std::size_t>(Texture::MipChainPixels(8)) * 4);
    std::copy(level0, level0 + static_cast<std::size_t>(side) * side * 4, chain.begin());
    const std::uint8_t* from = chain.data();
    std::uint8_t* to = chain.data() + static_cast<std::size_t>(side) * side * 4;
    for (int n = side / 2; n >= 1; n /= 2) {
        const std::size_t fromRow = static_cast<std::size_t>(2 * n) * 4;
        for (int y = 0; y < n; ++y) {
            const std::uint8_t* top = from + 2 * y * fromRow;
            const std::uint8_t* bottom = top + fromRow;
            for (int x = 0; x < n; ++x) {
                for (int c = 0; c < 4; ++c)
                    to[c] = static_cast<std::uint8_t>((top[c] + top[4 + c] + bottom[c] + bottom[4 + c]) >> 2);
                top += 8;
                bottom += 8;
                to += 4;
            }
        }
        from += static_cast<std::size_t>(4 * n * n) * 4;
    }
    return chain;
}

// The texture's chain of a 256 x 256 32-bit picture (each level the exact average of level 0) against the plain
// box-filter chain of the same picture, in alternating runs. The reported time is the texture's.
void BM_MipChain256(benchmark::State& state)
{
    Texture texture("bench", kSide, kSide, 32, 0);
    for (std::size_t i = 0; i < texture.PixelBytes(); ++i)
        texture.Pixels()[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
    const std::vector<std::uint8_t> level0(texture.Pixels(), texture.Pixels() + texture.PixelBytes());
    double workTotal = 0;
    double baselineTotal = 0;
    for (auto _ : state) {
        const double seconds = SecondsOf([&] {
            benchmark::DoNotOptimize(texture.BuildMipMaps());
            benchmark::DoNotOptimize(texture.Pixels());
        });
        workTotal += seconds;
        baselineTotal += SecondsOf([&] {
            std::vector<std::uint8_t> chain = BoxFilterChain(level0.data(), kSide);
            benchmark::DoNotOptimize(chain.data());
        });
        state.SetIterationTime(seconds);
    }
    state.counters["baseline_ms"] = baselineTotal * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ratio"] = workTotal / baselineTotal;
    state.counters["aim"] = 2.0;
}

} // namespace

BENCHMARK(BM_MipChain256)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
