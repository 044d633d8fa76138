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
    applied.target_id = reader.requireString("target_id");
    effect.type = reader.optionalString("type");
    effect.value = reader.optionalNumber("value", 0);
    effect.duration = reader.optionalInt("duration", 0);
    effect.display_name = reader.optionalString("display_name");
    effect.is_buff = reader.optionalBool("is_buff");
    if (reader.hasError()) return std::unexpected(reader.error());
    if (effect.display_name.empty()) effect.display_name = effect.type.empty() ? "Effect" : effect.type;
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

void EffectStore::TargetEffects::reindexFrom(std::size_t first) {
    for (std::size_t i = first; i < list.size(); ++i) positions[list[i].type] = i;
}

EffectStore::EffectStore(const EffectStore& other) : effects_(other.effects_), inOrderStale_(true) {}

EffectStore::EffectStore(EffectStore&& other) noexcept
    : effects_(std::move(other.effects_)),
      inOrder_(std::move(other.inOrder_)),
      inOrderStale_(other.inOrderStale_),
      stepsSinceRead_(other.stepsSinceRead_) {
    other.clear();
}

EffectStore& EffectStore::operator=(const EffectStore& other) {
    if (this == &other) return *this;
    effects_ = other.effects_;
    inOrder_.clear();
    inOrderStale_ = true;
    return *this;
}

EffectStore& EffectStore::operator=(EffectStore&& other) noexcept {
    if (this == &other) return *this;
    // The map's entries move along, so the ids and lists in order still point at them.
    effects_ = std::move(other.effects_);
    inOrder_ = std::move(other.inOrder_);
    inOrderStale_ = other.inOrderStale_;
    stepsSinceRead_ = other.stepsSinceRead_;
    other.clear();
    return *this;
}

namespace {

bool idBefore(const EffectStore::TargetInOrder& target, std::string_view id) { return target.id < id; }

// How many targets may come or go between two readings of the list in order before it is
// sorted again as a whole at the next reading: each step costs a shift of the list.
constexpr std::size_t kStepsKeptInOrder = 32;

}  // namespace

const std::vector<EffectStore::TargetInOrder>& EffectStore::targetsInOrder() const {
    if (inOrderStale_) {
        inOrder_.clear();
        inOrder_.reserve(effects_.size());
        for (const auto& [id, target] : effects_) inOrder_.push_back({id, &target.list});
        std::ranges::sort(inOrder_, {}, &TargetInOrder::id);
        inOrderStale_ = false;
    }
    stepsSinceRead_ = 0;
    return inOrder_;
}

bool EffectStore::keepsInOrder() {
    if (inOrderStale_) return false;
    if (++stepsSinceRead_ <= kStepsKeptInOrder) return true;
    inOrder_.clear();  // sorted again when next read
    inOrderStale_ = true;
    return false;
}

void EffectStore::noteInOrder(const std::string& targetId, const TargetEffects& target) {
    if (!keepsInOrder()) return;
    const auto at = std::lower_bound(inOrder_.begin(), inOrder_.end(), std::string_view(targetId), idBefore);
    inOrder_.insert(at, {targetId, &target.list});
}

void EffectStore::forgetInOrder(std::string_view targetId) {
    if (!keepsInOrder()) return;
    const auto at = std::lower_bound(inOrder_.begin(), inOrder_.end(), targetId, idBefore);
    if (at != inOrder_.end() && at->id == targetId) inOrder_.erase(at);
}

EffectStore::Applied EffectStore::apply(const std::string& targetId, StatusEffect effect, std::int64_t now) {
    effect.started_at = now;
    effect.expires_at = addSaturated(now, effect.duration);
    const auto [entry, added] = effects_.try_emplace(targetId);
    if (added) noteInOrder(entry->first, entry->second);
    TargetEffects& target = entry->second;
    if (const auto same = target.positions.find(effect.type); same != target.positions.end()) {
        StatusEffect& held = target.list[same->second];
        held = std::move(effect);
        return {&held, true};
    }
    target.positions.emplace(effect.type, target.list.size());
    target.list.push_back(std::move(effect));
    return {&target.list.back(), false};
}

std::optional<StatusEffect> EffectStore::remove(std::string_view targetId, std::string_view type) {
    const auto target = effects_.find(targetId);
    if (target == effects_.end()) return std::nullopt;
    TargetEffects& held = target->second;
    const auto found = held.positions.find(type);
    if (found == held.positions.end()) return std::nullopt;
    const std::size_t at = found->second;
    held.positions.erase(found);
    StatusEffect removed = std::move(held.list[at]);
    held.list.erase(held.list.begin() + static_cast<std::ptrdiff_t>(at));
    if (held.list.empty()) {
        forgetInOrder(target->first);
        effects_.erase(target);
    } else {
        held.reindexFrom(at);
    }
    return removed;
}

std::vector<TargetedEffect> EffectStore::expire(std::int64_t now) {
    std::vector<TargetedEffect> expired;
    bool emptied = false;
    for (auto target = effects_.begin(); target != effects_.end();) {
        TargetEffects& held = target->second;
        const auto kept = std::stable_partition(held.list.begin(), held.list.end(), [&](const StatusEffect& effect) {
            return effect.duration == 0 || now < effect.expires_at;
        });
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
            held.reindexFrom(0);
        }
        ++target;
    }
    // The targets left without effects go in one pass over the list in order, then from the map.
    if (emptied) {
        std::erase_if(inOrder_, [](const TargetInOrder& target) { return target.effects->empty(); });
        std::erase_if(effects_, [](const auto& entry) { return entry.second.list.empty(); });
    }
    // The targets are hashed; the caller reads them in id order.
    std::stable_sort(expired.begin(), expired.end(),
                     [](const TargetedEffect& a, const TargetedEffect& b) { return a.target_id < b.target_id; });
    return expired;
}

const std::vector<StatusEffect>& EffectStore::effectsOf(std::string_view targetId) const {
    static const std::vector<StatusEffect> none;
    const auto target = effects_.find(targetId);
    return target == effects_.end() ? none : target->second.list;
}

double EffectStore::armorBonus(std::string_view targetId) const {
    double bonus = 0;
    for (const auto& effect : effectsOf(targetId))
        if (effect.type == "buff_armor") bonus += effect.value;
    return bonus;
}

void EffectStore::removeTarget(std::string_view targetId) {
    const auto target = effects_.find(targetId);
    if (target == effects_.end()) return;
    forgetInOrder(target->first);
    effects_.erase(target);
}

void EffectStore::clear() {
    effects_.clear();
    inOrder_.clear();
    inOrderStale_ = false;
    stepsSinceRead_ = 0;
}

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
