#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "game/sprites/Vec2.h"

namespace talmire::game {

// Short texts that rise over a character's head and fade within 1.5 s: damage numbers, "Evade",
// pickups, notices. Each kind fixes a colour (the world overlay's table). Texts are kept in the
// order they came, which is their time order, and at most kMaxTexts at once: in a flood the
// oldest gives way, since no one could read them all. Main thread only.
class FloatingTexts {
public:
    struct Entry {
        std::int32_t kind = 0;
        std::string text;
        double x = 0;  // the world point the text belongs to
        double y = 0;
        double xJitter = 0;  // world units, in [-15, 15)
        double yOffset = 0;  // screen pixels: -22 for each text already rising near the point
        std::int64_t startMs = 0;
    };
    struct Motion {
        double rise = 0;  // pixels
        double alpha = 0;
        bool visible = false;
    };

    explicit FloatingTexts(std::uint32_t seed = 1) : m_randomState(seed) {}

    // Texts that arrive together over one head stack upwards and wobble sideways a little.
    void add(std::int32_t kind, std::string text, Vec2 point, std::int64_t nowMs);
    // A kind-2 text (a refusal the player should not miss), shortened to 60 characters; the same
    // text again within 800 ms is not shown twice. True when added.
    bool say(std::string_view text, Vec2 point, std::int64_t nowMs);
    // A loss in kind 0, a gain in kind 1 ("+" first); nothing for no change or a gain from 0 or less.
    void addHpChange(Vec2 point, double oldHp, double newHp, std::int64_t nowMs);
    // Removes the texts 1500 ms old or older, from the oldest on; how many went.
    std::size_t prune(std::int64_t nowMs);
    void clear() { m_entries.clear(); }

    static Motion motion(const Entry& entry, std::int64_t nowMs);
    const std::deque<Entry>& entries() const { return m_entries; }

    static constexpr std::int64_t kLifeMs = 1500;
    static constexpr std::size_t kMaxTexts = 256;

private:
    std::deque<Entry> m_entries;
    std::uint32_t m_randomState;
    std::string m_lastSaidText;
    std::int64_t m_lastSaidAt = 0;
    bool m_hasLastSaid = false;
};

// A number as a floating text shows it: whole values without a fraction ("10"), others with up
// to 15 significant digits ("0.5").
std::string amountText(double value);
// More than 60 characters (UTF-8 sequences) become the first 57 and "...".
std::string shortenSaidText(std::string_view text);
// An effect starting on the own character: "<name>!" in kind 3 (beneficial) or 4 (harmful).
void effectAppliedText(FloatingTexts& texts, std::string_view displayName, bool isBuff, Vec2 point,
                       std::int64_t nowMs);
// "<name> wore off" in kind 5.
void effectWoreOffText(FloatingTexts& texts, std::string_view displayName, Vec2 point, std::int64_t nowMs);

}  // namespace talmire::game
