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

namespace {

std::size_t hashMark(std::size_t hash) { return hash | 1; }
// A mark's first slot in a table of mask + 1 slots; its low bit is always set, so it is left out.
std::size_t homeSlot(std::size_t mark, std::size_t mask) { return (mark >> 1) & mask; }

}  // namespace

EffectStore::EffectStore(const EffectStore& other)
    : effects_(other.effects_), targetHashes_(other.targetHashes_), targetHashCount_(other.targetHashCount_) {
    rebuildInOrder();
}

EffectStore::EffectStore(EffectStore&& other) noexcept
    : effects_(std::move(other.effects_)),
      inOrder_(std::move(other.inOrder_)),
      targetHashes_(std::move(other.targetHashes_)),
      targetHashCount_(other.targetHashCount_) {
    other.clear();
}

EffectStore& EffectStore::operator=(const EffectStore& other) {
    if (this == &other) return *this;
    effects_ = other.effects_;
    targetHashes_ = other.targetHashes_;
    targetHashCount_ = other.targetHashCount_;
    rebuildInOrder();
    return *this;
}

EffectStore& EffectStore::operator=(EffectStore&& other) noexcept {
    if (this == &other) return *this;
    // The map's entries move along, so the ids and lists in order still point at them.
    effects_ = std::move(other.effects_);
    inOrder_ = std::move(other.inOrder_);
    targetHashes_ = std::move(other.targetHashes_);
    targetHashCount_ = other.targetHashCount_;
    other.clear();
    return *this;
}

namespace {

bool idBefore(const EffectStore::TargetInOrder& target, std::string_view id) { return target.id < id; }

}  // namespace

void EffectStore::rebuildInOrder() {
    inOrder_.clear();
    inOrder_.reserve(effects_.size());
    for (const auto& [id, target] : effects_) inOrder_.push_back({id, &target.list});
    std::ranges::sort(inOrder_, {}, &TargetInOrder::id);
}

void EffectStore::noteInOrder(const std::string& targetId, const TargetEffects& target) {
    const auto at = std::lower_bound(inOrder_.begin(), inOrder_.end(), std::string_view(targetId), idBefore);
    inOrder_.insert(at, {targetId, &target.list});
}

void EffectStore::forgetInOrder(std::string_view targetId) {
    const auto at = std::lower_bound(inOrder_.begin(), inOrder_.end(), targetId, idBefore);
    if (at != inOrder_.end() && at->id == targetId) inOrder_.erase(at);
}

void EffectStore::rebuildTargetHashes() {
    std::size_t slots = 16;
    while (slots < 2 * effects_.size()) slots *= 2;
    targetHashes_.assign(slots, 0);
    targetHashCount_ = 0;
    const std::size_t mask = slots - 1;
    for (const auto& [id, held] : effects_) {
        const std::size_t mark = hashMark(effects_.hash_function()(id));
        std::size_t at = homeSlot(mark, mask);
        while (targetHashes_[at] != 0) at = (at + 1) & mask;
        targetHashes_[at] = mark;
        ++targetHashCount_;
    }
}

void EffectStore::noteTarget(std::string_view targetId) {
    if (2 * (targetHashCount_ + 1) > targetHashes_.size()) {
        rebuildTargetHashes();  // effects_ already holds the new target
        return;
    }
    const std::size_t mark = hashMark(effects_.hash_function()(targetId));
    const std::size_t mask = targetHashes_.size() - 1;
    std::size_t at = homeSlot(mark, mask);
    while (targetHashes_[at] != 0) at = (at + 1) & mask;
    targetHashes_[at] = mark;
    ++targetHashCount_;
}

void EffectStore::forgetTarget(std::string_view targetId) {
    if (targetHashes_.empty()) return;
    const std::size_t mark = hashMark(effects_.hash_function()(targetId));
    const std::size_t mask = targetHashes_.size() - 1;
    std::size_t hole = homeSlot(mark, mask);
    while (targetHashes_[hole] != mark) {
        if (targetHashes_[hole] == 0) return;
        hole = (hole + 1) & mask;
    }
    // Backward shift: a later mark moves into the hole unless its home lies cyclically after
    // the hole, up to where it stands, so that every mark stays reachable from its home.
    for (std::size_t next = (hole + 1) & mask; targetHashes_[next] != 0; next = (next + 1) & mask) {
        const std::size_t home = homeSlot(targetHashes_[next], mask);
        const bool staysPut = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (staysPut) continue;
        targetHashes_[hole] = targetHashes_[next];
        hole = next;
    }
    targetHashes_[hole] = 0;
    --targetHashCount_;
}

bool EffectStore::mayHaveTarget(std::size_t hash) const {
    if (targetHashCount_ == 0) return false;
    const std::size_t mark = hashMark(hash);
    const std::size_t mask = targetHashes_.size() - 1;
    for (std::size_t at = homeSlot(mark, mask); targetHashes_[at] != 0; at = (at + 1) & mask)
        if (targetHashes_[at] == mark) return true;
    return false;
}

EffectStore::Applied EffectStore::apply(const std::string& targetId, StatusEffect effect, std::int64_t now) {
    effect.started_at = now;
    effect.expires_at = addSaturated(now, effect.duration);
    const auto [entry, added] = effects_.try_emplace(targetId);
    if (added) {
        noteTarget(targetId);
        noteInOrder(entry->first, entry->second);
    }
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
        forgetTarget(target->first);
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
            forgetTarget(target->first);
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
    if (!mayHaveTarget(effects_.hash_function()(targetId))) return none;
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
    forgetTarget(target->first);
    forgetInOrder(target->first);
    effects_.erase(target);
}

void EffectStore::clear() {
    effects_.clear();
    inOrder_.clear();
    targetHashes_.clear();
    targetHashCount_ = 0;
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
