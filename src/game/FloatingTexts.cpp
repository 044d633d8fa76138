/*
 * Keeps short-lived floating texts. Each text's jitter and stacking offset are fixed when it is
 * added, and its rise and fade are computed from its age.
 */
#include "game/FloatingTexts.h"

#include <cmath>

namespace talmire::game {

void FloatingTexts::add(std::int32_t kind, std::string text, Vec2 point, std::int64_t nowMs) {
    prune(nowMs);
    int stacked = 0;
    for (const Entry& entry : m_entries)
        if (nowMs - entry.startMs < 750 && std::abs(entry.x - point.x) < 40 && std::abs(entry.y - point.y) < 40)
            ++stacked;
    // A linear congruential step; its top 24 bits are scaled to [0, 1) and then centred, giving a
    // horizontal jitter in [-15, 15).
    m_randomState = m_randomState * 1664525u + 1013904223u;
    const double jitter = (static_cast<double>(m_randomState >> 8) * 0x1p-24 - 0.5) * 30;
    m_entries.push_back({kind, std::move(text), point.x, point.y, jitter, stacked * -22.0, nowMs});
}

std::size_t FloatingTexts::prune(std::int64_t nowMs) {
    return std::erase_if(m_entries, [&](const Entry& entry) { return nowMs - entry.startMs >= kLifeMs; });
}

FloatingTexts::Motion FloatingTexts::motion(const Entry& entry, std::int64_t nowMs) {
    const std::int64_t age = nowMs - entry.startMs;
    if (age < 0 || age >= kLifeMs) return {};
    const double t = static_cast<double>(age) / kLifeMs;
    // Eases out to a 75-unit rise; the text stays opaque for the first 60% of its life, then fades
    // linearly to zero.
    const double rise = (1 - (1 - t) * (1 - t)) * 75;
    const double alpha = t < 0.6 ? 1.0 : 1 - (t - 0.6) / 0.4;
    return {rise, alpha, true};
}

}  // namespace talmire::game
