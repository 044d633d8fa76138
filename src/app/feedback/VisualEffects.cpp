/*
 * Drives spell and melee-projectile visuals from ability use to impact. onUseAbility builds a
 * SpellVisual. update advances each visual through Cast, Travel, Hit and Done against the clock,
 * then rebuilds m_sprites with each visual's current animation frame. Along the way, advance and
 * its helpers append particle requests to m_requests and hit events to m_hitEvents. onResult
 * clears everything on a zone change, removes melee projectiles whose hit the vitals report, and
 * cancels a caster's visuals on a cancel.
 */
#include "app/feedback/VisualEffects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/combat/Ability.h"
#include "game/world/MoveStep.h"
#include "game/records/ObjectReader.h"
#include "game/particles/ParticleSystem.h"
#include "game/records/SaturatingMath.h"
#include "game/world/World.h"

namespace talmire::app {

namespace {

// Saturated additions stop at this value; reaching it marks a schedule that has run out of clock
// range.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// The frame length in ms used when a sheet's frame_ms is not above 0; it equals 1000 / 15.
constexpr double kDefaultFrameMs = 66.66666666666667;

// Null when there is no sheet, no animation, or the first animation has no steps; callers use this
// to skip drawing.
const game::AnimationFrame* firstFrame(const game::Spritesheet* sheet) {
    if (sheet == nullptr || sheet->animations.empty() || sheet->animations.front().steps.empty()) return nullptr;
    return &sheet->animations.front().steps.front();
}

// Used to center a sprite on a point; a zero vector when there is no frame, so positions fall back
// to the raw point.
game::Vec2 halfFirstFrame(const game::Spritesheet* sheet) {
    const game::AnimationFrame* frame = firstFrame(sheet);
    return frame == nullptr ? game::Vec2{} : game::Vec2{frame->width / 2, frame->height / 2};
}

// A down character still counts when it died at or after `time`.
bool downBefore(const game::Character& character, std::int64_t time) {
    // A diedAt of 0 is treated as down before any time.
    return !character.isAlive() && (character.diedAt == 0 || character.diedAt < time);
}

// When the projectile's next 30 Hz step falls due.
std::int64_t stepDue(const SpellVisual& visual) {
    // Step n+1 is due at phaseStart + ceil((n+1) × 1000 / 30): 34 ms for steps 0, and 100 ms for
    // steps 2. Rounding up keeps a step from falling due early, and saturation turns far-off times
    // into kNever instead of overflowing.
    const std::int64_t steps = game::addSaturated(visual.steps, 1);
    const std::int64_t offset = game::addSaturated(game::multiplySaturated(steps, 1000), 29) / 30;
    return game::addSaturated(visual.phaseStart, offset);
}

}  // namespace

// Copies the optional sheet into a shared immutable sheet that visuals and sprites can hold; null
// for an empty optional.
std::shared_ptr<const game::Spritesheet> sharedSheetCopy(const std::optional<game::Spritesheet>& sheet) {
    if (!sheet) return nullptr;
    return std::make_shared<const game::Spritesheet>(*sheet);
}

// Lowercases only ASCII letters, then matches substrings in order, so fire words win over ice
// words: "Ice Burn" gives fire. No match gives arcane.
std::string spellElement(std::string_view abilityName) {
    std::string name(abilityName);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const auto has = [&](std::string_view word) { return name.find(word) != std::string::npos; };
    if (has("fire") || has("flame") || has("burn")) return "fire";
    if (has("ice") || has("frost") || has("cold") || has("freeze")) return "ice";
    return "arcane";
}

// The base of the cast, trail and hit preset names. With a particle type and a config, it is the
// ability's generated presets (ability_<id>). With a type only, it is the shared spell_<type>
// presets. Otherwise it is the element guessed from the name.
std::string spellParticleBase(const game::AbilityDef& ability) {
    if (!ability.spell_particle_type.empty())
        return ability.spell_particle_config ? "ability_" + ability.id : "spell_" + ability.spell_particle_type;
    return "spell_" + spellElement(ability.name);
}

// Builds the presets that spellParticleBase names ability_<id>: each stage's shared
// spell_<type>_<stage> preset with the config's emitter overrides applied. A stage whose base
// preset is missing is skipped, leaving no preset under that ability stage's name.
std::vector<game::ParticlePreset> abilityParticlePresets(const game::World& world) {
    std::vector<game::ParticlePreset> presets;
    for (const auto& [id, ability] : world.abilities) {
        if (ability.spell_particle_type.empty() || !ability.spell_particle_config) continue;
        const game::SpellParticleConfig& config = *ability.spell_particle_config;
        const std::pair<const char*, const game::ParticleEmitterSpec*> stages[] = {
            {"cast", &config.cast}, {"trail", &config.trail}, {"hit", &config.hit}};
        for (const auto& [stage, spec] : stages) {
            const game::ParticlePreset* base =
                game::findParticlePreset("spell_" + ability.spell_particle_type + "_" + stage);
            if (base == nullptr) continue;
            game::ParticlePreset preset = game::applyEmitterOverrides(*base, *spec);
            preset.name = "ability_" + ability.id + "_" + stage;
            presets.push_back(std::move(preset));
        }
    }
    return presets;
}

void registerAbilityParticlePresets(const game::World& world, game::ParticleSystem& particles) {
    particles.setPresets(abilityParticlePresets(world));
}

void VisualEffects::onResult(const game::World&, std::string_view name, const core::json& payload) {
    if (name == "resultZoneChange") {
        clear();
        return;
    }
    if (name == "resultUpdateCharacterVitalsById") {
        // Skipped while no visual is live, so vitals payloads are parsed only when something could
        // land.
        if (!m_visuals.empty()) landMeleeProjectiles(payload);
        return;
    }
    if (name != "resultAbilityCancelled") return;
    // Unreadable payloads and unreadable cancel records are ignored.
    const game::PayloadJson value(payload);
    if (!value) return;
    if (auto cancelled = game::readAbilityCancelled(*value)) cancelCaster(cancelled->character_id);
}

// Each vitals entry with an attacker removes at most one visual. It is the first melee projectile
// from that attacker to that character for that ability that has been released, meaning it is
// travelling or its cast time has passed.
void VisualEffects::landMeleeProjectiles(const core::json& payload) {
    const game::PayloadJson value(payload);
    if (!value) return;
    auto vitals = game::readCharacterVitals(*value);
    if (!vitals) return;
    const std::int64_t now = m_clock.now();
    for (const game::VitalsUpdate& entry : *vitals) {
        if (entry.attacker_id.empty()) continue;
        const auto landed = std::find_if(m_visuals.begin(), m_visuals.end(), [&](const SpellVisual& visual) {
            const bool released =
                visual.phase == SpellPhase::Travel ||
                (visual.phase == SpellPhase::Cast && now >= game::addSaturated(visual.phaseStart, visual.castTime));
            return visual.meleeProjectile && released && visual.casterId == entry.attacker_id &&
                   visual.targetId == entry.character_id && visual.abilityId == entry.ability_id;
        });
        if (landed != m_visuals.end()) m_visuals.erase(landed);
    }
}

void VisualEffects::onUseAbility(const game::World& world, const game::UseAbilityResult& use) {
    // Only successful uses with a known ability make a visual, and only for spells or for melee
    // abilities with a projectile sheet.
    if (!use.failed.empty() || !use.ability) return;
    const game::AbilityDef& ability = *use.ability;
    const bool meleeProjectile = ability.is_melee && ability.spell_shoot_spritesheet.has_value();
    if (!ability.is_spell && !meleeProjectile) return;
    const game::Character* caster = world.findCharacter(use.character_id);
    if (caster == nullptr) return;
    const std::int64_t now = m_clock.now();

    SpellVisual visual;
    visual.casterId = use.character_id;
    visual.targetId = use.recipient_character_id;
    // The use's ability id wins; the definition's id fills in when the use carries none.
    visual.abilityId = use.ability_id.empty() ? ability.id : use.ability_id;
    visual.targetX = use.target_x;
    visual.targetY = use.target_y;
    const std::string base = spellParticleBase(ability);
    visual.castPreset = base + "_cast";
    visual.trailPreset = base + "_trail";
    visual.hitPreset = base + "_hit";
    if (ability.spell_hit_sound) visual.hitSound = ability.spell_hit_sound->id;
    visual.castSheet = sharedSheetCopy(ability.spell_cast_spritesheet);
    visual.trailSheet = sharedSheetCopy(ability.spell_shoot_spritesheet);
    // The serial the caster's cast is expected to carry; advance stops the cast particles once the
    // caster's current cast has another serial.
    visual.castSequence = caster->castSerial + 1;
    // A melee projectile is released after the ability's release delay; a spell waits its cast
    // duration, with negatives clamped to 0.
    visual.castTime = meleeProjectile ? game::abilityReleaseDelayMs(use, ability)
                                      : std::max<std::int64_t>(0, ability.spell_cast_duration);
    visual.hitTime = std::max<std::int64_t>(0, ability.spell_hit_duration);
    visual.speed = ability.spell_shoot_speed;
    visual.depth = caster->z - 1.0;
    const game::Vec2 anchor = world.characterAnchor(*caster);
    visual.castX = anchor.x;
    visual.castY = anchor.y;
    visual.phaseStart = now;
    // The first cast particle comes one interval after the use, not at once.
    visual.nextCastParticle = game::addSaturated(now, kCastParticleMs);
    visual.meleeProjectile = meleeProjectile;
    // A melee projectile never gets a hit sheet, so stepProjectile ends it on arrival without a
    // hit event.
    if (meleeProjectile) {
        visual.castParticlesOn = false;  // and no hit phase
    } else {
        visual.hitSheet = sharedSheetCopy(ability.spell_hit_spritesheet);
    }
    m_visuals.push_back(std::move(visual));
}

void VisualEffects::update(const game::World& world) {
    const std::int64_t now = m_clock.now();
    for (SpellVisual& visual : m_visuals) advance(world, visual, now);
    // A visual is dropped only when it is Done and its cast particles have stopped, so a sheetless
    // spell keeps emitting cast particles while its caster keeps casting.
    std::erase_if(m_visuals, [](const SpellVisual& visual) {
        return visual.phase == SpellPhase::Done && !visual.castParticlesOn;
    });
    // Sprites are rebuilt from scratch on each update; a visual without a drawable sheet for its
    // phase yields none.
    m_sprites.clear();
    for (const SpellVisual& visual : m_visuals) {
        const game::Spritesheet* sheet = nullptr;
        EffectSpriteKind kind = EffectSpriteKind::Cast;
        double x = 0, y = 0, depth = 0, rotation = 0;
        switch (visual.phase) {
            case SpellPhase::Cast: {
                sheet = visual.castSheet.get();
                const game::Vec2 half = halfFirstFrame(sheet);
                // Cast sprites are shifted so the first frame's center sits on the anchor; travel
                // and hit positions are stored already shifted.
                x = visual.castX - half.x;
                y = visual.castY - half.y;
                depth = visual.depth;
                if (sheet != nullptr) rotation = sheet->animation_rotation;
                break;
            }
            case SpellPhase::Travel:
                sheet = visual.trailSheet.get();
                kind = EffectSpriteKind::Trail;
                x = visual.projectileX;
                y = visual.projectileY;
                // A travelling sprite takes its depth from the sheet but its rotation from the
                // flight angle.
                if (sheet != nullptr) depth = sheet->z;
                rotation = visual.angle;
                break;
            case SpellPhase::Hit:
                sheet = visual.hitSheet.get();
                kind = EffectSpriteKind::Hit;
                x = visual.hitX;
                y = visual.hitY;
                if (sheet != nullptr) {
                    depth = sheet->z;
                    rotation = sheet->animation_rotation;
                }
                break;
            case SpellPhase::Done:
                break;
        }
        if (sheet == nullptr || firstFrame(sheet) == nullptr) continue;
        const auto& frames = sheet->animations.front().steps;
        const double frameMs = sheet->frame_ms > 0 ? sheet->frame_ms : kDefaultFrameMs;
        const double elapsed = static_cast<double>(std::max<std::int64_t>(0, now - visual.phaseStart));
        // The frame loops with the phase time: with 66.67 ms frames and 4 frames, 300 ms into the
        // phase gives floor(4.5) = 4, and 4 mod 4 = frame 0.
        const auto index = static_cast<std::size_t>(std::fmod(std::floor(elapsed / frameMs), static_cast<double>(frames.size())));
        EffectSprite sprite;
        sprite.kind = kind;
        sprite.sheet = kind == EffectSpriteKind::Cast ? visual.castSheet
                       : kind == EffectSpriteKind::Trail ? visual.trailSheet
                                                         : visual.hitSheet;
        sprite.frame = frames[index];
        // step is 1-based: index 0 is reported as step 1.
        sprite.frame.step = static_cast<std::int64_t>(index) + 1;
        sprite.x = x;
        sprite.y = y;
        sprite.depth = depth;
        sprite.rotation = rotation;
        m_sprites.push_back(std::move(sprite));
    }
}

void VisualEffects::advance(const game::World& world, SpellVisual& visual, std::int64_t now) {
    // Cast particles are emitted once for every interval that passed, so a late update catches up
    // with several requests at the caster's current anchor. They stop for good once the caster is
    // gone or is on another cast.
    while (visual.castParticlesOn && now >= visual.nextCastParticle) {
        const game::Character* caster = world.findCharacter(visual.casterId);
        if (caster == nullptr || !caster->cast || caster->cast->serial != visual.castSequence) {
            visual.castParticlesOn = false;
            break;
        }
        const game::Vec2 anchor = world.characterAnchor(*caster);
        m_requests.push_back({visual.castPreset, anchor.x, anchor.y});
        visual.nextCastParticle = game::addSaturated(visual.nextCastParticle, kCastParticleMs);
        // Without this check, a clock at the int64 maximum would repeat forever at kNever.
        if (visual.nextCastParticle == kNever) break;
    }
    // Phases are replayed until one has to wait, and each transition is timed at its exact due
    // time rather than now, so one late update can carry a visual through several phases.
    for (;;) {
        switch (visual.phase) {
            case SpellPhase::Cast: {
                const std::int64_t c = game::addSaturated(visual.phaseStart, visual.castTime);
                if (now < c) return;
                if (visual.trailSheet) {
                    startTravel(world, visual, c);
                } else if (visual.hitSheet) {
                    startHit(world, visual, c);
                } else {
                    visual.phase = SpellPhase::Done;
                }
                break;
            }
            case SpellPhase::Travel: {
                const std::int64_t due = stepDue(visual);
                // Travel acts when either the next step or the next trail particle is due. The
                // earlier one is handled first, and on a tie the step goes first.
                if (now < due && now < visual.nextTrailParticle) return;
                if (visual.nextTrailParticle < due) {
                    const game::Vec2 half = halfFirstFrame(visual.trailSheet.get());
                    // Trail particles use the projectile's center: its stored top-left plus half a
                    // frame.
                    m_requests.push_back({visual.trailPreset, visual.projectileX + half.x, visual.projectileY + half.y});
                    visual.nextTrailParticle = game::addSaturated(visual.nextTrailParticle, kTrailParticleMs);
                } else {
                    if (due == kNever) {
                        visual.phase = SpellPhase::Done;  // out of the clock's range
                        break;
                    }
                    stepProjectile(world, visual, due);
                }
                break;
            }
            case SpellPhase::Hit:
                // Hit lasts hitTime ms from its start; the loop ends either way.
                if (now >= game::addSaturated(visual.phaseStart, visual.hitTime)) visual.phase = SpellPhase::Done;
                return;
            case SpellPhase::Done:
                return;
        }
    }
}

void VisualEffects::startTravel(const game::World& world, SpellVisual& visual, std::int64_t at) {
    const game::Character* caster = world.findCharacter(visual.casterId);
    // Only an NPC caster that went down before the release cancels the projectile; other caster
    // types still fire when down.
    const bool casterLost = caster == nullptr || (caster->type.starts_with("npc_") && downBefore(*caster, at));
    // A projectile without a positive speed would never arrive: it ends here, without a hit.
    if (casterLost || !(visual.speed > 0)) {
        visual.phase = SpellPhase::Done;
        return;
    }
    const game::Character* target = visual.targetId.empty() ? nullptr : world.findCharacter(visual.targetId);
    // A melee projectile needs a target that is still up at release; a spell can fly to the use's
    // target point without one.
    if (visual.meleeProjectile && (target == nullptr || downBefore(*target, at))) {
        visual.phase = SpellPhase::Done;
        return;
    }
    // Melee projectiles leave from the launch point and aim at the target's effect point; spells
    // go from anchor to anchor, or to the use's point.
    const game::Vec2 start = visual.meleeProjectile ? world.launchPoint(*caster) : world.characterAnchor(*caster);
    game::Vec2 goal{visual.targetX, visual.targetY};
    if (target != nullptr) goal = visual.meleeProjectile ? world.effectPoint(*target) : world.characterAnchor(*target);
    const game::Vec2 half = halfFirstFrame(visual.trailSheet.get());
    visual.projectileX = start.x - half.x;
    visual.projectileY = start.y - half.y;
    visual.goalX = goal.x;
    visual.goalY = goal.y;
    visual.angle = game::angleDegrees(start.x, start.y, goal.x, goal.y);
    visual.steps = 0;
    // Melee projectiles emit no trail particles.
    visual.nextTrailParticle = visual.meleeProjectile ? kNever : game::addSaturated(at, kTrailParticleMs);
    visual.phase = SpellPhase::Travel;
    visual.phaseStart = at;
}

void VisualEffects::stepProjectile(const game::World& world, SpellVisual& visual, std::int64_t due) {
    ++visual.steps;
    // The goal follows a target that still exists; a vanished target leaves the last known goal.
    if (const game::Character* target = visual.targetId.empty() ? nullptr : world.findCharacter(visual.targetId)) {
        const game::Vec2 goal = visual.meleeProjectile ? world.effectPoint(*target) : world.characterAnchor(*target);
        visual.goalX = goal.x;
        visual.goalY = goal.y;
    }
    const game::Vec2 half = halfFirstFrame(visual.trailSheet.get());
    const double gx = visual.goalX - half.x;
    const double gy = visual.goalY - half.y;
    const double d = std::hypot(gx - visual.projectileX, gy - visual.projectileY);
    if (d > 0) {
        visual.angle = game::angleDegrees(visual.projectileX, visual.projectileY, gx, gy);
        // Each step moves exactly speed units toward the goal, so the projectile may pass the goal
        // on its last step.
        visual.projectileX += visual.speed * (gx - visual.projectileX) / d;
        visual.projectileY += visual.speed * (gy - visual.projectileY) / d;
    }
    // Arrival is tested per axis after the move: being within speed units on both x and y counts.
    // With speed 10 and a goal 25 units to the right, steps land at 10 and 20; then |x − gx| is 5,
    // which is below 10, so the projectile arrives on step 2.
    if (visual.speed > std::abs(visual.projectileX - gx) && visual.speed > std::abs(visual.projectileY - gy)) {
        if (visual.hitSheet) {
            startHit(world, visual, due);
        } else {
            visual.phase = SpellPhase::Done;
        }
    }
}

void VisualEffects::startHit(const game::World& world, SpellVisual& visual, std::int64_t at) {
    // The hit lands on the target's current anchor when the target still exists, else on the use's
    // target point.
    game::Vec2 p{visual.targetX, visual.targetY};
    if (const game::Character* target = visual.targetId.empty() ? nullptr : world.findCharacter(visual.targetId))
        p = world.characterAnchor(*target);
    const game::Spritesheet* sheet = visual.hitSheet.get();
    // The sheet's hit adjustment is used only when its x part is not zero; otherwise the frame is
    // centered on the point.
    if (sheet != nullptr && sheet->hit_adjust_x != 0) {
        visual.hitX = p.x - sheet->hit_adjust_x;
        visual.hitY = p.y - sheet->hit_adjust_y;
    } else {
        const game::Vec2 half = halfFirstFrame(sheet);
        visual.hitX = p.x - half.x;
        visual.hitY = p.y - half.y;
    }
    visual.phase = SpellPhase::Hit;
    visual.phaseStart = at;
    // The particle and the hit event use the unshifted point; only the sprite is offset.
    m_requests.push_back({visual.hitPreset, p.x, p.y});
    m_hitEvents.push_back({visual.casterId, visual.abilityId, visual.targetId, p.x, p.y, visual.hitSound});
}

void VisualEffects::cancelCaster(std::string_view casterId) {
    const std::int64_t now = m_clock.now();
    std::erase_if(m_visuals, [&](const SpellVisual& visual) {
        if (visual.casterId != casterId) return false;
        // A released melee projectile survives a cancel, while spells and unreleased melee are
        // removed in any phase. Released here includes any phase whose start plus castTime has
        // passed.
        const bool released = visual.phase == SpellPhase::Travel ||
                              now >= game::addSaturated(visual.phaseStart, visual.castTime);
        return !(visual.meleeProjectile && released);
    });
}

// Drops all live visuals and anything not yet taken from the sprite, request and hit-event lists.
void VisualEffects::clear() {
    m_visuals.clear();
    m_sprites.clear();
    m_requests.clear();
    m_hitEvents.clear();
}

}  // namespace talmire::app
