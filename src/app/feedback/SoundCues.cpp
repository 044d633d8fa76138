/*
 * Decides which sounds play and when. Server results and ability uses become one-shot sounds
 * queued for the caller, cues scheduled for a later time, or loops. update reads the clock once
 * and does three things: it ties cast loops to the caster's current cast, replays craft and
 * harvest sounds after random delays, and moves due cues into the queue with a position chosen at
 * that moment. The caller drains the queue with takeQueued and reads started cast loops with
 * activeLoops. resetForZone drops all scheduled state and the positional part of the queue.
 */
#include "app/feedback/SoundCues.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/crafting/CraftRecords.h"
#include "game/items/ItemMessages.h"
#include "game/items/LootState.h"
#include "game/world/MessageRecords.h"
#include "game/records/SaturatingMath.h"
#include "game/world/World.h"

namespace talmire::app {

namespace {

constexpr double kStepMs = 33.333333333333336;  // one 30 Hz step
constexpr std::int64_t kDeathGraceMs = 250;

// A down NPC still sounds for what it did before its death.
bool npcDiedBefore(const game::Character& character, std::int64_t time) {
    // Only down characters of type npc_ count. A diedAt of 0 counts as died before any time: with
    // castEnd 1000, diedAt 900 or 0 silences the cue, while diedAt 1200 keeps it.
    if (!character.type.starts_with("npc_") || character.isAlive()) return false;
    return character.diedAt == 0 || character.diedAt < time;
}

std::int64_t integerMember(const core::json& value, const char* key) {
    if (!value.is_object()) return 0;
    const auto it = value.find(key);
    // Non-objects, missing keys and non-integer numbers give 0.
    if (it == value.end() || !it->is_number_integer()) return 0;
    if (it->is_number_unsigned()) {
        const auto raw = it->get<std::uint64_t>();
        // Unsigned values above the int64 maximum clamp to that maximum instead of wrapping
        // negative.
        return raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(raw);
    }
    return it->get<std::int64_t>();
}

std::string stringMember(const core::json& value, const char* key) {
    if (!value.is_object()) return {};
    const auto it = value.find(key);
    // Non-objects, missing members and non-string members give an empty string.
    if (it == value.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

}  // namespace

std::optional<std::int64_t> projectileTravelMs(double distance, double speed) {
    // There is no travel time when speed is not positive (NaN included) or distance is not finite;
    // the callers then schedule no projectile hit sound.
    if (!(speed > 0) || !std::isfinite(distance)) return std::nullopt;
    // Travel is rounded up to whole steps: distance 100 at speed 30 is 4 steps, about 133.3 ms,
    // which llrint turns into 133.
    const double ms = std::ceil(distance / speed) * kStepMs;
    // Results at or beyond the int64 range saturate to its maximum.
    if (!(ms < 9.2e18)) return std::numeric_limits<std::int64_t>::max();
    return std::max<std::int64_t>(0, std::llrint(ms));
}

// Seeds the generator from random_device; the second constructor accepts a given generator, so
// picks can be repeated.
SoundCues::SoundCues(const core::Clock& clock) : SoundCues(clock, std::mt19937(std::random_device{}())) {}

SoundCues::SoundCues(const core::Clock& clock, std::mt19937 random) : m_clock(clock), m_random(random) {}

void SoundCues::onResult(const game::World& world, std::string_view name, const core::json& payload) {
    if (name == "resultZoneChange") {
        resetForZone();
        return;
    }
    // With no remembered aggro playlists, character add and remove have nothing to forget, so they
    // return before any parsing.
    if ((name == "resultAddCharacter" || name == "resultRemoveCharacter") && m_npcPlaylists.empty()) return;
    // A payload that is already a value is read in place, not copied.
    core::json parsed;
    const core::json* value = &payload;
    // Text payloads are parsed first; a text that fails to parse drops the whole result.
    if (game::isPayloadText(payload)) {
        auto text = game::readPayloadJson(payload);
        if (!text) return;
        parsed = std::move(*text);
        value = &parsed;
    }
    if (name == "resultAbilityCancelled") {
        if (auto record = game::readAbilityCancelled(*value)) cancelCaster(record->character_id);
    } else if (name == "resultCreateCharacterInventoryItem") {
        if (auto item = game::readCreateCharacterInventoryItem(*value))
            queuePickupSounds(item->item.value.value_or(0), item->item.type);
    } else if (name == "resultLootCorpseItemTaken") {
        if (auto taken = game::readLootCorpseItemTaken(*value)) queuePickupSounds(taken->item_value, taken->item_type);
    } else if (name == "resultMineHit" || name == "resultForageComplete") {
        // Mining and forage pass no item type, so they never add the gold sound.
        if (value->is_object()) queuePickupSounds(integerMember(*value, "output_value"), {});
    } else if (name == "resultMineStart") {
        onMineStart(world, *value);
    } else if (name == "resultCraftCancelled") {
        // Only harvesting cancels stop a harvest loop, which is found by the record's target id.
        if (auto record = game::readCraftCancelled(*value); record && record->action == "harvesting")
            m_harvestLoops.erase(record->target_id);
    } else if (name == "resultSkillGain") {
        // Sounds on every multiple of 10 above 0: 30 plays, while 31 and 0 do not.
        if (auto gain = game::readSkillGain(*value); gain && gain->skill_value > 0 && gain->skill_value % 10 == 0)
            m_queued.push_back({"ui_skill_gain", 0, 0, false, {}});
    } else if (name == "resultUpdateCharacterVitalsById") {
        if (auto vitals = game::readCharacterVitals(*value)) playDeathSounds(world, *vitals);
    } else if (name == "resultNpcAggroSound") {
        auto record = game::readNpcAggroSound(*value);
        if (!record) return;
        // The playlist is remembered only for characters the world knows, so playNpcAggroSound can
        // replay it later.
        const game::Character* npc = world.findCharacter(record->character_id);
        if (npc == nullptr) return;
        m_npcPlaylists[record->character_id] = record->sound_playlist_id;
        // The aggro sound is placed at the NPC's position, while the mount sound below uses the
        // rider's anchor.
        if (auto sound = pickFromPlaylist(world, record->sound_playlist_id); !sound.empty())
            queuePositional(std::move(sound), npc->x, npc->y);
    } else if (name == "resultMountChanged") {
        auto record = game::readMountChanged(*value);
        if (!record) return;
        const game::Character* rider = world.findCharacter(record->character_id);
        if (rider == nullptr) return;
        if (auto sound = pickFromPlaylist(world, record->sound_playlist_id); !sound.empty()) {
            const game::Vec2 anchor = world.characterAnchor(*rider);
            queuePositional(std::move(sound), anchor.x, anchor.y);
        }
    } else if (name == "resultAddCharacter") {
        // A re-added character forgets any playlist remembered under the same id.
        if (auto id = stringMember(*value, "id"); !id.empty()) m_npcPlaylists.erase(id);
    } else if (name == "resultRemoveCharacter") {
        if (auto id = game::readRemoveCharacter(*value)) m_npcPlaylists.erase(*id);
    }
}

void SoundCues::queuePickupSounds(std::int64_t value, std::string_view itemType) {
    // Tiers split at 100, 500, 1000 and 10000: a value of 250 gives pickup_item_1, 10000 gives
    // pickup_item_4, and negative values give tier 0.
    const int tier = value < 100 ? 0 : value < 500 ? 1 : value < 1000 ? 2 : value < 10000 ? 3 : 4;
    m_queued.push_back({"pickup_item_" + std::to_string(tier), 0, 0, false, {}});
    // Currency adds a second sound after the tier sound.
    if (itemType == "currency") m_queued.push_back({"pickup_gold", 0, 0, false, {}});
}

std::string SoundCues::pickFromPlaylist(const game::World& world, std::string_view playlistId) {
    const auto it = world.soundPlaylists.playlists.find(playlistId);
    // A missing or empty playlist yields an empty name, which every caller here treats as no
    // sound.
    if (it == world.soundPlaylists.playlists.end() || it->second.sounds.empty()) return {};
    const auto& sounds = it->second.sounds;
    std::uniform_int_distribution<std::size_t> pick(0, sounds.size() - 1);
    return sounds[pick(m_random)].id;
}

void SoundCues::queuePositional(std::string sound, double x, double y, std::string fallback) {
    m_queued.push_back({std::move(sound), x, y, true, std::move(fallback)});
}

void SoundCues::playDeathSounds(const game::World& world, const std::vector<game::VitalsUpdate>& vitals) {
    for (const game::VitalsUpdate& entry : vitals) {
        const game::Character* character = world.findCharacter(entry.character_id);
        // Only a character the world still holds as alive and whose new hp is 0 or below makes a
        // death sound; further updates for a character already marked dead stay silent.
        if (character == nullptr || !character->isAlive() || entry.vital_hp > 0) continue;
        if (auto sound = pickFromPlaylist(world, character->death_sound_playlist_id); !sound.empty())
            queuePositional(std::move(sound), character->x, character->y);
    }
}

void SoundCues::onMineStart(const game::World& world, const core::json& value) {
    auto record = game::readMineStart(value);
    // Needs a harvest sound with an id, a known character and a known zone item; otherwise nothing
    // is scheduled.
    if (!record || !record->harvest_sound || record->harvest_sound->id.empty()) return;
    if (world.findCharacter(record->character_id) == nullptr) return;
    const game::ZoneItem* item = world.findZoneItem(record->zone_item_id);
    if (item == nullptr) return;
    const std::int64_t now = m_clock.now();
    HarvestLoop loop;
    loop.sound = *record->harvest_sound;
    loop.x = item->x;
    loop.y = item->y;
    // The first harvest sound waits one random delay; the loop ends 200 ms after the reported
    // duration.
    loop.nextTime = game::addSaturated(now, randomLoopDelay(loop.sound.loop_delay_min, loop.sound.loop_delay_max));
    loop.endTime = game::addSaturated(game::addSaturated(now, record->duration), 200);
    // A new mine start on the same item replaces that item's loop.
    m_harvestLoops[record->zone_item_id] = std::move(loop);
}

void SoundCues::onUseAbility(const game::World& world, const game::UseAbilityResult& use) {
    // Failed uses schedule nothing.
    if (!use.failed.empty()) return;
    const game::Character* caster = world.findCharacter(use.character_id);
    // An ability definition carried in the record takes precedence over the world's definition.
    const game::AbilityDef* ability = use.ability ? &*use.ability : world.findAbility(use.ability_id);
    if (caster == nullptr || ability == nullptr) return;
    const std::int64_t now = m_clock.now();
    // Any earlier cast loop of this caster ends before a new one can be stored.
    stopCastLoop(use.character_id);

    // Spells use their cast duration clamped at 0; other abilities use castDurationMs.
    const std::int64_t castTime =
        ability->is_spell ? std::max<std::int64_t>(0, ability->spell_cast_duration) : ability->castDurationMs();
    const std::int64_t castEnd = game::addSaturated(now, castTime);
    if (ability->spell_cast_sound) {
        if (ability->spell_cast_sound->is_loop) {
            CastLoop loop;
            // Each loop gets a fresh id, so syncLoops starts a new voice instead of reusing the
            // previous cast's voice.
            loop.loopId = ++m_loopCounter;
            loop.sound = ability->spell_cast_sound->id;
            loop.endTime = castEnd;
            loop.x = caster->x;
            loop.y = caster->y;
            m_castLoops[use.character_id] = std::move(loop);
        } else {
            queuePositional(ability->spell_cast_sound->id, caster->x, caster->y);
        }
    }

    const game::Vec2 anchor = world.characterAnchor(*caster);
    // Travel is measured from the caster's anchor to the target point; for example, an anchor at
    // (0,0) and a target at (60,80) give 100.
    const double distance = std::hypot(use.target_x - anchor.x, use.target_y - anchor.y);
    const auto travel = projectileTravelMs(distance, ability->spell_shoot_speed);

    SoundCue base;
    base.castEnd = castEnd;
    base.casterId = use.character_id;
    base.targetId = use.recipient_character_id;
    base.targetX = use.target_x;
    base.targetY = use.target_y;

    if (ability->is_melee && ability->spell_shoot_spritesheet) {
        // Melee with a projectile sheet launches at the release delay and hits at release plus
        // travel. Both cues carry the release time, so cancelCaster keeps them once the release
        // has passed.
        const std::int64_t release = game::addSaturated(now, game::abilityReleaseDelayMs(use, *ability));
        if (ability->spell_shoot_sound) {
            SoundCue launch = base;
            launch.kind = SoundCueKind::Launch;
            launch.dueTime = release;
            launch.sound = ability->spell_shoot_sound->id;
            launch.releaseTime = release;
            launch.releaseSet = true;
            m_pending.push_back(std::move(launch));
        }
        if (travel)
            scheduleHitSounds(world, *caster, *ability, use, game::addSaturated(release, *travel), castEnd, release,
                              true);
        return;
    }
    // Other non-spells get only hit sounds, after the ability's hit delay, with no release time,
    // so a cancel drops them.
    if (!ability->is_spell) {
        scheduleHitSounds(world, *caster, *ability, use, game::addSaturated(now, ability->hitDelayMs()), castEnd, 0,
                          false);
        return;
    }
    std::int64_t t = castTime;
    // A projectile spell launches at cast end; without a travel time it gets no hit sound at all.
    if (ability->spell_shoot_spritesheet) {
        if (ability->spell_shoot_sound) {
            SoundCue launch = base;
            launch.kind = SoundCueKind::Launch;
            launch.dueTime = castEnd;
            launch.sound = ability->spell_shoot_sound->id;
            m_pending.push_back(std::move(launch));
        }
        if (!travel) return;
        t = game::addSaturated(castTime, *travel);
    }
    // The spell-hit cue is scheduled only for abilities found in the world, not ones carried in
    // the record, and needs both a hit sheet and a hit sound. It is due after the cast time plus
    // any travel.
    if (!use.ability && ability->spell_hit_spritesheet && ability->spell_hit_sound) {
        SoundCue hit = base;
        hit.kind = SoundCueKind::SpellHit;
        hit.dueTime = game::addSaturated(now, t);
        hit.sound = ability->spell_hit_sound->id;
        m_pending.push_back(std::move(hit));
    }
}

void SoundCues::scheduleHitSounds(const game::World& world, const game::Character& caster,
                                  const game::AbilityDef& ability, const game::UseAbilityResult& use, std::int64_t at,
                                  std::int64_t castEnd, std::int64_t releaseTime, bool releaseSet) {
    // The main-hand playlist is used first; the character's general hit playlist is the fallback.
    std::string weaponSound = pickFromPlaylist(world, caster.main_hand_hit_sound_playlist_id);
    if (weaponSound.empty()) weaponSound = pickFromPlaylist(world, caster.hit_sound_playlist_id);
    const std::string abilitySound = ability.spell_hit_sound ? ability.spell_hit_sound->id : std::string();

    SoundCue cue;
    cue.kind = SoundCueKind::Hit;
    cue.dueTime = at;
    cue.castEnd = castEnd;
    cue.casterId = use.character_id;
    cue.targetId = use.recipient_character_id;
    cue.targetX = use.target_x;
    cue.targetY = use.target_y;
    cue.releaseTime = releaseTime;
    cue.releaseSet = releaseSet;
    // For a repeat melee with a weapon sound, the ability sound travels as the weapon cue's
    // fallback rather than as its own cue. Otherwise a weapon sound and an ability hit sound give
    // two hit cues due at the same time.
    if (!weaponSound.empty()) {
        SoundCue weapon = cue;
        weapon.sound = weaponSound;
        if (ability.is_repeat_melee1) weapon.fallback = abilitySound;
        m_pending.push_back(std::move(weapon));
    }
    if (ability.spell_hit_sound && !(!weaponSound.empty() && ability.is_repeat_melee1)) {
        cue.sound = abilitySound;
        m_pending.push_back(std::move(cue));
    }
}

void SoundCues::cancelCaster(std::string_view casterId) {
    const std::int64_t now = m_clock.now();
    std::erase_if(m_pending, [&](const SoundCue& cue) {
        // Cues whose set release time has passed stay, so a shot already fired still lands with
        // its sound; every other cue of the caster is removed.
        return cue.casterId == casterId && !(cue.releaseSet && now >= cue.releaseTime);
    });
    stopCastLoop(casterId);
}

void SoundCues::resetForZone() {
    m_pending.clear();
    m_craftSounds.clear();
    m_harvestLoops.clear();
    m_castLoops.clear();
    m_npcPlaylists.clear();
    // Non-positional queued sounds, such as UI sounds, survive; positional ones are dropped.
    std::erase_if(m_queued, [](const QueuedSound& sound) { return sound.positional; });
}

void SoundCues::playHitEvent(const SpellHitEvent& event) {
    // An empty hit sound means the visual carried none, so nothing is queued.
    if (!event.hitSound.empty()) queuePositional(event.hitSound, event.x, event.y);
}

void SoundCues::playNpcAggroSound(const game::World& world, const game::Character& character) {
    const auto it = m_npcPlaylists.find(character.id);
    if (it == m_npcPlaylists.end()) return;
    const game::Character* found = world.findCharacter(character.id);
    if (found == nullptr) return;
    if (auto sound = pickFromPlaylist(world, it->second); !sound.empty()) queuePositional(std::move(sound), found->x, found->y);
}

// Taking the queue leaves it empty, so each sound is handed out once.
std::vector<QueuedSound> SoundCues::takeQueued() { return std::exchange(m_queued, {}); }

void SoundCues::stopCastLoop(std::string_view casterId) {
    if (const auto it = m_castLoops.find(casterId); it != m_castLoops.end()) m_castLoops.erase(it);
}

std::vector<ActiveLoop> SoundCues::activeLoops() const {
    std::vector<ActiveLoop> loops;
    for (const auto& [casterId, loop] : m_castLoops)
        if (loop.started) loops.push_back({loop.loopId, loop.sound, loop.x, loop.y});
    return loops;
}

std::int64_t SoundCues::randomLoopDelay(std::int64_t min, std::int64_t max) {
    // Non-positive bounds take defaults of 750 and 1250 ms, and reversed bounds are reordered: a
    // min of 0 with a max of 500 draws between 500 and 750.
    if (min <= 0) min = 750;
    if (max <= 0) max = 1250;
    if (min == max) return min;
    std::uniform_int_distribution<std::int64_t> draw(std::min(min, max), std::max(min, max));
    return draw(m_random);
}

void SoundCues::update(const game::World& world) {
    const std::int64_t now = m_clock.now();
    // Loops and timed sounds advance before due cues, all at one clock reading.
    updateCastLoops(world, now);
    updateCraftSounds(world, now);
    updateHarvestLoops(now);
    playDueCues(world, now);
}

void SoundCues::updateCastLoops(const game::World& world, std::int64_t now) {
    for (auto it = m_castLoops.begin(); it != m_castLoops.end();) {
        CastLoop& loop = it->second;
        const game::Character* caster = world.findCharacter(it->first);
        // A loop lasts while its caster exists, is alive and is casting, and the cast end has not
        // been reached.
        bool keep = caster != nullptr && caster->isAlive() && caster->cast.has_value() && now < loop.endTime;
        if (keep && !loop.started) {
            // The first update that sees a cast pins its serial; a different serial later means a
            // new cast, which ends this loop.
            loop.castSequence = caster->cast->serial;
            loop.started = true;
        }
        if (keep && caster->cast->serial != loop.castSequence) keep = false;
        if (!keep) {
            it = m_castLoops.erase(it);
            continue;
        }
        // The loop follows the caster's current position for syncLoops.
        loop.x = caster->x;
        loop.y = caster->y;
        ++it;
    }
}

void SoundCues::updateCraftSounds(const game::World& world, std::int64_t now) {
    const auto craftSoundOf = [&](std::string_view stationId) -> const game::LoopingSound* {
        const game::Station* station = world.stations.findStation(stationId);
        if (station == nullptr) return nullptr;
        const game::Spritesheet* sheet = world.spritesheets.find(station->spritesheet_id);
        if (sheet == nullptr || !sheet->craft_sound || sheet->craft_sound->id.empty()) return nullptr;
        return &*sheet->craft_sound;
    };
    // An entry is removed when its station timer is gone, no longer busy, or its station has no
    // craft sound.
    std::erase_if(m_craftSounds, [&](const auto& entry) {
        const game::StationTimer* timer = world.stations.findTimer(entry.first);
        return timer == nullptr || timer->busyUntil <= now || craftSoundOf(entry.first) == nullptr;
    });
    for (const auto& [stationId, timer] : world.stations.timers()) {
        if (timer.busyUntil <= now) continue;
        const game::LoopingSound* sound = craftSoundOf(stationId);
        if (sound == nullptr) continue;
        const auto state = m_craftSounds.find(stationId);
        // A changed start count plays at once; the same run waits until its next time.
        if (state != m_craftSounds.end() && state->second.startsSeen == timer.starts && now < state->second.nextTime)
            continue;
        const std::int64_t next = game::addSaturated(now, randomLoopDelay(sound->loop_delay_min, sound->loop_delay_max));
        // Stores the start count seen and the next due time; for example, at now 5000 with a 900
        // ms draw, the next sound is due at 5900.
        m_craftSounds[stationId] = {timer.starts, next};
        const game::Station* station = world.stations.findStation(stationId);
        queuePositional(sound->id, station->x, station->y);
    }
}

void SoundCues::updateHarvestLoops(std::int64_t now) {
    for (auto it = m_harvestLoops.begin(); it != m_harvestLoops.end();) {
        HarvestLoop& loop = it->second;
        if (now >= loop.endTime) {
            it = m_harvestLoops.erase(it);
            continue;
        }
        if (now >= loop.nextTime) {
            queuePositional(loop.sound.id, loop.x, loop.y);
            // Each harvest sound schedules the next one after a fresh random delay.
            loop.nextTime = game::addSaturated(now, randomLoopDelay(loop.sound.loop_delay_min, loop.sound.loop_delay_max));
        }
        ++it;
    }
}

void SoundCues::playDueCues(const game::World& world, std::int64_t now) {
    std::vector<SoundCue> due;
    // Due cues leave the pending list and are sorted stably by due time, so cues with equal times
    // keep their scheduling order.
    std::erase_if(m_pending, [&](SoundCue& cue) {
        if (cue.dueTime > now) return false;
        due.push_back(std::move(cue));
        return true;
    });
    std::stable_sort(due.begin(), due.end(),
                     [](const SoundCue& a, const SoundCue& b) { return a.dueTime < b.dueTime; });
    for (SoundCue& cue : due) {
        if (cue.kind == SoundCueKind::Hit) {
            // A hit cue with a target sounds only if the target exists and is alive, or died no
            // more than 250 ms before the due time. With a due time of 1000, diedAt 800 plays,
            // while diedAt 700 or 0 does not.
            if (!cue.targetId.empty()) {
                const game::Character* target = world.findCharacter(cue.targetId);
                if (target == nullptr) continue;
                if (!target->isAlive() &&
                    (target->diedAt == 0 || target->diedAt < game::subtractSaturated(cue.dueTime, kDeathGraceMs)))
                    continue;
            }
            queuePositional(std::move(cue.sound), cue.targetX, cue.targetY, std::move(cue.fallback));
            continue;
        }
        const game::Character* caster = world.findCharacter(cue.casterId);
        // Launch and spell-hit cues need the caster; a down NPC caster silences them only if it
        // died before cast end.
        if (caster == nullptr || npcDiedBefore(*caster, cue.castEnd)) continue;
        game::Vec2 at{cue.targetX, cue.targetY};
        // A launch sounds at the caster's current anchor; a spell hit sounds at the target's
        // current anchor, or at the stored target point when the target is gone.
        if (cue.kind == SoundCueKind::Launch) {
            at = world.characterAnchor(*caster);
        } else if (const game::Character* target = world.findCharacter(cue.targetId)) {
            at = world.characterAnchor(*target);
        }
        queuePositional(std::move(cue.sound), at.x, at.y);
    }
}

}  // namespace talmire::app
