// One frame of the particle simulation with 900 live particles (the world's limit): update plus
// the sprite of every live particle, beside the floor of one plain pass over the same pool.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/particles/ParticleSystem.h"

namespace {

using talmire::game::ParticlePreset;
using talmire::game::ParticleSystem;

constexpr int kLive = 900;

// The built-in presets of a busy scene (snow, combat, spells, smoke) made long-lived, so that the
// pool holds 900 live particles through every iteration.
ParticleSystem filledSystem() {
    ParticleSystem system(1, kLive);
    const char* names[] = {"weather_snow_flake", "crit_burst", "spell_fire", "death_poof", "melee_power",
                           "heal_orbs",          "ambient_smoke", "level_up", "mine_chip", "loading_mote"};
    std::vector<ParticlePreset> presets;
    for (const char* name : names) {
        ParticlePreset p = *talmire::game::findParticlePreset(name);
        p.name += "_long";
        p.lifeMin = 1e6;
        p.lifeMax = 2e6;
        p.grouped = false;
        presets.push_back(p);
    }
    system.setPresets(presets);
    for (int i = 0; system.liveCount() < kLive; ++i)
        system.spawn(presets[i % presets.size()].name, 100.0 * (i % 20), 50.0 * (i % 15));
    return system;
}

void UpdateAndSprites(benchmark::State& state) {
    ParticleSystem system = filledSystem();
    std::int64_t now = 0;
    double sink = 0;
    for (auto _ : state) {
        now += 16;
        system.update(now);
        for (const auto& p : system.pool()) {
            if (!p.alive) continue;
            if (auto sprite = talmire::game::particleSprite(p)) sink += sprite->halfSize + sprite->red;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["live"] = static_cast<double>(system.liveCount());
}
BENCHMARK(UpdateAndSprites);

// The floor: one pass over the pool moving each live particle by its velocity.
void PlainPoolPass(benchmark::State& state) {
    ParticleSystem system = filledSystem();
    std::vector<talmire::game::Particle> pool(system.pool().begin(), system.pool().end());
    for (auto _ : state) {
        for (auto& p : pool) {
            if (!p.alive) continue;
            p.x += p.vx * 0.016;
            p.y += p.vy * 0.016;
        }
        benchmark::DoNotOptimize(pool.data());
    }
}
BENCHMARK(PlainPoolPass);

}  // namespace

BENCHMARK_MAIN();
