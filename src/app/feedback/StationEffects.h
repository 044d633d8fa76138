#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/particles/ParticleSystem.h"
#include "game/crafting/StationStore.h"
#include "game/combat/SwingProgress.h"
#include "render/Camera.h"

namespace talmire::app {

struct StationEffectState {
    std::int64_t lastPrimary = 0;
    bool primaryStarted = false;
    std::int64_t lastSecondary = 0;
    bool secondaryStarted = false;
    std::int32_t lastStep = 0;  // the smith's swing step seen last
    bool stepKnown = false;
};

// The steady effects of a busy station kind: two presets on their own intervals, spawned
// `lift` world units above the station.
struct StationEffectStyle {
    game::StationKind kind;
    std::string_view primaryPreset;
    std::int64_t primaryEveryMs;
    std::string_view secondaryPreset;
    std::int64_t secondaryEveryMs;
    double lift;
};

inline constexpr StationEffectStyle kStationEffectStyles[] = {
    {game::StationKind::Smelting, "craft_furnace_smoke", 340, "craft_furnace_ember", 1100, 30},
    {game::StationKind::Cooking, "craft_cook_wisp", 500, "craft_cook_ember", 1500, 18},
};

// The swing of a character's melee animation, or none when it is not swinging.
using SwingLookup = std::function<std::optional<game::SwingProgress>(std::string_view characterId)>;

// Smoke and embers over working furnaces and cooking fires, and a shower of sparks each time a
// smith's hammer comes down on a busy anvil.
class StationEffects {
public:
    // Returns the number of presets (a strike counts once) spawned.
    int tick(const game::StationStore& stations, const render::WorldRect& view, std::int64_t now,
             const SwingLookup& swing, game::ParticleSystem& particles);
    void clear() { m_states.clear(); }

    const std::unordered_map<std::string, StationEffectState>& states() const { return m_states; }

private:
    std::unordered_map<std::string, StationEffectState> m_states;  // by station id
};

}  // namespace talmire::app
