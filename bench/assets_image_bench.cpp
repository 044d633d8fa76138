// decodeImage of 2048 x 2048 images: lossy and lossless WebP with alpha, and PNG.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <stb_image_write.h>
#include <webp/encode.h>

#include "assets/Image.h"

namespace {

// 2048 x 2048 gives 4,194,304 pixels, or 16 MiB of RGBA.
constexpr int kSide = 2048;

// Smooth gradients with a little noise and a soft alpha edge, like painted game art.
const std::vector<std::uint8_t>& sourcePixels() {
    // Computed once on first use as interleaved RGBA bytes, four per pixel in row order.
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(kSide) * kSide * 4);
        std::uint32_t state = 7;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                state = state * 1103515245u + 12345u;
                // Noise from 0 to 15 is added to red and green so the gradients are not perfectly
                // flat.
                const int noise = static_cast<int>((state >> 16) & 15);
                std::uint8_t* p = &out[(static_cast<std::size_t>(y) * kSide + x) * 4];
                // Red steps up once every 8 columns and wraps through & 255; x = 2047 gives 255
                // plus the noise, masked back into a byte.
                p[0] = static_cast<std::uint8_t>((x / 8 + noise) & 255);
                p[1] = static_cast<std::uint8_t>((y / 8 + noise) & 255);
                p[2] = static_cast<std::uint8_t>(((x + y) / 16) & 255);
                // Alpha ramps across the first 64 columns (x = 0 gives 0, x = 63 gives 252), and
                // every column after that is opaque.
                p[3] = static_cast<std::uint8_t>(x < 64 ? x * 4 : 255);
            }
        }
        return out;
    }();
    return pixels;
}

std::string webp(bool lossless) {
    std::uint8_t* out = nullptr;
    // The stride is kSide * 4 bytes per row, and the lossy encoder uses quality 80; libwebp
    // allocates the output and returns 0 if it fails.
    const std::size_t size = lossless
                                 ? WebPEncodeLosslessRGBA(sourcePixels().data(), kSide, kSide, kSide * 4, &out)
                                 : WebPEncodeRGBA(sourcePixels().data(), kSide, kSide, kSide * 4, 80, &out);
    // The bytes are copied into the string before WebPFree releases the encoder's buffer.
    std::string bytes(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    return bytes;
}

std::string png() {
    std::string bytes;
    // stb may call the writer several times; each chunk is appended to the string passed in as the
    // context.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<const char*>(data), size); },
        &bytes, kSide, kSide, 4, sourcePixels().data(), kSide * 4);
    return bytes;
}

void decode(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        auto image = talmire::assets::decodeImage(bytes);
        // A failed decode marks the run as an error, but the loop still finishes.
        if (!image) state.SkipWithError(image.error().c_str());
        benchmark::DoNotOptimize(image);
    }
    // The encoded size is reported beside the time, so compression and decode speed can be
    // compared.
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    // Items count the decoded pixels, so the rate reads as pixels per second.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void DecodeWebpLossy(benchmark::State& state) {
    // A static so the image is encoded once, outside the measured loop.
    static const std::string bytes = webp(false);
    decode(state, bytes);
}
BENCHMARK(DecodeWebpLossy)->Unit(benchmark::kMillisecond);

void DecodeWebpLossless(benchmark::State& state) {
    static const std::string bytes = webp(true);
    decode(state, bytes);
}
BENCHMARK(DecodeWebpLossless)->Unit(benchmark::kMillisecond);

void DecodePng(benchmark::State& state) {
    static const std::string bytes = png();
    decode(state, bytes);
}
BENCHMARK(DecodePng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
