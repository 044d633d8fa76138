#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/JsonFields.h"
#include "game/records/ReadResult.h"

namespace talmire::game {

// One timed condition the server put on a character: a buff, a slow, burning, fear.
struct StatusEffect {
    std::string type;  // "buff_armor", "slow_ice", "dot_fire", "fear", ...; one per type per target
    std::string display_name;
    double value = 0;           // the effect's amount; for "buff_armor" the armour added
    std::int64_t duration = 0;  // ms; 0 means it lasts until the server removes it
    bool is_buff = false;
    std::int64_t started_at = 0;  // clock times in ms, set when the effect is applied
    std::int64_t expires_at = 0;
};

struct TargetedEffect {
    std::string target_id;  // a character id
    StatusEffect effect;
};

struct EffectRemoval {
    std::string target_id;
    std::string type;
};

// resultApplyEffect and resultRemoveEffect; the payload as the game connection delivered it.
ReadResult<TargetedEffect> readApplyEffect(const core::json& payload);
ReadResult<EffectRemoval> readRemoveEffect(const core::json& payload);

// The effects on every character, by target id; each target's list keeps the order in which
// its types were first applied. A target with no effects has no entry.
class EffectStore {
public:
    EffectStore() = default;
    // The targets in id order point into the map's entries: a copy sorts its own when first
    // asked, and a moved-from store is left empty.
    EffectStore(const EffectStore& other);
    EffectStore(EffectStore&& other) noexcept;
    EffectStore& operator=(const EffectStore& other);
    EffectStore& operator=(EffectStore&& other) noexcept;

    struct Applied {
        // Points into the target's list: valid until the store next changes.
        StatusEffect* effect = nullptr;
        bool replaced = false;  // an effect of the same type was overwritten
    };

    // Stores the effect from `now` on; an effect of the same type on the target is overwritten
    // in place and its time restarts.
    Applied apply(const std::string& targetId, StatusEffect effect, std::int64_t now);

    // Takes the first effect of the type off the target; nothing when it carries none.
    std::optional<StatusEffect> remove(std::string_view targetId, std::string_view type);

    // Removes and hands back every timed effect whose expiry time is not after `now`, in
    // target order and then list order. Effects without a duration never expire here.
    std::vector<TargetedEffect> expire(std::int64_t now);

    // The target's effects; a target without any gets one shared empty list.
    const std::vector<StatusEffect>& effectsOf(std::string_view targetId) const;

    // Every target with its effects, in id order: a pass over characters in id order merges the
    // two instead of looking each character up. Valid until the store next changes. A few
    // targets coming or going between two readings are placed as they come; after more (a burst
    // of effects, a crowd leaving) the list is sorted again once, here.
    struct TargetInOrder {
        std::string_view id;
        const std::vector<StatusEffect>* effects = nullptr;
    };
    const std::vector<TargetInOrder>& targetsInOrder() const;

    // The sum of the target's "buff_armor" values, until expire takes them away.
    double armorBonus(std::string_view targetId) const;

    // What the world model does when characters leave: one target, or all of them.
    void removeTarget(std::string_view targetId);
    void clear();

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template <typename Value>
    using ByText = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

    // One target's effects in the order their types came, and where each type lies in it.
    struct TargetEffects {
        std::vector<StatusEffect> list;
        ByText<std::size_t> positions;

        void reindexFrom(std::size_t first);
    };

    // Whether the list in order is still kept step by step; false once it waits to be sorted again.
    bool keepsInOrder();
    void noteInOrder(const std::string& targetId, const TargetEffects& target);
    void forgetInOrder(std::string_view targetId);

    ByText<TargetEffects> m_effects;
    // The entries of m_effects sorted by id: kept in step with it, or stale and left empty until
    // targetsInOrder sorts them again.
    mutable std::vector<TargetInOrder> m_inOrder;
    mutable bool m_inOrderStale = false;
    mutable std::size_t m_stepsSinceRead = 0;
};

// The line the player reads when the effect lands on their own character; empty when the
// type has none.
std::string effectMessage(const StatusEffect& effect);

}  // namespace talmire::game
