#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/feedback/SpellHitEvent.h"
#include "core/Clock.h"
#include "core/JsonFields.h"
#include "game/sprites/Spritesheet.h"

namespace talmire::game {
class World;
struct Character;
struct AbilityDef;
struct UseAbilityResult;
struct VitalsUpdate;
}  // namespace talmire::game

namespace talmire::app {

enum class SoundCueKind : int {
    Hit = 0,       // plays at the use's target point
    Launch = 1,    // plays at the caster
    SpellHit = 2,  // plays at the target character, else the target point
};

// A sound waiting for its time.
struct SoundCue {
    SoundCueKind kind = SoundCueKind::Hit;
    std::int64_t dueTime = 0;
    std::int64_t castEnd = 0;  // the use's time + its cast time
    std::string casterId;
    std::string targetId;
    double targetX = 0;
    double targetY = 0;
    std::string sound;
    std::string fallback;
    std::int64_t releaseTime = 0;  // melee projectiles only: a cancel after it keeps the cue
    bool releaseSet = false;
};

struct CraftSoundState {
    std::int32_t startsSeen = 0;  // the station timer's `starts` when its sound last played
    std::int64_t nextTime = 0;
};

struct HarvestLoop {
    game::LoopingSound sound;
    double x = 0;  // the zone item's position
    double y = 0;
    std::int64_t nextTime = 0;
    std::int64_t endTime = 0;
};

struct CastLoop {
    std::int64_t loopId = 0;
    std::string sound;
    std::int64_t endTime = 0;
    std::int32_t castSequence = 0;
    bool started = false;
    double x = 0;
    double y = 0;
};

// A cast loop the feedback holder keeps one looping voice for.
struct ActiveLoop {
    std::int64_t loopId = 0;
    std::string sound;
    double x = 0;
    double y = 0;
};

// Decides which sound plays when something happens in the world, and when: it fills a queue
// that its owner plays, and keeps the timers and loops that needs. Plays nothing itself. All
// times are absolute clock milliseconds, so `update` may run any number of times. Main thread only.
class SoundCues {
public:
    // The random engine is seeded from the system's random device.
    explicit SoundCues(const core::Clock& clock);
    // For tests: a given engine makes every draw repeatable.
    SoundCues(const core::Clock& clock, std::mt19937 random);

    // Every server result but resultUseAbility, before the world model applies it. Payloads are
    // JSON values or JSON text; unreadable ones are ignored.
    void onResult(const game::World& world, std::string_view name, const core::json& payload);
    // A resultUseAbility as read once for all its readers, before the world model applies it.
    void onUseAbility(const game::World& world, const game::UseAbilityResult& use);
    // Loops and craft and harvest sounds first, then the cues that fell due.
    void update(const game::World& world);
    void cancelCaster(std::string_view casterId);
    void resetForZone();
    void playHitEvent(const SpellHitEvent& event);
    void playNpcAggroSound(const game::World& world, const game::Character& character);
    std::vector<QueuedSound> takeQueued();

    void stopCastLoop(std::string_view casterId);
    // The started cast loops in caster-id order.
    std::vector<ActiveLoop> activeLoops() const;
    // A delay between loop sounds: 750 and 1250 stand in for bounds that are not above 0.
    std::int64_t randomLoopDelay(std::int64_t min, std::int64_t max);

    const std::vector<SoundCue>& pendingCues() const { return m_pending; }
    const std::vector<QueuedSound>& queued() const { return m_queued; }

    // The tiers of the pickup sounds: "pickup_item_0" to "pickup_item_4", then "pickup_gold"
    // for currency.
    void queuePickupSounds(std::int64_t value, std::string_view itemType);

private:
    void scheduleHitSounds(const game::World& world, const game::Character& caster, const game::AbilityDef& ability,
                           const game::UseAbilityResult& use, std::int64_t at, std::int64_t castEnd,
                           std::int64_t releaseTime, bool releaseSet);
    void playDeathSounds(const game::World& world, const std::vector<game::VitalsUpdate>& vitals);
    void onMineStart(const game::World& world, const core::json& value);
    // A random sound id of the named playlist; empty when it is missing or empty.
    std::string pickFromPlaylist(const game::World& world, std::string_view playlistId);
    void queuePositional(std::string sound, double x, double y, std::string fallback = {});
    void updateCastLoops(const game::World& world, std::int64_t now);
    void updateCraftSounds(const game::World& world, std::int64_t now);
    void updateHarvestLoops(std::int64_t now);
    void playDueCues(const game::World& world, std::int64_t now);

    const core::Clock& m_clock;
    std::vector<SoundCue> m_pending;
    std::vector<QueuedSound> m_queued;
    std::map<std::string, CraftSoundState, std::less<>> m_craftSounds;
    std::map<std::string, HarvestLoop, std::less<>> m_harvestLoops;
    std::map<std::string, CastLoop, std::less<>> m_castLoops;
    std::unordered_map<std::string, std::string> m_npcPlaylists;
    std::int64_t m_loopCounter = 0;
    std::mt19937 m_random;
};

// The milliseconds a projectile of `speed` units per 30 Hz step needs for `distance`: whole steps,
// each 1000 / 30 ms. Saturates at the int64 range; none for a speed that is not above 0.
std::optional<std::int64_t> projectileTravelMs(double distance, double speed);

}  // namespace talmire::app
