// Recolouring a 2048 x 2048 layer image in multiply and ramp mode, beside a plain copy of the
// same pixels. The image is sprite-like: a quarter transparent, an eighth with partial alpha
// (32 levels), the rest opaque, with grey levels varying across it.
#include <benchmark/benchmark.h>

#include <cstring>

#include "assets/Image.h"
#include "render/Recolour.h"

namespace {

using talmire::assets::Image;

constexpr int kSide = 2048;

const Image& layerImage() {
    static const Image image = [] {
        Image made{kSide, kSide, std::vector<std::uint8_t>(static_cast<std::size_t>(kSide) * kSide * 4)};
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < made.pixels.size(); i += 4) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint8_t grey = static_cast<std::uint8_t>(seed >> 24);
            const unsigned kind = (seed >> 8) % 8;
            made.pixels[i] = made.pixels[i + 1] = made.pixels[i + 2] = grey;
            made.pixels[i + 3] = kind < 2 ? 0 : kind == 2 ? static_cast<std::uint8_t>(((seed >> 12) % 32) * 8) : 255;
        }
        return made;
    }();
    return image;
}

void setRate(benchmark::State& state) {
    state.counters["Mpx/s"] =
        benchmark::Counter(static_cast<double>(kSide) * kSide * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void PlainCopy(benchmark::State& state) {
    const Image& source = layerImage();
    for (auto _ : state) {
        Image copy = source;
        benchmark::DoNotOptimize(copy.pixels.data());
    }
    setRate(state);
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);

void RecolourMode(benchmark::State& state) {
    const Image& source = layerImage();
    const auto mode = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        Image out = talmire::render::recolour(source, 0xff3264c8, mode);
        benchmark::DoNotOptimize(out.pixels.data());
    }
    setRate(state);
}
BENCHMARK(RecolourMode)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
