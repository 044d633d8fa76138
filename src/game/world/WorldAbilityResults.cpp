// The World's ability handler: definitions, uses and casts, cooldowns, effects, the ability
// bar and respawns.

#include "game/records/SaturatingMath.h"
#include "game/world/World.h"
#include "game/world/WorldResultCodes.h"

namespace talmire::game {

// Rebuilds every ability definition from the payload. A read failure returns before anything is
// cleared, so the old definitions stay. Both maps are emptied and refilled together, so
// abilityIdsByName only names ids present in abilities. When names or ids repeat, insert_or_assign
// lets the later entry win.
ReadResult<ApplyCode> World::onWorldStateAbilities(const json& payload) {
    ParticleTextBudget particles;
    auto list = readWorldStateAbilities(payload, particles);
    if (!list) return std::unexpected(list.error());
    // Left-out particle texts are only reported once the read has succeeded.
    noteParticleTextsLeftOut("resultWorldState_Abilities", particles);
    abilities.clear();
    abilityIdsByName.clear();
    for (AbilityDef& ability : *list) {
        abilityIdsByName.insert_or_assign(ability.name, ability.id);
        // The key is copied into its own string first, so it does not refer into the ability that
        // is moved into the map.
        std::string id = ability.id;
        abilities.insert_or_assign(std::move(id), std::move(ability));
    }
    // Knowledge updates bump the same counter, so one version check covers both definitions and
    // knowledge.
    ++abilitiesVersion;
    return kApplied;
}

// Replaces the whole knowledge list. A read failure leaves the previous list in place.
ReadResult<ApplyCode> World::onWorldStateKnowledge(const json& payload) {
    auto list = readWorldStateKnowledge(payload);
    if (!list) return std::unexpected(list.error());
    knowledge = std::move(*list);
    ++abilitiesVersion;
    return kApplied;
}

// Takes a use record that has already been read, so particle notes are only made when the read
// succeeded. The outcome of useAbility is passed to finishApply under the result name.
ApplyCode World::applyUseAbility(const ReadResult<UseAbilityResult>& use, const ParticleTextBudget& particles) {
    if (use) noteParticleTextsLeftOut("resultUseAbility", particles);
    return finishApply("resultUseAbility", useAbility(use));
}

// Reads the record itself and returns useAbility's outcome directly, without finishApply.
ReadResult<ApplyCode> World::onUseAbility(const json& payload) {
    ParticleTextBudget particles;
    auto use = readUseAbility(payload, particles);
    if (use) noteParticleTextsLeftOut("resultUseAbility", particles);
    return useAbility(use);
}

// Has two paths. A non-empty failed text is a refusal for the own character. Otherwise a cast
// starts on the named actor and, for the own character, a cooldown is set.
ReadResult<ApplyCode> World::useAbility(const ReadResult<UseAbilityResult>& use) {
    if (!use) return std::unexpected(use.error());
    const std::int64_t now = clock->now();
    // A refusal counts as both a use and a failure. The active cast is cleared unless it is a
    // melee swing whose release time has already passed: with releaseAt 1000 and now 1200 the
    // swing is kept, while with now 900 it is cleared.
    if (!use->failed.empty()) {
        Character* me = myCharacter();
        // Nothing is counted while the own character is absent.
        if (me == nullptr) return kNothing;
        ++abilityUseCount;
        ++abilityFailureCount;
        lastAbilityFailure = AbilityFailure{use->failed, use->stop_auto_attack};
        const bool landedSwing = me->cast && me->cast->isMelee && me->cast->releaseAt <= now;
        if (!landedSwing) me->clearCast();
        return kApplied;
    }
    // The use is counted before the actor and definition are checked, so a use with an unknown
    // actor or ability is still counted.
    if (use->character_id == myCharacterId) ++abilityUseCount;
    Character* actor = findCharacter(use->character_id);
    // A definition carried in the record takes precedence over the stored one with that id.
    const AbilityDef* definition = use->ability ? &*use->ability : findAbility(use->ability_id);
    if (actor == nullptr || definition == nullptr) return kNothing;
    startCast(*use, *actor, *definition);
    if (actor->isMe) {
        if (definition->is_melee) {
            // A melee cooldown is cooldown_ms when the ability has one, otherwise the cast
            // duration. For example, with no cooldown, an 800 ms cast and now at 5000, the
            // cooldown ends at 5800. pendingCooldown remembers the release time so a cancel can
            // undo it.
            const std::int64_t length =
                definition->hasCooldown() ? *definition->cooldown_ms : definition->castDurationMs();
            // The saturating add keeps a very large length from wrapping the end time around.
            cooldownEnds.insert_or_assign(use->ability_id, addSaturated(now, length));
            pendingCooldown = PendingCooldown{use->ability_id, actor->cast->releaseAt};
        } else if (definition->hasCooldown()) {
            cooldownEnds.insert_or_assign(use->ability_id, addSaturated(now, *definition->cooldown_ms));
        }
    }
    return kApplied;
}

ReadResult<ApplyCode> World::onAbilityCancelled(const json& payload) {
    auto record = readAbilityCancelled(payload);
    if (!record) return std::unexpected(record.error());
    if (record->character_id == myCharacterId) {
        // For the own character, the refunded ability loses its cooldown.
        if (const auto it = cooldownEnds.find(record->refunded_ability_id); it != cooldownEnds.end())
            cooldownEnds.erase(it);
        // If the cancel comes before the pending melee release time, that ability's entry is also
        // dropped, but only when the ability has no real cooldown, because its entry was then just
        // the cast duration. pendingCooldown itself is not reset here.
        if (pendingCooldown && clock->now() < pendingCooldown->until) {
            const AbilityDef* ability = findAbility(pendingCooldown->abilityId);
            if (ability == nullptr || !ability->hasCooldown()) {
                if (const auto it = cooldownEnds.find(pendingCooldown->abilityId); it != cooldownEnds.end())
                    cooldownEnds.erase(it);
            }
        }
    }
    Character* actor = findCharacter(record->character_id);
    if (actor == nullptr) return kNothing;
    if (actor->cast) actor->clearCast();
    // Only living characters have their one-shot animation dropped and are set idle, so a dead
    // character keeps its pose.
    if (actor->isAlive()) {
        actor->oneShot.reset();
        actor->setIdle();
    }
    return kApplied;
}

// Moves the character, restores hp, marks it alive, and drops any walk, cast and one-shot so it
// stands facing down on the first step.
ReadResult<ApplyCode> World::onRespawn(const json& payload) {
    auto record = readRespawn(payload);
    if (!record) return std::unexpected(record.error());
    Character* found = findCharacter(record->character_id);
    if (found == nullptr) return kNothing;
    found->x = record->x;
    found->y = record->y;
    found->vital_hp = record->vital_hp;
    found->is_dead = false;
    found->walk.reset();
    if (found->cast) found->clearCast();
    found->oneShot.reset();
    found->spritesheet_selected = "idle_down";
    found->animation_step = 1;
    // Only the own character gets mp and sp refilled to its maxima. Others keep whatever values
    // they had.
    if (found->isMe) {
        const VitalMaxima maxima = found->vitalMaxima();
        found->vital_mp = maxima.mp;
        found->vital_sp = maxima.sp;
    }
    return kApplied;
}

ReadResult<ApplyCode> World::onApplyEffect(const json& payload) {
    auto record = readApplyEffect(payload);
    if (!record) return std::unexpected(record.error());
    if (findCharacter(record->target_id) == nullptr) return kNothing;
    // The store reports the stored effect and whether it replaced an earlier one of the same
    // target.
    const EffectStore::Applied applied = effects.apply(record->target_id, std::move(record->effect), clock->now());
    if (record->target_id == myCharacterId) {
        if (applied.effect->type == "fear") ++fearCount;
        // Only effects on the own character produce a notice. A notice counts as new when nothing
        // was replaced.
        effectNotices.push_back(EffectNotice{0, *applied.effect, !applied.replaced});
    }
    return kApplied;
}

ReadResult<ApplyCode> World::onRemoveEffect(const json& payload) {
    auto record = readRemoveEffect(payload);
    if (!record) return std::unexpected(record.error());
    if (findCharacter(record->target_id) == nullptr) return kNothing;
    // A notice is only pushed when something was actually removed, but the result is kApplied
    // either way.
    if (auto removed = effects.remove(record->target_id, record->type)) pushEffectNotice(record->target_id, *removed);
    return kApplied;
}

ReadResult<ApplyCode> World::onSaveAbilityBar(const json& payload) {
    auto record = readSaveAbilityBar(payload);
    if (!record) return std::unexpected(record.error());
    // A successful save replaces the bar and clears the error. A failed save keeps the old bar and
    // records the error. Both outcomes bump the version and the save count.
    if (record->success) {
        abilityBar = std::move(record->slots);
        abilityBarError.clear();
    } else {
        abilityBarError = std::move(record->error);
        ++abilityBarErrorCount;
    }
    ++abilityBarVersion;
    ++abilityBarSaveCount;
    return kApplied;
}

// The name is recognised so it routes here, but no state changes and the result is kNothing.
ReadResult<ApplyCode> World::onYouAreDead(const json&) {
    return kNothing;
}

ApplyResult World::applyAbilityResult(std::string_view name, const json& payload) {
    // Lists each ability result name with its handler. applyByRow is given this table with the
    // name and payload.
    static constexpr WorldResultRow kRows[] = {
        {"resultWorldState_Abilities", &World::onWorldStateAbilities},
        {"resultWorldState_Knowledge", &World::onWorldStateKnowledge},
        {"resultUseAbility", &World::onUseAbility},
        {"resultAbilityCancelled", &World::onAbilityCancelled},
        {"resultRespawn", &World::onRespawn},
        {"resultApplyEffect", &World::onApplyEffect},
        {"resultRemoveEffect", &World::onRemoveEffect},
        {"resultSaveAbilityBar", &World::onSaveAbilityBar},
        {"resultYouAreDead", &World::onYouAreDead},
    };
    return applyByRow(*this, kRows, name, payload);
}

}  // namespace talmire::game
