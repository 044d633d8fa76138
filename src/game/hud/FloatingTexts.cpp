/*
 * Keeps the rising texts in a deque in start order, so pruning pops expired texts from the front
 * while stacking scans the newest from the back. add prunes, drops the oldest at the cap, stacks
 * the text above recent neighbours and draws its sideways jitter. say, addHpChange and the effect
 * helpers only choose the text and kind before calling add.
 */
#include "game/hud/FloatingTexts.h"

#include <cmath>
#include <cstdio>

namespace talmire::game {

void FloatingTexts::add(std::int32_t kind, std::string text, Vec2 point, std::int64_t nowMs) {
    prune(nowMs);
    if (m_entries.size() >= kMaxTexts) m_entries.pop_front();
    // Each text started within 750 ms whose point lies within 40 world units on both axes lifts
    // the new one 22 pixels; with two such neighbours yOffset is -44.
    int stacked = 0;
    // Newest first: the texts of the last 750 ms are at the back.
    for (auto it = m_entries.rbegin(); it != m_entries.rend() && nowMs - it->startMs < 750; ++it)
        if (std::abs(it->x - point.x) < 40 && std::abs(it->y - point.y) < 40) ++stacked;
    m_randomState = m_randomState * 1664525u + 1013904223u;
    // The top 24 bits of the 32-bit generator state, scaled by 2^-24, give [0, 1). Subtracting 0.5
    // and multiplying by 30 gives [-15, 15); a state of 0x80000000 gives 0.
    const double jitter = (static_cast<double>(m_randomState >> 8) * 0x1p-24 - 0.5) * 30;
    m_entries.push_back({kind, std::move(text), point.x, point.y, jitter, stacked * -22.0, nowMs});
}

bool FloatingTexts::say(std::string_view text, Vec2 point, std::int64_t nowMs) {
    std::string shortened = shortenSaidText(text);
    if (m_hasLastSaid && m_lastSaidText == shortened && nowMs - m_lastSaidAt < 800) return false;
    // The time is updated only when a text is shown, so a suppressed repeat does not extend the
    // window: a text repeated every 500 ms shows at 0, 1000 and 2000 ms.
    m_lastSaidText = shortened;
    m_lastSaidAt = nowMs;
    m_hasLastSaid = true;
    add(2, std::move(shortened), point, nowMs);
    return true;
}

void FloatingTexts::addHpChange(Vec2 point, double oldHp, double newHp, std::int64_t nowMs) {
    const double change = newHp - oldHp;
    if (change < 0) {
        add(0, amountText(-change), point, nowMs);
    } else if (change > 0 && oldHp > 0) {
        std::string text = "+";
        text += amountText(change);
        add(1, std::move(text), point, nowMs);
    }
}

std::size_t FloatingTexts::prune(std::int64_t nowMs) {
    std::size_t removed = 0;
    while (!m_entries.empty() && nowMs - m_entries.front().startMs >= kLifeMs) {
        m_entries.pop_front();
        ++removed;
    }
    return removed;
}

FloatingTexts::Motion FloatingTexts::motion(const Entry& entry, std::int64_t nowMs) {
    const std::int64_t age = nowMs - entry.startMs;
    if (age < 0 || age >= kLifeMs) return {};
    const double t = static_cast<double>(age) / kLifeMs;
    // Eases out: at half its life a text has risen 0.75 × 75 = 56.25 pixels, and it reaches 75 at
    // the end.
    const double rise = (1 - (1 - t) * (1 - t)) * 75;
    // Fully opaque for the first 900 ms, then fading linearly: at t = 0.8 alpha is 0.5.
    const double alpha = t < 0.6 ? 1.0 : 1 - (t - 0.6) / 0.4;
    return {rise, alpha, true};
}

std::string amountText(double value) {
    char text[40];
    if (value == std::floor(value) && std::abs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    } else {
        std::snprintf(text, sizeof text, "%.15g", value);
    }
    return text;
}

std::string shortenSaidText(std::string_view text) {
    constexpr std::size_t kMaxCharacters = 60;
    constexpr std::size_t kKeptCharacters = 57;
    std::size_t characters = 0;
    std::size_t keptBytes = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80 && byte <= 0xBF) continue;
        // Marks the byte where the 58th character starts, so the kept prefix ends on a UTF-8
        // sequence boundary and 61 characters become 57 plus "...".
        if (characters == kKeptCharacters) keptBytes = i;
        ++characters;
    }
    if (characters <= kMaxCharacters) return std::string(text);
    return std::string(text.substr(0, keptBytes)) + "...";
}

void effectAppliedText(FloatingTexts& texts, std::string_view displayName, bool isBuff, Vec2 point,
                       std::int64_t nowMs) {
    texts.add(isBuff ? 3 : 4, std::string(displayName) + "!", point, nowMs);
}

void effectWoreOffText(FloatingTexts& texts, std::string_view displayName, Vec2 point, std::int64_t nowMs) {
    texts.add(5, std::string(displayName) + " wore off", point, nowMs);
}

}  // namespace talmire::game
