// The music callback's work: mixing one device buffer of two Vorbis streams (decode, rate
// conversion from 44.1 kHz and the gains), measured against the time that buffer plays. The
// slowest buffer's wall time includes any preemption by other processes; its own thread CPU
// time beside it is the mixer's work alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <vector>

#include <unistd.h>

#include "CpuTime.h"
#include "OggEncoder.h"
#include "audio/StreamMixer.h"

namespace {

using talmire::audio::StreamMixer;
using talmire::audio::VorbisStream;

constexpr int kDeviceRate = 48000;
constexpr int kBufferFrames = 1024;

// Ten seconds of a chord over a little noise, stereo, so the decoder has real work to do.
std::filesystem::path musicFile(const std::string& name, double root) {
    constexpr int kRate = 44100;
    constexpr int kFrames = kRate * 10;
    std::mt19937 noise(42);
    std::uniform_real_distribution<float> hiss(-0.02f, 0.02f);
    std::vector<float> samples(static_cast<std::size_t>(kFrames) * 2);
    for (int f = 0; f < kFrames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        double v = 0;
        for (const double ratio : {1.0, 1.25, 1.5, 2.0}) v += 0.15 * std::sin(2 * std::numbers::pi * root * ratio * t);
        samples[static_cast<std::size_t>(2 * f)] = static_cast<float>(v) + hiss(noise);
        samples[static_cast<std::size_t>(2 * f + 1)] = static_cast<float>(v * 0.8) + hiss(noise);
    }
    const auto path = std::filesystem::temp_directory_path() /
                      ("talmire-bench-" + std::to_string(::getpid()) + "-" + name + ".ogg");
    const std::string bytes = talmire::audio::testing::encodeOggVorbis(samples, 2, kRate);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void BM_MixTwoVorbisStreams(benchmark::State& state) {
    const auto first = musicFile("first", 220.0);
    const auto second = musicFile("second", 330.0);
    StreamMixer mixer(kDeviceRate, 2);
    for (int id : {1, 2}) {
        auto stream = VorbisStream::open(id == 1 ? first : second, kDeviceRate, 2);
        if (!stream) {
            state.SkipWithError("cannot open the benchmark music");
            return;
        }
        mixer.add(id, std::move(*stream), id == 1 ? 0.8f : 0.3f);
        mixer.setLooping(id, true);
    }
    std::vector<float> buffer(kBufferFrames * 2);
    // Each buffer's time, for the tail: the audio thread misses its deadline on the slow ones.
    std::vector<double> times;
    std::vector<double> cpuTimes;  // the same buffers' thread CPU time
    times.reserve(1 << 16);
    cpuTimes.reserve(1 << 16);
    int pass = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        const double cpuBegun = talmire::bench::threadCpuSeconds();
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        mixer.setGain(1, (pass++ % 2) ? 0.8f : 0.7f);  // a cross-fade in progress
        mixer.mix(buffer.data(), kBufferFrames);
        benchmark::DoNotOptimize(buffer.data());
        if (times.size() < times.capacity()) {
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begun).count());
            cpuTimes.push_back((talmire::bench::threadCpuSeconds() - cpuBegun) * 1e6);
        }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    if (!times.empty()) {
        const auto slowest = std::max_element(times.begin(), times.end()) - times.begin();
        state.counters["max_us"] = times[static_cast<std::size_t>(slowest)];
        state.counters["max_buffer_cpu_us"] = cpuTimes[static_cast<std::size_t>(slowest)];
        state.counters["max_cpu_us"] = *std::max_element(cpuTimes.begin(), cpuTimes.end());
        const auto at = [&](double share) {
            const auto k = static_cast<std::size_t>(share * static_cast<double>(times.size() - 1));
            std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(k), times.end());
            return times[k];
        };
        state.counters["p50_us"] = at(0.50);
        state.counters["p99_us"] = at(0.99);
    }
    const double played = static_cast<double>(state.iterations()) * kBufferFrames / kDeviceRate;
    // Time spent mixing as a share of the time the mixed audio plays (must stay far below 100).
    state.counters["percent_of_play_time"] = 100.0 * spent.count() / played;
    std::filesystem::remove(first);
    std::filesystem::remove(second);
}
BENCHMARK(BM_MixTwoVorbisStreams)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
