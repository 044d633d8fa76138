/*
 * Reads the apply and remove effect payloads and keeps each target's status effects. Each target
 * has a list in apply order plus a type-to-index map, and the map always matches the list. A
 * sorted view of target ids holds pointers to those lists. It is rebuilt lazily, and between two
 * reads it is kept up to date for at most 32 target additions or removals. After that it is
 * dropped and sorted again at the next read. expire removes timed-out effects and returns them in
 * target-id order.
 */
#include "game/combat/EffectStore.h"

#include <algorithm>
#include <utility>

#include "game/records/NumberFormat.h"
#include "game/records/ObjectReader.h"
#include "game/records/SaturatingMath.h"

namespace talmire::game {

ReadResult<TargetedEffect> readApplyEffect(const core::json& payload) {
    ObjectReader reader(payload, "ApplyEffect");
    TargetedEffect applied;
    StatusEffect& effect = applied.effect;
    // target_id is the only required member. The others default when absent.
    applied.target_id = reader.requireString("target_id");
    effect.type = reader.optionalString("type");
    effect.value = reader.optionalNumber("value", 0);
    effect.duration = reader.optionalInt("duration", 0);
    effect.display_name = reader.optionalString("display_name");
    effect.is_buff = reader.optionalBool("is_buff");
    // A reader error returns before any defaults below are filled in.
    if (reader.hasError()) return std::unexpected(reader.error());
    // The display name falls back to the type, then to "Effect" when both are empty.
    if (effect.display_name.empty()) effect.display_name = effect.type.empty() ? "Effect" : effect.type;
    // The flag is inferred only when the key is absent, so "buff_armor" reads as a buff. An
    // explicit is_buff of false still wins.
    if (reader.find("is_buff") == nullptr) effect.is_buff = effect.type.size() > 4 && effect.type.starts_with("buff_");
    return applied;
}

ReadResult<EffectRemoval> readRemoveEffect(const core::json& payload) {
    ObjectReader reader(payload, "RemoveEffect");
    EffectRemoval removal;
    removal.target_id = reader.requireString("target_id");
    removal.type = reader.requireString("type");
    return reader.finish(std::move(removal));
}

// After an erase or a partition, the indexes from `first` on have moved, so their positions are
// rewritten.
void EffectStore::TargetEffects::reindexFrom(std::size_t first) {
    for (std::size_t i = first; i < list.size(); ++i) positions[list[i].type] = i;
}

// The view is not copied, because its pointers refer to the other store's lists. Marking it stale
// forces a rebuild on the next read.
EffectStore::EffectStore(const EffectStore& other) : m_effects(other.m_effects), m_inOrderStale(true) {}

EffectStore::EffectStore(EffectStore&& other) noexcept
    : m_effects(std::move(other.m_effects)),
      m_inOrder(std::move(other.m_inOrder)),
      m_inOrderStale(other.m_inOrderStale),
      m_stepsSinceRead(other.m_stepsSinceRead) {
    // The source is left empty, with a view that is accurate for an empty map.
    other.clear();
}

EffectStore& EffectStore::operator=(const EffectStore& other) {
    if (this == &other) return *this;
    m_effects = other.m_effects;
    // The old view points at entries the assignment has replaced, so it is dropped.
    m_inOrder.clear();
    m_inOrderStale = true;
    return *this;
}

EffectStore& EffectStore::operator=(EffectStore&& other) noexcept {
    if (this == &other) return *this;
    // The map's entries move along, so the ids and lists in order still point at them.
    m_effects = std::move(other.m_effects);
    m_inOrder = std::move(other.m_inOrder);
    m_inOrderStale = other.m_inOrderStale;
    m_stepsSinceRead = other.m_stepsSinceRead;
    other.clear();
    return *this;
}

namespace {

bool idBefore(const EffectStore::TargetInOrder& target, std::string_view id) { return target.id < id; }

// How many targets may come or go between two readings of the list in order before it is
// sorted again as a whole at the next reading: each step costs a shift of the list.
constexpr std::size_t kStepsKeptInOrder = 32;

}  // namespace

// A rebuild pairs every id with its list and sorts the pairs by id. A read always resets the step
// count.
const std::vector<EffectStore::TargetInOrder>& EffectStore::targetsInOrder() const {
    if (m_inOrderStale) {
        m_inOrder.clear();
        m_inOrder.reserve(m_effects.size());
        for (const auto& [id, target] : m_effects) m_inOrder.push_back({id, &target.list});
        std::ranges::sort(m_inOrder, {}, &TargetInOrder::id);
        m_inOrderStale = false;
    }
    m_stepsSinceRead = 0;
    return m_inOrder;
}

// Returns true when the caller must patch the view. A stale view needs no patching. Right after a
// read, 32 steps are patched; the 33rd drops the view.
bool EffectStore::keepsInOrder() {
    if (m_inOrderStale) return false;
    if (++m_stepsSinceRead <= kStepsKeptInOrder) return true;
    m_inOrder.clear();  // sorted again when next read
    m_inOrderStale = true;
    return false;
}

void EffectStore::noteInOrder(const std::string& targetId, const TargetEffects& target) {
    if (!keepsInOrder()) return;
    // lower_bound keeps the view sorted. The map key is used because it outlives `targetId`.
    const auto at = std::lower_bound(m_inOrder.begin(), m_inOrder.end(), std::string_view(targetId), idBefore);
    m_inOrder.insert(at, {targetId, &target.list});
}

void EffectStore::forgetInOrder(std::string_view targetId) {
    if (!keepsInOrder()) return;
    const auto at = std::lower_bound(m_inOrder.begin(), m_inOrder.end(), targetId, idBefore);
    // Erases only an exact id match.
    if (at != m_inOrder.end() && at->id == targetId) m_inOrder.erase(at);
}

EffectStore::Applied EffectStore::apply(const std::string& targetId, StatusEffect effect, std::int64_t now) {
    effect.started_at = now;
    // addSaturated keeps a huge duration from overflowing the expiry time.
    effect.expires_at = addSaturated(now, effect.duration);
    // A new target starts empty and is entered in the view under the map's own key.
    const auto [entry, added] = m_effects.try_emplace(targetId);
    if (added) noteInOrder(entry->first, entry->second);
    TargetEffects& target = entry->second;
    // Applying a type the target already has replaces it in place, keeping its list position. The
    // returned pointer points into the list, so a later push or erase on that list can move it.
    if (const auto same = target.positions.find(effect.type); same != target.positions.end()) {
        StatusEffect& held = target.list[same->second];
        held = std::move(effect);
        return {&held, true};
    }
    // The new index is the list size before the push.
    target.positions.emplace(effect.type, target.list.size());
    target.list.push_back(std::move(effect));
    return {&target.list.back(), false};
}

std::optional<StatusEffect> EffectStore::remove(std::string_view targetId, std::string_view type) {
    const auto target = m_effects.find(targetId);
    if (target == m_effects.end()) return std::nullopt;
    TargetEffects& held = target->second;
    const auto found = held.positions.find(type);
    if (found == held.positions.end()) return std::nullopt;
    const std::size_t at = found->second;
    held.positions.erase(found);
    StatusEffect removed = std::move(held.list[at]);
    // Erasing shifts later effects down, so the positions from `at` on are rewritten.
    held.list.erase(held.list.begin() + static_cast<std::ptrdiff_t>(at));
    // A target whose last effect goes is dropped from the view and then from the map, so the map
    // never keeps an empty target.
    if (held.list.empty()) {
        forgetInOrder(target->first);
        m_effects.erase(target);
    } else {
        held.reindexFrom(at);
    }
    return removed;
}

std::vector<TargetedEffect> EffectStore::expire(std::int64_t now) {
    std::vector<TargetedEffect> expired;
    bool emptied = false;
    for (auto target = m_effects.begin(); target != m_effects.end();) {
        TargetEffects& held = target->second;
        // A duration of 0 never expires. Otherwise the effect expires once `now` reaches
        // expires_at, equality included. Both sides keep their order.
        const auto kept = std::stable_partition(held.list.begin(), held.list.end(), [&](const StatusEffect& effect) {
            return effect.duration == 0 || now < effect.expires_at;
        });
        // A target with nothing expired is left as it is.
        if (kept == held.list.end()) {
            ++target;
            continue;
        }
        for (auto it = kept; it != held.list.end(); ++it) {
            held.positions.erase(it->type);
            expired.push_back({target->first, std::move(*it)});
        }
        held.list.erase(kept, held.list.end());
        if (held.list.empty()) {
            emptied = true;
        } else {
            // The partition may have moved every kept effect, so all positions are rewritten.
            held.reindexFrom(0);
        }
        ++target;
    }
    // The targets left without effects go in one pass over the list in order, then from the map.
    if (emptied) {
        // The view is purged first, while the lists its pointers name still exist. If the view is
        // stale it is empty, and this does nothing.
        std::erase_if(m_inOrder, [](const TargetInOrder& target) { return target.effects->empty(); });
        std::erase_if(m_effects, [](const auto& entry) { return entry.second.list.empty(); });
    }
    // The targets are hashed; the caller reads them in id order.
    std::stable_sort(expired.begin(), expired.end(),
                     [](const TargetedEffect& a, const TargetedEffect& b) { return a.target_id < b.target_id; });
    // A stable sort keeps each target's expired effects in list order.
    return expired;
}

const std::vector<StatusEffect>& EffectStore::effectsOf(std::string_view targetId) const {
    // An unknown target gets a static empty list, so the reference always stays valid.
    static const std::vector<StatusEffect> none;
    const auto target = m_effects.find(targetId);
    return target == m_effects.end() ? none : target->second.list;
}

// Types are unique per target, so this finds at most one "buff_armor".
double EffectStore::armorBonus(std::string_view targetId) const {
    double bonus = 0;
    for (const auto& effect : effectsOf(targetId))
        if (effect.type == "buff_armor") bonus += effect.value;
    return bonus;
}

void EffectStore::removeTarget(std::string_view targetId) {
    const auto target = m_effects.find(targetId);
    if (target == m_effects.end()) return;
    // The view entry goes before the map entry that owns its key.
    forgetInOrder(target->first);
    m_effects.erase(target);
}

void EffectStore::clear() {
    m_effects.clear();
    m_inOrder.clear();
    // An empty view matches an empty map, so it is not marked stale.
    m_inOrderStale = false;
    m_stepsSinceRead = 0;
}

// Gives an empty string for any other type.
std::string effectMessage(const StatusEffect& effect) {
    if (effect.type == "buff_armor")
        return "Shield of Faith: +" + formatNumber(effect.value) + " armor for " + formatSeconds(effect.duration) +
               "s.";
    if (effect.type == "slow_ice") return "You are slowed!";
    if (effect.type == "dot_fire") return "You are burning!";
    if (effect.type == "fear") return "You are feared!";
    return {};
}

}  // namespace talmire::game
