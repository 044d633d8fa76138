/*
 * Remembers each name's last allowed start on the clock and refuses starts less than kWindowMs
 * after it.
 */
#include "audio/SoundCooldown.h"

namespace talmire::audio {

bool SoundCooldown::allow(const std::string& name) {
    const std::int64_t now = clock->now();
    const auto [it, inserted] = lastPlay.try_emplace(name, now);
    if (inserted) return true;
    if (now - it->second < kWindowMs) return false;
    it->second = now;
    return true;
}

}  // namespace talmire::audio
