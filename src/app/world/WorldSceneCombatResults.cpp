// The combat rows of the world scene's result dispatch: hp changes with their hit effects,
// evades, enraged monsters and the stagger that follows a stun hit.
#include "app/world/WorldScene.h"

#include <cmath>

#include "app/Services.h"
#include "app/feedback/CombatFeedback.h"
#include "app/feedback/FeedbackDirector.h"
#include "app/session/GameSession.h"
#include "game/combat/EffectStore.h"
#include "game/hud/FloatingTexts.h"
#include "game/world/MessageRecords.h"
#include "game/particles/ParticleSystem.h"
#include "game/world/ResultNotifications.h"

namespace talmire::app {
namespace {

constexpr double kHeavyHitLoss = 25;  // a loss this large without an attacker bursts
constexpr std::int32_t kEnragedKind = 12;

}  // namespace

// Each record shows the change against the model's hp, which the world applies after this. A
// regeneration tick shows nothing; a hit with no attacker or ability gets a plain particle, a
// melee hit its burst and, for cleaves and stuns, their extras.
void WorldScene::onVitals(const core::json& payload) {
    const auto records = game::readCharacterVitals(payload);
    if (!records) return;
    const game::World& world = session->world;
    const std::int64_t now = services.clock->now();
    for (const game::VitalsUpdate& record : *records) {
        const game::Character* character = world.findCharacter(record.character_id);
        if (!character) continue;
        const double oldHp = character->vital_hp;
        const double newHp = record.vital_hp;
        if (record.regen && newHp > oldHp) continue;
        const game::Vec2 at = world.characterAnchor(*character);
        floatingTexts->addHpChange(at, oldHp, newHp, now);
        const bool died = newHp <= 0 && oldHp > 0;

        if (record.attacker_id.empty() && record.ability_id.empty()) {
            const char* effect = nullptr;
            if (died) {
                effect = "death_poof";
            } else if (newHp < oldHp) {
                effect = oldHp - newHp >= kHeavyHitLoss ? "crit_burst" : "hit_spark";
            } else if (newHp > oldHp && oldHp > 0) {
                effect = "heal_orbs";
            }
            if (effect) particles->spawn(effect, at.x, at.y);
            continue;
        }

        const game::AbilityDef* ability = world.findAbility(record.ability_id);
        const game::Character* attacker = world.findCharacter(record.attacker_id);
        BurstDirection direction;
        std::optional<game::Vec2> from;
        if (attacker) {
            from = world.characterAnchor(*attacker);
            if (from->x != at.x || from->y != at.y) direction = {std::atan2(at.y - from->y, at.x - from->x), true};
        }
        spawnMeleeHitEffects(*particles, ability, at.x, at.y, direction);
        const std::string melee = meleeEffectName(ability);
        if (melee == "melee_cleave" && from) {
            meleeArcs->add(record.attacker_id, *from, at, now);
        } else if (melee == "melee_stun") {
            staggerEffects->mark(record.character_id, now);
        }
        if (died) particles->spawn("death_poof", at.x, at.y);
    }
}

void WorldScene::onCombatText(const core::json& payload) {
    const auto text = game::combatText(payload);
    if (!text) return;
    const game::World& world = session->world;
    if (const game::Character* character = world.findCharacter(text->characterId))
        floatingTexts->add(text->kind, text->text, world.characterAnchor(*character), services.clock->now());
}

// "Enraged!" and an aggro sound only when the glow starts anew.
void WorldScene::onNpcEnrage(const core::json& payload) {
    const auto enrage = game::readNpcEnrage(payload);
    if (!enrage) return;
    const game::World& world = session->world;
    const game::Character* npc = world.findCharacter(enrage->character_id);
    if (!npc || !npc->isAlive()) return;
    const std::int64_t now = services.clock->now();
    if (!enrageHighlights->set(enrage->character_id, enrage->enraged, now)) return;
    floatingTexts->add(kEnragedKind, "Enraged!", world.characterAnchor(*npc), now);
    feedback->cues().playNpcAggroSound(world, *npc);
}

bool WorldScene::enrageGlowing() const { return !enrageHighlights->empty(); }

// A stagger crackles only on a character that took a stun hit just before.
void WorldScene::onApplyEffect(const core::json& payload) {
    if (!staggerEffects->hasMarks()) return;
    const auto applied = game::readApplyEffect(payload);
    if (!applied || applied->effect.type != "stagger") return;
    staggerEffects->start(applied->target_id, applied->effect.duration, services.clock->now());
}

}  // namespace talmire::app
