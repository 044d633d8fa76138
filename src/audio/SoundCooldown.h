#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/Clock.h"

namespace talmire::audio {

// Lets a sound start at most once per 50 ms.
class SoundCooldown {
public:
    static constexpr std::int64_t kWindowMs = 50;

    explicit SoundCooldown(const core::Clock& clock) : clock(&clock) {}

    // Whether the sound may start now; an allowed start opens a new window, a refused one
    // leaves the old window as it was.
    bool allow(const std::string& name);

private:
    const core::Clock* clock;
    std::unordered_map<std::string, std::int64_t> lastPlay;
};

}  // namespace talmire::audio
