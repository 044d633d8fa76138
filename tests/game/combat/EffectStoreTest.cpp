/*
 * Checks the per-target store of status effects and the readers for the apply and remove messages
 * that feed it. Each target holds a list in first-application order, and reapplying a type
 * replaces it in place. expire hands back ended effects grouped by target in id order, and
 * effectsOf, targetsInOrder and armorBonus read the same state. Two tests stress the store's
 * lookups: 2000 types on one target, and a seeded random run of every mutating call, compared
 * after each step with a std::map model. Readers give effects with no times; the store sets them
 * on apply.
 */
#include "game/combat/EffectStore.h"

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace talmire::game {
namespace {

using json = core::json;

// Builds an effect whose display name equals its type, with other fields left at their defaults.
// The duration is in milliseconds, added by the store to the apply time.
StatusEffect effect(std::string type, double value, std::int64_t duration) {
    StatusEffect e;
    e.type = std::move(type);
    e.display_name = e.type;
    e.value = value;
    e.duration = duration;
    return e;
}

// display_name falls back to the type, then to "Effect". Without is_buff, "buff_armor" counts as a
// buff but bare "buff" does not. An explicit false wins, null falls back to that rule, and the
// string "1" makes even "fear" a buff. When both value and duration have the wrong type, the error
// names value.
TEST(EffectReaders, ApplyEffectFallbacksAndErrors) {
    struct Case {
        const char* payload;
        const char* error;  // empty: reads
        const char* displayName;
        bool isBuff;
    } cases[] = {
        {R"({"target_id":"c1","type":"buff_armor","value":5,"duration":30000})", "", "buff_armor", true},
        {R"({"target_id":"c1","type":"buff"})", "", "buff", false},
        {R"({"target_id":"c1"})", "", "Effect", false},
        {R"({"target_id":"c1","type":"buff_armor","is_buff":false})", "", "buff_armor", false},
        {R"({"target_id":"c1","type":"buff_armor","is_buff":null})", "", "buff_armor", true},
        {R"({"target_id":"c1","type":"fear","is_buff":"1","display_name":"Terror"})", "", "Terror", true},
        {R"({"target_id":"c1","type":"slow","duration":"soon"})", "field 'duration' has the wrong type", "", false},
        {R"({"target_id":"c1","value":"x","duration":"soon"})", "field 'value' has the wrong type", "", false},
        {R"({"type":"fear"})", "missing 'target_id'", "", false},
        {R"({"target_id":"","type":"fear"})", "missing 'target_id'", "", false},
        {R"(["target_id"])", "ApplyEffect is not an object", "", false},
    };
    for (const auto& c : cases) {
        const auto read = readApplyEffect(json::parse(c.payload));
        if (*c.error != '\0') {
            ASSERT_FALSE(read.has_value()) << c.payload;
            EXPECT_EQ(read.error(), c.error) << c.payload;
            continue;
        }
        ASSERT_TRUE(read.has_value()) << c.payload << ": " << read.error();
        EXPECT_EQ(read->target_id, "c1");
        EXPECT_EQ(read->effect.display_name, c.displayName) << c.payload;
        EXPECT_EQ(read->effect.is_buff, c.isBuff) << c.payload;
        EXPECT_EQ(read->effect.started_at, 0);
        EXPECT_EQ(read->effect.expires_at, 0);
    }
    // A numeric target id becomes its decimal text, a numeric string value is parsed, and a
    // fractional duration is cut to whole milliseconds (30000.9 becomes 30000).
    const auto armor = readApplyEffect(json::parse(R"({"target_id":7,"type":"buff_armor","value":"2.5","duration":30000.9})"));
    ASSERT_TRUE(armor.has_value());
    EXPECT_EQ(armor->target_id, "7");
    EXPECT_EQ(armor->effect.value, 2.5);
    EXPECT_EQ(armor->effect.duration, 30000);
}

TEST(EffectReaders, RemoveEffect) {
    const auto read = readRemoveEffect(json::parse(R"({"target_id":"c1","type":"fear"})"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->target_id, "c1");
    EXPECT_EQ(read->type, "fear");
    struct Case {
        const char* payload;
        const char* error;
    } cases[] = {
        {R"({"type":"fear"})", "missing 'target_id'"},
        {R"({"target_id":"c1"})", "missing 'type'"},
        {R"({"target_id":"c1","type":true})", "field 'type' has the wrong type"},
        {"null", "RemoveEffect is not an object"},
    };
    for (const auto& c : cases) {
        const auto failed = readRemoveEffect(json::parse(c.payload));
        ASSERT_FALSE(failed.has_value()) << c.payload;
        EXPECT_EQ(failed.error(), c.error) << c.payload;
    }
}

// Reapplying "buff_armor" keeps its middle position and takes the new value. Timing restarts at
// the new apply time, so it now ends at 5000 + 10000 = 15000. armorBonus reads the new 8, and an
// unknown target gives 0.
TEST(EffectStore, ApplyingTheSameTypeAgainReplacesItInPlace) {
    EffectStore store;
    store.apply("c1", effect("slow_ice", 0.3, 2000), 100);
    const auto first = store.apply("c1", effect("buff_armor", 5, 30000), 1000);
    EXPECT_FALSE(first.replaced);
    store.apply("c1", effect("fear", 0, 4000), 1100);
    const auto second = store.apply("c1", effect("buff_armor", 8, 10000), 5000);
    EXPECT_TRUE(second.replaced);
    EXPECT_EQ(second.effect->value, 8);
    EXPECT_EQ(second.effect->started_at, 5000);
    EXPECT_EQ(second.effect->expires_at, 15000);

    const auto& list = store.effectsOf("c1");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].type, "slow_ice");
    EXPECT_EQ(list[1].type, "buff_armor");
    EXPECT_EQ(list[2].type, "fear");
    EXPECT_EQ(store.armorBonus("c1"), 8);
    EXPECT_EQ(store.armorBonus("c2"), 0);
}

// Only "buff_armor" values add up, and time is not consulted: an effect past its end counts until
// expire takes it.
TEST(EffectStore, ArmorBonusSumsOnlyArmorBuffsUntilTheyExpire) {
    EffectStore store;
    store.apply("c1", effect("buff_armor", 5, 1000), 0);
    store.apply("c1", effect("buff_strength", 7, 1000), 0);
    store.apply("c2", effect("buff_armor", 3, 1000), 0);
    // Past its expiry time, but nothing has expired it yet: it still counts.
    EXPECT_EQ(store.armorBonus("c1"), 5);
    EXPECT_EQ(store.expire(5000).size(), 3u);
    EXPECT_EQ(store.armorBonus("c1"), 0);
}

// expire takes effects ending at or before the given time and returns them in target id order, so
// "a" precedes "b" although "b" was applied first. A duration of 0 means no end.
TEST(EffectStore, ExpireWalksTargetsInOrderAndKeepsUntimedEffects) {
    EffectStore store;
    store.apply("b", effect("slow_ice", 0, 1000), 0);   // expires at 1000
    store.apply("b", effect("fear", 0, 0), 0);          // never expires
    store.apply("b", effect("dot_fire", 0, 500), 0);    // expires at 500
    store.apply("a", effect("buff_armor", 1, 1000), 0); // expires at 1000

    EXPECT_TRUE(store.expire(499).empty());
    auto expired = store.expire(500);
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_EQ(expired[0].target_id, "b");
    EXPECT_EQ(expired[0].effect.type, "dot_fire");

    EXPECT_TRUE(store.expire(999).empty());
    expired = store.expire(1000);
    ASSERT_EQ(expired.size(), 2u);
    EXPECT_EQ(expired[0].target_id, "a");
    EXPECT_EQ(expired[1].target_id, "b");
    EXPECT_EQ(expired[1].effect.type, "slow_ice");

    // "a" lost its last effect and is gone; "b" keeps the untimed one for ever.
    EXPECT_TRUE(store.effectsOf("a").empty());
    // Once its last effect goes, a target's effectsOf is the same shared empty list as for an
    // unknown id, so the target entry itself is gone.
    EXPECT_EQ(&store.effectsOf("a"), &store.effectsOf("nobody"));
    EXPECT_TRUE(store.expire(std::numeric_limits<std::int64_t>::max()).empty());
    ASSERT_EQ(store.effectsOf("b").size(), 1u);
    EXPECT_EQ(store.effectsOf("b")[0].type, "fear");
}

// The end time saturates at the int64 limits instead of wrapping: 1,000,000 plus the maximum stays
// at the maximum, and -1,000,000 plus the minimum stays at the minimum.
TEST(EffectStore, ExpiryOfAHugeDurationSaturatesInsteadOfWrapping) {
    EffectStore store;
    const std::int64_t now = 1'000'000;
    const auto applied = store.apply("c1", effect("fear", 0, std::numeric_limits<std::int64_t>::max()), now);
    EXPECT_EQ(applied.effect->expires_at, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(store.expire(now + 1).empty());

    const auto negative = store.apply("c2", effect("fear", 0, std::numeric_limits<std::int64_t>::min()), -now);
    EXPECT_EQ(negative.effect->expires_at, std::numeric_limits<std::int64_t>::min());
    // A negative duration from the server is already over.
    EXPECT_EQ(store.expire(0).size(), 1u);
}

// remove gives the removed effect, or no value when the target or type is not held. The rest close
// up in order, so "dot_fire" moves from index 2 to 1.
TEST(EffectStore, RemoveTakesTheTypeAndDropsEmptyTargets) {
    EffectStore store;
    store.apply("c1", effect("slow_ice", 0, 0), 0);
    store.apply("c1", effect("fear", 0, 0), 0);
    store.apply("c1", effect("dot_fire", 0, 0), 0);

    EXPECT_FALSE(store.remove("c1", "buff_armor").has_value());
    EXPECT_FALSE(store.remove("c9", "fear").has_value());
    const auto removed = store.remove("c1", "fear");
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->type, "fear");
    ASSERT_EQ(store.effectsOf("c1").size(), 2u);
    EXPECT_EQ(store.effectsOf("c1")[1].type, "dot_fire");

    store.remove("c1", "slow_ice");
    store.remove("c1", "dot_fire");
    EXPECT_TRUE(store.effectsOf("c1").empty());

    store.apply("c2", effect("fear", 0, 0), 0);
    store.apply("c3", effect("fear", 0, 0), 0);
    store.removeTarget("c2");
    EXPECT_TRUE(store.effectsOf("c2").empty());
    EXPECT_EQ(store.effectsOf("c3").size(), 1u);
    store.clear();
    EXPECT_TRUE(store.effectsOf("c3").empty());
}

// The store finds a type by its index; after removals and expiries in the middle of a list,
// every type must still be found where it lies, as a plain search of the list would find it.
TEST(EffectStore, TypesAreFoundWhereTheyLieAfterRemovalsAndExpiries) {
    EffectStore store;
    constexpr int kTypes = 2000;
    // Worked count: t0 is timed (0 % 3 == 0) and was not removed (0 % 7 != 1), so it expires at
    // 50. t15 was timed but is already removed (15 % 7 == 1), so it is not counted.
    for (int i = 0; i < kTypes; ++i) store.apply("c1", effect("t" + std::to_string(i), i, i % 3 == 0 ? 50 : 0), 0);
    for (int i = 1; i < kTypes; i += 7) ASSERT_TRUE(store.remove("c1", "t" + std::to_string(i)).has_value());
    const auto expired = store.expire(50);
    std::size_t timedAndKept = 0;
    for (int i = 0; i < kTypes; ++i) timedAndKept += i % 3 == 0 && i % 7 != 1;
    EXPECT_EQ(expired.size(), timedAndKept);

    const std::vector<StatusEffect> before = store.effectsOf("c1");
    for (const StatusEffect& held : before) {
        // A value of -1 marks each entry, so the loop below can see that every one was updated in
        // its old place.
        const auto applied = store.apply("c1", effect(held.type, -1, 0), 60);
        EXPECT_TRUE(applied.replaced) << held.type;
    }
    const std::vector<StatusEffect>& after = store.effectsOf("c1");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].type, before[i].type) << "replaced in place";
        EXPECT_EQ(after[i].value, -1);
    }
    EXPECT_FALSE(store.apply("c1", effect("t1", 0, 0), 60).replaced) << "a removed type comes back at the end";
    EXPECT_EQ(store.effectsOf("c1").back().type, "t1");
}

// Targets come and go by every road (apply, remove, expire, removeTarget, clear, copies) across
// many targets: after each step every id, held or not, must answer as a plain map of the same
// effects answers. The list in id order is read after one step in three, so that it is kept
// step by step across a few changes and sorted again after a burst of them.
TEST(EffectStore, EveryTargetIsFoundAfterTargetsComeAndGo) {
    EffectStore store;
    std::map<std::string, std::vector<std::string>> model;  // target to types
    std::mt19937 random(7);
    const auto id = [](std::size_t i) { return "c" + std::to_string(i); };
    constexpr std::size_t kIds = 600;
    // check compares all 600 ids, held or not, by count and type order. When readOrder is set, it
    // also walks targetsInOrder against the model's sorted keys.
    const auto check = [&](const EffectStore& s, int step, bool readOrder) {
        for (std::size_t i = 0; i < kIds; ++i) {
            const auto& held = s.effectsOf(id(i));
            const auto want = model.find(id(i));
            ASSERT_EQ(held.size(), want == model.end() ? 0 : want->second.size()) << id(i) << " step " << step;
            for (std::size_t k = 0; k < held.size(); ++k) ASSERT_EQ(held[k].type, want->second[k]) << id(i);
        }
        if (!readOrder) return;
        // The targets in id order are the model's, each with the list effectsOf gives.
        const auto& inOrder = s.targetsInOrder();
        ASSERT_EQ(inOrder.size(), model.size()) << "step " << step;
        auto want = model.begin();
        for (const EffectStore::TargetInOrder& target : inOrder) {
            ASSERT_EQ(target.id, want->first) << "step " << step;
            // Each ordered entry points at the very list effectsOf returns.
            ASSERT_EQ(target.effects, &s.effectsOf(target.id)) << target.id;
            ++want;
        }
    };
    std::int64_t now = 0;
    for (int step = 0; step < 400; ++step) {
        const int road = static_cast<int>(random() % 100);
        if (road < 55) {
            for (int k = 0; k < 20; ++k) {
                const std::string target = id(random() % kIds);
                const std::string type = "t" + std::to_string(random() % 3);
                // Durations are either 0, which never expires, or 5 to 24 ms, so one 10 ms advance
                // can end some effects and leave others.
                const std::int64_t duration = random() % 2 == 0 ? 0 : 5 + static_cast<std::int64_t>(random() % 20);
                auto& types = model[target];
                // Adding a type only when it is absent mirrors replace-in-place, so the model
                // keeps first-application order.
                if (std::ranges::find(types, type) == types.end()) types.push_back(type);
                store.apply(target, effect(type, 1, duration), now);
            }
        } else if (road < 75) {
            for (int k = 0; k < 20; ++k) {
                const std::string target = id(random() % kIds);
                const std::string type = "t" + std::to_string(random() % 3);
                const bool removed = store.remove(target, type).has_value();
                const auto it = model.find(target);
                // std::erase returns how many it removed, so held is true only if the model had
                // the type.
                const bool held = it != model.end() && std::erase(it->second, type) > 0;
                ASSERT_EQ(removed, held) << target << " " << type;
                if (it != model.end() && it->second.empty()) model.erase(it);
            }
        } else if (road < 90) {
            now += 10;
            for (const TargetedEffect& gone : store.expire(now)) {
                auto it = model.find(gone.target_id);
                ASSERT_NE(it, model.end()) << gone.target_id;
                std::erase(it->second, gone.effect.type);
                if (it->second.empty()) model.erase(it);
            }
        } else if (road < 97) {
            const std::string target = id(random() % kIds);
            store.removeTarget(target);
            model.erase(target);
        } else if (road < 98) {
            store.clear();
            model.clear();
        } else {
            // The rest of the run then continues on a store rebuilt by copy construction and copy
            // assignment.
            const EffectStore copy = store;
            check(copy, step, true);
            store = copy;
        }
        check(store, step, step % 3 == 0);
    }
}

// A store moved from, by construction or by assignment, is left empty and still usable. The
// assigned store loses its own "c9". Ids come out in string order, so "c10" sits between "c1" and
// "c2".
TEST(EffectStore, AMovedStoreKeepsItsTargetsAndLeavesAnEmptyOne) {
    EffectStore from;
    for (const char* target : {"c2", "c10", "c1"}) from.apply(target, effect("fear", 0, 0), 0);
    EffectStore to(std::move(from));
    EffectStore assigned;
    assigned.apply("c9", effect("fear", 0, 0), 0);
    assigned = std::move(to);
    for (const EffectStore* emptied : {&from, &to}) {
        EXPECT_TRUE(emptied->targetsInOrder().empty());
        EXPECT_TRUE(emptied->effectsOf("c1").empty());
    }
    std::vector<std::string_view> ids;
    for (const auto& target : assigned.targetsInOrder()) ids.push_back(target.id);
    EXPECT_EQ(ids, (std::vector<std::string_view>{"c1", "c10", "c2"}));
    EXPECT_TRUE(assigned.effectsOf("c9").empty());
    EXPECT_EQ(assigned.effectsOf("c10").size(), 1u);

    from.apply("c3", effect("fear", 0, 0), 0);
    ASSERT_EQ(from.targetsInOrder().size(), 1u);
    EXPECT_EQ(from.effectsOf("c3").size(), 1u);
}

TEST(EffectStore, Messages) {
    // Messages key on exact types. "buff_armor" shows its value and its seconds with trailing
    // zeros dropped, and "slow" or "Fear" give an empty string.
    EXPECT_EQ(effectMessage(effect("buff_armor", 5, 30000)), "Shield of Faith: +5 armor for 30s.");
    EXPECT_EQ(effectMessage(effect("buff_armor", 2.5, 1500)), "Shield of Faith: +2.5 armor for 1.5s.");
    EXPECT_EQ(effectMessage(effect("slow_ice", 0.3, 2000)), "You are slowed!");
    EXPECT_EQ(effectMessage(effect("dot_fire", 4, 2000)), "You are burning!");
    EXPECT_EQ(effectMessage(effect("fear", 0, 2000)), "You are feared!");
    EXPECT_EQ(effectMessage(effect("slow", 0.3, 2000)), "");
    EXPECT_EQ(effectMessage(effect("Fear", 0, 2000)), "");
}

}  // namespace
}  // namespace talmire::game
