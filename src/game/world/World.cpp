/*
 * Holds the client's world and applies the server's named results to it, then advances it each
 * tick. apply parses text payloads when needed and offers the payload to the handlers in turn
 * until one claims the name. A read failure counts as malformed and is warned about per name. tick
 * reads every character once into compact per-tick lists, expires effects and station timers, then
 * moves each walker one step. Collisions are checked against a character grid built at the first
 * walker needing it and a cached grid of zone-object colliders.
 */
#include "game/world/World.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/Log.h"
#include "game/world/CharacterPoints.h"
#include "game/world/MoveStep.h"
#include "game/records/SaturatingMath.h"

namespace talmire::game {
namespace {

// The fixed frame time of the death animation, whatever the sheet's own frame time.
constexpr double kDeathFrameMs = 66.66666666666667;
// Used for the bow-shot length when the sheet's frame_ms is zero or below.
constexpr double kDefaultFrameMs = 66.66666666666667;

// A collider's bounds with its owner at `at`.
Bounds placedBounds(const ColliderShape& collider, Vec2 at) {
    // Only the position moves by `at`; width and height are kept as shapeBounds gives them.
    const Bounds b = shapeBounds(collider);
    return {b.x + at.x, b.y + at.y, b.w, b.h};
}

}  // namespace

World::World(const core::Clock* clock) : clock(clock) {}

ApplyCode World::apply(std::string_view name, const json& payload) {
    // Text is parsed first in applyText. Other payloads go straight to the handlers, which here
    // may only read them.
    if (isPayloadText(payload)) return applyText(name, payload);
    return finishApply(name, dispatch(name, payload));
}

// The rvalue overload lets dispatchTaking move long texts out of the payload rather than copy
// them.
ApplyCode World::apply(std::string_view name, json&& payload) {
    if (isPayloadText(payload)) return applyText(name, payload);
    return finishApply(name, dispatchTaking(name, payload));
}

ApplyCode World::applyText(std::string_view name, const json& text) {
    auto parsed = readPayloadJson(text);
    if (parsed) return finishApply(name, dispatchTaking(name, *parsed));
    // A failed parse counts as malformed only for a name some handler knows; an unknown name stays
    // Unknown.
    if (!handlesResult(name)) return ApplyCode::Unknown;
    return finishApply(name, std::unexpected(std::move(parsed.error())));
}

// A handler's error is counted and warned about, then reported as Malformed. A code passes through
// unchanged.
ApplyCode World::finishApply(std::string_view name, std::expected<ApplyCode, std::string> result) {
    if (result) return *result;
    noteMalformed(name, result.error());
    return ApplyCode::Malformed;
}

// The results whose records keep a long text take it out of the payload; the rest read it.
std::expected<ApplyCode, std::string> World::dispatchTaking(std::string_view name, json& payload) {
    static constexpr struct {
        std::string_view name;
        ReadResult<ApplyCode> (World::*take)(json& payload);
    } kTaking[] = {
        {"resultWorldState_Characters", &World::takeWorldStateCharacters},
        {"resultAddCharacter", &World::takeAddCharacter},
        {"resultGuildInfo", &World::takeGuildInfoResult},
    };
    // Any other name goes to dispatch with the payload as const, so those handlers only read it.
    for (const auto& row : kTaking)
        if (row.name == name) return (this->*row.take)(payload);
    return dispatch(name, std::as_const(payload));
}

bool World::handlesResult(std::string_view name) const {
    World empty(clock);
    // A fresh World is asked with a null payload, so this one is left untouched. A handler that
    // knows the name answers with a code or an error, and value_or maps an error to Malformed, so
    // only an unclaimed name gives Unknown.
    return empty.dispatch(name, json(nullptr)).value_or(ApplyCode::Malformed) != ApplyCode::Unknown;
}

void World::noteMalformed(std::string_view name, const std::string& error) {
    // Every drop is counted. The warning text is built only through the lambda, when the warner
    // asks for it.
    ++malformedCount;
    m_malformedWarnings.warn(name, clock->now(), [&] { return "dropped malformed " + std::string(name) + ": " + error; });
}

void World::noteParticleTextsLeftOut(std::string_view name, const ParticleTextBudget& particles) {
    // Nothing to warn about when every particle text fit.
    if (particles.leftOut() == 0) return;
    m_particleWarnings.warn(name, clock->now(), [&] { return particles.warning(name); });
}

void World::refuseCharacter() {
    // Post-increment: every refusal is counted, but only the first one logs.
    if (refusedCharacterCount++ == 0)
        core::log(core::kWarn, "the server named more than " + std::to_string(kMaxCharacters) +
                                   " characters; the rest are not kept");
}

std::expected<ApplyCode, std::string> World::dispatch(std::string_view name, const json& payload) {
    using Handler = ApplyResult (World::*)(std::string_view, const json&);
    // Handlers are tried in this order. The first to return a result, code or error, ends the
    // search, so a name claimed by two reaches only the earlier one.
    static constexpr std::array<Handler, 9> kHandlers = {
        &World::applyWorldState,    &World::applyCharacterResult, &World::applyInventoryResult,
        &World::applyAbilityResult, &World::applyZoneResult,      &World::applyQuestResult,
        &World::applyStationResult, &World::applyFactionResult,   &World::applyPartyResult};
    for (Handler handler : kHandlers) {
        ApplyResult result = (this->*handler)(name, payload);
        if (result) return std::move(*result);
    }
    return ApplyCode::Unknown;
}

Character* World::findCharacter(std::string_view id) { return findMapped(characters, id); }

const Character* World::findCharacter(std::string_view id) const { return findMapped(characters, id); }

const Zone* World::findZone(std::string_view id) const {
    // Linear search; the first zone of a duplicated id wins.
    for (const Zone& zone : zones) {
        if (zone.id == id) return &zone;
    }
    return nullptr;
}

const ZoneItem* World::findZoneItem(std::string_view id) const { return zoneItems.find(id); }

const AbilityDef* World::findAbility(std::string_view id) const { return findMapped(abilities, id); }

const AbilityDef* World::findAbilityByName(std::string_view name) const {
    const std::string* id = findMapped(abilityIdsByName, name);
    return id == nullptr ? nullptr : findAbility(*id);
}

const AbilityDef& World::effectiveAbility(const AbilityDef& ability) const {
    // Only an ability named "melee1" is redirected, to what autoAttackAbility finds. If that is
    // null, the ability passed is returned.
    if (ability.name != "melee1") return ability;
    const AbilityDef* autoAttack = autoAttackAbility();
    return autoAttack != nullptr ? *autoAttack : ability;
}

const AbilityDef* World::autoAttackAbility() const {
    const EquipmentSlot* mainHand = inventory.findEquipped("main_hand");
    // An empty main hand, an empty ability id or an unknown id all fall back to the ability named
    // "melee1", which may also be null.
    if (mainHand != nullptr && !mainHand->item.auto_attack_ability_id.empty()) {
        if (const AbilityDef* weapon = findAbility(mainHand->item.auto_attack_ability_id)) return weapon;
    }
    return findAbilityByName("melee1");
}

std::int64_t World::cooldownLeft(std::string_view abilityId) const {
    const std::int64_t* end = findMapped(cooldownEnds, abilityId);
    if (end == nullptr) return 0;
    // Saturating subtraction keeps extreme ends from overflowing. With an end of 1000: now 999
    // leaves 1, and now 1000 or later gives 0.
    const std::int64_t left = subtractSaturated(*end, clock->now());
    return left >= 1 ? left : 0;
}

std::int64_t World::abilityCooldownLeft(std::string_view abilityId) const {
    const AbilityDef* ability = findAbility(abilityId);
    // An unknown ability, or one without a cooldown, reports none even if cooldownEnds still has
    // an entry.
    if (ability == nullptr || !ability->hasCooldown()) return 0;
    return cooldownLeft(abilityId);
}

bool World::isFeared() const {
    // Only the first fear effect decides. It holds while its duration is zero or less, or while
    // the clock is before expires_at.
    for (const StatusEffect& effect : effects.effectsOf(myCharacterId)) {
        if (effect.type != "fear") continue;
        return !(effect.duration > 0 && clock->now() >= effect.expires_at);
    }
    return false;
}

Vec2 World::characterAnchor(const Character& character) const {
    return game::characterAnchor(character, spritesheets.find(character.spritesheet_id));
}

Vec2 World::effectPoint(const Character& character) const {
    const Spritesheet* sheet = spritesheets.find(character.spritesheet_id);
    const Vec2 anchor = game::characterAnchor(character, sheet);
    // Same x as the anchor; y is halfway between the anchor and the sprite's point at 0.5. An
    // anchor y of 100 and a point y of 60 give 80.
    return {anchor.x, (anchor.y + spritePointAt(character, sheet, 0.5).y) / 2};
}

Vec2 World::upperPoint(const Character& character) const {
    return spritePointAt(character, spritesheets.find(character.spritesheet_id), 0.3);
}

std::optional<Vec2> World::ownCharacterAnchor() const {
    const Character* me = myCharacter();
    if (me == nullptr) return std::nullopt;
    return characterAnchor(*me);
}

std::optional<Vec2> World::characterAnchor(std::string_view characterId) const {
    const Character* character = findCharacter(characterId);
    if (character == nullptr) return std::nullopt;
    return characterAnchor(*character);
}

bool World::hasZoneObject(std::string_view objectId) const {
    for (const ZoneObject& object : zoneObjects) {
        if (object.id == objectId) return true;
    }
    return false;
}

void World::prepareCharacter(Character& character) const {
    // With no own id known, nothing is marked as me, not even a character with an empty id.
    character.isMe = !myCharacterId.empty() && character.id == myCharacterId;
    // The dead flag, or hp at or below zero, forces the "dead" animation from its first step.
    if (character.is_dead || character.vital_hp <= 0) {
        character.spritesheet_selected = "dead";
        character.animation_step = 1;
    }
}

void World::pushEffectNotice(const std::string& targetId, const StatusEffect& effect) {
    // Only effects on the own character produce a notice.
    if (targetId == myCharacterId) effectNotices.push_back(EffectNotice{1, effect, false});
}

bool World::cancelMyCast() {
    Character* me = myCharacter();
    // False when there is no own character or it is not casting. Otherwise the cast and any timed
    // animation are cleared before going idle.
    if (me == nullptr || !me->cast) return false;
    me->clearCast();
    me->oneShot.reset();
    me->setIdle();
    return true;
}

void World::startCast(const UseAbilityResult& use, Character& caster, const AbilityDef& ability) {
    const std::int64_t now = clock->now();
    caster.walk.reset();
    std::string direction;
    // Casting at another character faces the target point from the caster's anchor. A self-cast
    // keeps the direction of the current animation.
    if (use.recipient_character_id != caster.id) {
        const Vec2 anchor = characterAnchor(caster);
        direction = facingName(angleDegrees(anchor.x, anchor.y, use.target_x, use.target_y));
    } else {
        direction = animationDirection(caster.spritesheet_selected);
    }
    // A spell facing left gives "spellcast1_left"; anything else facing left gives "melee_left".
    std::string name = (ability.is_spell ? "spellcast1_" : "melee_") + direction;
    const std::int64_t castMs = ability.castDurationMs();
    std::int64_t end = addSaturated(now, castMs);
    // A shooting melee ability uses the sheet's bow-shot animation when it has steps. Its length
    // is steps times frame time, capped at the cast duration: 6 steps at 100 give 600, so a 1000
    // cast shows it until now + 600. Without it, the melee name and full cast time stand.
    if (ability.is_melee && ability.spell_shoot_spritesheet) {
        if (const Spritesheet* sheet = spritesheets.find(caster.spritesheet_id)) {
            const std::string bowShot = "bowshot_" + direction;
            const SpriteAnimation* animation = findAnimation(*sheet, bowShot);
            if (animation != nullptr && !animation->steps.empty()) {
                const double frameMs = sheet->frame_ms > 0 ? sheet->frame_ms : kDefaultFrameMs;
                const std::int64_t shotMs = std::llrint(static_cast<double>(animation->steps.size()) * frameMs);
                name = bowShot;
                end = addSaturated(now, std::min(shotMs, castMs));
            }
        }
    }
    caster.setTimedAnimation(name, direction, end);
    // The serial rises with each cast, so the new CastState carries a number no earlier cast of
    // this character had.
    ++caster.castSerial;
    caster.cast = CastState{ability.id,   ability.is_spell, now, castMs, caster.castSerial, ability.is_melee,
                            addSaturated(now, abilityReleaseDelayMs(use, ability))};
    // Only the own character's vitals are lowered here.
    if (caster.isMe) {
        caster.vital_mp -= ability.cost_vital_mp;
        caster.vital_sp -= ability.cost_vital_sp;
    }
}

void World::startDeath(Character& character) {
    const std::int64_t now = clock->now();
    character.walk.reset();
    // Cutting a cast short raises the serial, just as endTimedStates does when a cast runs out.
    if (character.cast) {
        character.cast.reset();
        ++character.castSerial;
    }
    character.oneShot.reset();
    character.animation_step = 1;
    character.diedAt = now;
    ++deathCount;
    const Spritesheet* sheet = spritesheets.find(character.spritesheet_id);
    const SpriteAnimation* death = sheet == nullptr ? nullptr : findAnimation(*sheet, "death");
    if (death != nullptr && !death->steps.empty()) {
        character.spritesheet_selected = "death";
        // The length is the step count times kDeathFrameMs, truncated, whatever the sheet's frame
        // time. "dead" follows when it ends. A sheet without a usable "death" animation shows
        // "dead" at once.
        const auto length = static_cast<std::int64_t>(static_cast<double>(death->steps.size()) * kDeathFrameMs);
        character.oneShot = TimedAnimation{"death", "dead", addSaturated(now, length)};
    } else {
        character.spritesheet_selected = "dead";
    }
}

void World::playWorkAnimation(Character& actor, std::optional<Vec2> target, std::int64_t now,
                              std::int64_t durationMs) {
    std::string direction = "down";
    if (target) {
        const Vec2 anchor = characterAnchor(actor);
        direction = facingName(angleDegrees(anchor.x, anchor.y, target->x, target->y));
    }
    // Faces the target from the actor's anchor, or down without one. The animation lasts 100
    // beyond the work's duration.
    actor.setTimedAnimation("melee_" + direction, direction, addSaturated(addSaturated(now, durationMs), 100));
}

void World::giveWorkCast(Character& actor, std::int64_t now, std::int64_t durationMs) {
    ++actor.castSerial;
    // A work cast has no ability id and no release time. Raising the serial marks it as a new
    // cast.
    actor.cast = CastState{"", false, now, durationMs, actor.castSerial, false, 0};
}

void World::tick() {
    const std::int64_t now = clock->now();
    m_tickCharacters.clear();
    // Through the map's list in id order: a crowd's tree nodes are not walked one by one.
    for (CharacterMap::value_type* entry : characters.inOrder()) m_tickCharacters.push_back(&entry->second);
    // readCharacters fills m_colliderOf, m_obstacleOf, m_tickStates and m_walkers, which the step
    // loop below reads instead of the records.
    readCharacters(now);
    m_malformedWarnings.flush(now);
    m_particleWarnings.flush(now);

    // Every expired effect is offered to pushEffectNotice, which keeps only those on the own
    // character.
    for (const TargetedEffect& expired : effects.expire(now)) pushEffectNotice(expired.target_id, expired.effect);
    stations.expireTimers(now);

    // A large crowd's records have left the cache since the first pass: the lines a step writes
    // are fetched again a few walkers ahead.
    constexpr std::size_t kAhead = 8;
    // Marked stale every tick, so the character grid is rebuilt at the first walker that collects
    // obstacles. The object grid lasts across ticks.
    m_characterGridBuilt = false;
    for (std::size_t k = 0; k < m_walkers.size(); ++k) {
        // m_walkers holds indices into m_tickCharacters, so the record kAhead walkers on is
        // fetched before its turn.
        if (k + kAhead < m_walkers.size()) fetchStepLines(*m_tickCharacters[m_walkers[k + kAhead].index]);
        moveCharacter(m_walkers[k]);
    }
}

// The lines a tick reads of a record: its type and place, its vitals and sheet, and where the
// cast, the walk and the timed animation note whether they are there.
void World::fetchTickedLines(const Character& character) {
    // Gives the address of a member's last byte, so a member that crosses into another line has
    // that line fetched too.
    const auto end = [](const auto& member) { return reinterpret_cast<const char*>(&member + 1) - 1; };
    __builtin_prefetch(&character.type);
    __builtin_prefetch(&character.is_dead);
    __builtin_prefetch(end(character.spritesheet_id));
    __builtin_prefetch(end(character.cast));
    // walk is fetched in 64-byte strides from its start, then at its last byte.
    for (const char* at = reinterpret_cast<const char*>(&character.walk); at < end(character.walk); at += 64)
        __builtin_prefetch(at);
    __builtin_prefetch(end(character.walk));
    __builtin_prefetch(end(character.oneShot));
}

// The lines a step reads and writes of a walker's record: its place and its animation's name.
void World::fetchStepLines(const Character& character) {
    // The second argument 1 asks for a fetch for writing, since a step writes the place and the
    // animation name.
    __builtin_prefetch(&character.x, 1);
    __builtin_prefetch(&character.spritesheet_selected, 1);
    __builtin_prefetch(reinterpret_cast<const char*>(&character.spritesheet_selected + 1) - 1, 1);
}

// One pass over the characters' records reads what the tick needs of each, ends its cast and
// timed animation when due, and notes what walkers meet of it; the later passes read these lists
// rather than the records. The records are large and scattered, so the lines read of each are
// fetched several characters ahead.
void World::readCharacters(std::int64_t now) {
    constexpr std::size_t kAhead = 16;
    m_colliderOf.clear();
    m_obstacleOf.clear();
    m_tickStates.clear();
    m_walkers.clear();
    for (std::size_t index = 0; index < m_tickCharacters.size(); ++index) {
        // Records kAhead entries on are fetched now, so their lines are in place when the loop
        // reaches them.
        if (index + kAhead < m_tickCharacters.size()) fetchTickedLines(*m_tickCharacters[index + kAhead]);
        Character& character = *m_tickCharacters[index];
        const Spritesheet* sheet = spritesheets.find(character.spritesheet_id);
        // Only the sheet's first collider stands for the character. Without a sheet or colliders
        // it has none.
        const ColliderShape* collider = sheet == nullptr || sheet->colliders.empty() ? nullptr : &sheet->colliders.front();
        m_colliderOf.push_back(collider);
        // A mount keeps its collider for its own walking but is never filed as an obstacle for
        // others.
        m_obstacleOf.push_back(character.type == "npc_mount" ? nullptr : collider);
        endTimedStates(character, now);
        const bool npc = isNpcType(character.type);
        const double step = character.walk ? character.walk->speed : 0.0;
        // The step is the walk's speed, or zero without a walk. Place, step, alive and npc are
        // copied here so later passes read this list.
        m_tickStates.push_back({{character.x, character.y}, step, character.isAlive(), npc});
        // Only characters with a walk move, each recorded with its index into the per-tick lists.
        if (character.walk) m_walkers.push_back({index, character.walk->target, character.type == "player"});
    }
}

void World::endTimedStates(Character& character, std::int64_t now) {
    // A cast ends once now reaches its start plus duration. The sum saturates, so a huge duration
    // never wraps to the past.
    if (character.cast && now >= addSaturated(character.cast->startedAt, character.cast->durationMs)) {
        character.cast.reset();
        ++character.castSerial;
    }
    if (character.oneShot && now >= character.oneShot->until) {
        // The follow-up is shown only if the timed animation is still the one showing. Anything
        // that replaced it stays.
        if (character.spritesheet_selected == character.oneShot->animation) {
            character.spritesheet_selected = character.oneShot->then;
            character.animation_step = 1;
        }
        character.oneShot.reset();
    }
}

// Built at the first walker with a collider, before any walker that is an obstacle has moved. A
// walker is filed where its step may take it, so that the grid holds for the whole tick.
void World::buildCharacterGrid() {
    double largest = 0;
    // The largest finite extent among obstacles sets the cell size. Shapes with a non-finite size
    // are left out of this but still inserted below.
    for (const ColliderShape* collider : m_obstacleOf) {
        if (collider == nullptr) continue;
        const Bounds b = shapeBounds(*collider);
        if (std::isfinite(b.w) && std::isfinite(b.h)) largest = std::max({largest, std::abs(b.w), std::abs(b.h)});
    }
    m_characterGrid.reset(ShapeGrid::cellSizeFor(largest));
    for (std::size_t index = 0; index < m_obstacleOf.size(); ++index) {
        const ColliderShape* collider = m_obstacleOf[index];
        if (collider == nullptr) continue;
        const TickState& state = m_tickStates[index];
        // A step that is no usable length leaves the walker where it stands.
        const bool steps = std::isfinite(state.step) && state.step > 0;
        // Keys are indices into m_tickStates and m_colliderOf, which collectObstacles uses to read
        // each hit back. A moving walker is filed with the area its whole step may cover.
        m_characterGrid.insert(static_cast<std::uint32_t>(index),
                               steps ? walkArea(*collider, state.at, state.step) : placedBounds(*collider, state.at));
    }
    m_characterGridBuilt = true;
}

void World::buildObjectGrid() {
    const std::vector<Obstacle>& objects = objectObstacles();
    double largest = 0;
    for (const Obstacle& object : objects) {
        const Bounds b = shapeBounds(object.shape);
        if (std::isfinite(b.w) && std::isfinite(b.h)) largest = std::max({largest, std::abs(b.w), std::abs(b.h)});
    }
    m_objectGrid.reset(ShapeGrid::cellSizeFor(largest));
    for (std::size_t i = 0; i < objects.size(); ++i)
        m_objectGrid.insert(static_cast<std::uint32_t>(i), shapeBounds(objects[i].shape));
}

std::vector<Obstacle>& World::objectObstacles() {
    // Built on first use. The object grid is built from the same list right after, so its keys are
    // indices into it.
    if (m_objectObstaclesBuilt) return m_objectObstacles;
    m_objectObstacles.clear();
    for (const ZoneObject& object : zoneObjects) {
        // An object's own sheet comes before the registry's sheet of that id. An object whose
        // sheet is not found adds no obstacles.
        const Spritesheet* sheet = object.spritesheet ? &*object.spritesheet : spritesheets.find(object.spritesheet_id);
        if (sheet == nullptr) continue;
        for (const ColliderShape& collider : sheet->colliders) {
            m_objectObstacles.push_back(
                Obstacle{translateShape(collider, object.x, object.y), collider.typeGiven, collider.allow_farming});
        }
    }
    m_objectObstaclesBuilt = true;
    buildObjectGrid();
    return m_objectObstacles;
}

Bounds World::walkArea(const ColliderShape& collider, Vec2 from, double maxStep) {
    // The step's candidates lie within maxStep of `from`; the margin covers rounding, and edges
    // that only touch, which the polygon tests count as overlapping.
    const Bounds at = placedBounds(collider, from);
    // With bounds at x 1000, y 2000, w 32, h 48 and a step of 4, reach is 5 plus 1e-9 × 3080, just
    // over 5. That gives an area about 42 wide from just under x 995.
    const double reach = maxStep + 1 + 1e-9 * (std::abs(at.x) + std::abs(at.y) + std::abs(at.w) + std::abs(at.h));
    // Negative widths or heights are normalised to a top-left corner and a positive size.
    const double left = std::min(at.x, at.x + at.w);
    const double top = std::min(at.y, at.y + at.h);
    return {left - reach, top - reach, std::abs(at.w) + 2 * reach, std::abs(at.h) + 2 * reach};
}

void World::collectObstacles(std::size_t index, MoveStepInput& input) {
    // Built once per tick on first need, before this walker or any later one has moved.
    if (!m_characterGridBuilt) buildCharacterGrid();
    const Bounds area = walkArea(*input.collider, input.from, input.maxStep);
    m_nearKeys.clear();
    m_characterGrid.query(area, m_nearKeys);
    for (std::uint32_t key : m_nearKeys) {
        // The walker's own entry is skipped. Keys whose shapes do not actually overlap are passed
        // on as well.
        if (key == index) continue;
        const TickState& each = m_tickStates[key];
        // Others are placed where m_tickStates says now, so a walker that moved earlier this tick
        // is met at its new place.
        input.characters.push_back(Obstacle{translateShape(*m_colliderOf[key], each.at.x, each.at.y), each.alive, each.npc});
    }
    // Only players are checked against zone objects.
    if (!input.isPlayer) return;
    const std::vector<Obstacle>& objects = objectObstacles();
    m_nearKeys.clear();
    m_objectGrid.query(area, m_nearKeys);
    for (std::uint32_t key : m_nearKeys) input.objects.push_back(objects[key]);
}

void World::moveCharacter(const Walker& walker) {
    const std::size_t index = walker.index;
    Character& character = *m_tickCharacters[index];
    MoveStepInput& input = m_step;
    input.characters.clear();
    input.objects.clear();
    input.from = m_tickStates[index].at;
    input.to = walker.target;
    input.maxStep = m_tickStates[index].step;
    input.collider.reset();
    // The input is reused across walkers, keeping its vectors' capacity, so every field is reset
    // here.
    if (m_colliderOf[index] != nullptr) input.collider = *m_colliderOf[index];
    input.isPlayer = walker.player;
    input.isNpc = m_tickStates[index].npc;
    // Without a collider of its own the walker meets nothing.
    if (input.collider) collectObstacles(index, input);
    const MoveStepResult result = moveStep(input);

    character.x = result.position.x;
    character.y = result.position.y;
    // The tick state follows the move, so later walkers meet this one where it now stands.
    m_tickStates[index].at = result.position;
    // A blocked or finished walk ends and shows moveStep's animation from its first step.
    // Otherwise the step counter restarts only when the animation name changes.
    if (result.blocked || result.arrived) {
        character.walk.reset();
        character.spritesheet_selected = result.animation;
        character.animation_step = 1;
    } else if (result.animation != character.spritesheet_selected) {
        character.spritesheet_selected = result.animation;
        character.animation_step = 1;
    }
}

}  // namespace talmire::game
