/*
 * Checks the client-side timing around consumables and inventory drags: spacing of use requests,
 * turning server wall-clock cooldown ends into steady-clock countdowns, classifying items, reading
 * the use result, and one pending inventory move that is shown at once until the server answers or
 * it times out. FakeClock supplies steady times so the countdown arithmetic is checked at exact
 * milliseconds.
 */
#include "game/combat/ConsumableCooldowns.h"

#include <gtest/gtest.h>

#include <limits>

#include "game/items/ItemDef.h"
#include "game/items/ItemMessages.h"
#include "game/items/PendingInventoryMove.h"
#include "support/FakeClock.h"

namespace talmire::game {
namespace {

using testsupport::FakeClock;

// Only accepted requests restart the 500 ms spacing. 1600 is sent 600 ms after 1000, although 1300
// and 1499 were refused. 2099 comes 499 ms after 1600 and is refused, while 2100 passes at exactly
// 500.
TEST(ConsumableCooldownsTest, RequestsAreSpacedBy500Ms) {
    ConsumableCooldowns cooldowns;
    struct Click {
        std::int64_t at;
        bool sent;
    } clicks[] = {{1000, true}, {1300, false}, {1499, false}, {1600, true}, {2099, false}, {2100, true}};
    for (const Click& click : clicks) EXPECT_EQ(cooldowns.mayRequest(click.at), click.sent) << click.at;
    // The first request ever goes out even at clock time 0.
    ConsumableCooldowns fresh;
    EXPECT_TRUE(fresh.mayRequest(0));
    EXPECT_FALSE(fresh.mayRequest(499));
}

// apply takes the remaining time as the server end minus the wall time and counts it down from the
// steady time given. secondsLeft rounds up, so 11,999 ms reads 12, 500 ms reads 1, and 0 comes
// only at the exact end. At 3,999 ms the potion has 8,001 ms left (9 s) and food has 1 ms (1 s).
TEST(ConsumableCooldownsTest, ServerTimesBecomeSteadyClockCountdowns) {
    FakeClock steady(50'000);
    const std::int64_t wall = 1'700'000'000'000;
    ConsumableCooldowns cooldowns;
    UseConsumableResult potion;
    potion.potion_cooldown_until = wall + 12'000;
    potion.food_cooldown_until = wall + 4'000;
    cooldowns.apply(potion, steady.now(), wall);

    struct Check {
        std::int64_t after;
        std::int64_t potion;
        std::int64_t food;
    } checks[] = {{0, 12, 4}, {1, 12, 4}, {3'999, 9, 1}, {4'000, 8, 0}, {11'500, 1, 0}, {11'999, 1, 0}, {12'000, 0, 0}};
    for (const Check& check : checks) {
        EXPECT_EQ(cooldowns.secondsLeft(ConsumableKind::Potion, steady.now() + check.after), check.potion) << check.after;
        EXPECT_EQ(cooldowns.secondsLeft(ConsumableKind::Food, steady.now() + check.after), check.food) << check.after;
    }

    // A result without a food time leaves the running food cooldown; 20 minutes count as 10.
    cooldowns.apply(potion, steady.now(), wall);
    UseConsumableResult far;
    far.potion_cooldown_until = wall + 20 * 60'000;
    cooldowns.apply(far, steady.now() + 1'000, wall + 1'000);
    EXPECT_EQ(cooldowns.secondsLeft(ConsumableKind::Potion, steady.now() + 1'000), 600);
    EXPECT_EQ(cooldowns.secondsLeft(ConsumableKind::Food, steady.now() + 1'000), 3);

    // An end in the past, or 0 or below, clears the group; extreme values neither wrap nor hang.
    struct Clear {
        // The largest end is capped at the 600 s limit, and the smallest reads as past, so the
        // end-minus-wall step overflows in neither direction.
        std::int64_t end;
        std::int64_t seconds;
    } clears[] = {{wall - 5, 0}, {0, 0}, {-7, 0}, {std::numeric_limits<std::int64_t>::max(), 600},
                  {std::numeric_limits<std::int64_t>::min(), 0}};
    for (const Clear& c : clears) {
        UseConsumableResult result;
        result.potion_cooldown_until = c.end;
        cooldowns.apply(result, steady.now(), wall);
        EXPECT_EQ(cooldowns.secondsLeft(ConsumableKind::Potion, steady.now()), c.seconds) << c.end;
    }
    UseConsumableResult cleared;
    cleared.potion_cooldown_until = 0;
    cooldowns.apply(cleared, steady.now(), wall);
    // potionReadyAt is the public steady-clock deadline; 0 there means no potion cooldown.
    EXPECT_EQ(cooldowns.potionReadyAt, 0);
}

TEST(ConsumableCooldownsTest, KindAndReader) {
    ItemDef item;
    item.consumable_type = "potion";
    // Only the exact type "potion" gives Potion; any other type, or none, counts as Food.
    EXPECT_EQ(consumableKind(item), ConsumableKind::Potion);
    item.consumable_type = "drink";
    EXPECT_EQ(consumableKind(item), ConsumableKind::Food);
    item.consumable_type.clear();
    EXPECT_EQ(consumableKind(item), ConsumableKind::Food);

    const auto read = readUseConsumable(core::json::parse(
        R"({"success":true,"message":"You drink.","potion_cooldown_until":1700000012000,"food_cooldown_until":null})"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->success);
    EXPECT_EQ(read->message, "You drink.");
    EXPECT_EQ(read->potion_cooldown_until, 1700000012000);
    // A null food time reads as no value, the case in which apply keeps a running food cooldown.
    EXPECT_FALSE(read->food_cooldown_until.has_value());

    const auto notObject = readUseConsumable(core::json::parse("[1]"));
    ASSERT_FALSE(notObject);
    EXPECT_EQ(notObject.error(), "resultUseConsumable is not an object");
    EXPECT_FALSE(readUseConsumable(core::json::parse(R"({"potion_cooldown_until":"soon"})")));
    // A number far outside the 64-bit range fails the read rather than being clamped.
    EXPECT_FALSE(readUseConsumable(core::json::parse(R"({"food_cooldown_until":1e300})")));
}

// Builds an inventory entry with only an id and an optional slot set, enough for the move tests
// below.
InventoryItem item(const std::string& id, std::optional<std::int32_t> slot) {
    InventoryItem entry;
    entry.id = id;
    entry.slot_index = slot;
    return entry;
}

// While a move is pending, the dragged item shows in its target slot. Whatever sat there shows in
// the dragged item's old slot, or with no slot when the dragged item had none, as with "loose" and
// "c".
TEST(PendingInventoryMoveTest, ShownAtOnceUntilAnsweredOrExpired) {
    const std::vector<InventoryItem> bag = {item("a", 0), item("b", 5), item("c", 7), item("loose", std::nullopt)};
    std::optional<PendingInventoryMove> pending;
    EXPECT_TRUE(inventoryDisplaySlots(pending, bag).empty());

    // A onto B's slot: A shows in 5, B in A's old 0; a second drag meanwhile is ignored.
    ASSERT_TRUE(startInventoryMove(pending, "a", 5, 1000));
    // Only one move can be pending; a second start returns false and leaves the first as it was.
    EXPECT_FALSE(startInventoryMove(pending, "c", 9, 1200));
    using Slots = std::map<std::string, std::optional<std::int32_t>>;
    EXPECT_EQ(inventoryDisplaySlots(pending, bag), (Slots{{"a", 5}, {"b", 0}}));

    // An answer that moved something else keeps it; one that carried it out ends it.
    MoveInventoryItemResult other;
    other.success = true;
    other.moves = {{"a", 6}, {"c", 5}, {"a", std::nullopt}};
    confirmInventoryMove(pending, other);
    ASSERT_TRUE(pending);
    MoveInventoryItemResult done;
    done.success = true;
    done.moves = {{"b", 0}, {"a", 5}};
    confirmInventoryMove(pending, done);
    EXPECT_FALSE(pending);

    // A refusal ends it whatever its moves say.
    ASSERT_TRUE(startInventoryMove(pending, "a", 5, 2000));
    MoveInventoryItemResult refused;
    refused.moves = done.moves;
    confirmInventoryMove(pending, refused);
    EXPECT_FALSE(pending);
    confirmInventoryMove(pending, done);  // nothing pending: nothing happens

    // Unanswered: forgotten 3 s after it started.
    ASSERT_TRUE(startInventoryMove(pending, "loose", 7, 3000));
    EXPECT_EQ(inventoryDisplaySlots(pending, bag), (Slots{{"loose", 7}, {"c", std::nullopt}}));
    // Expiry counts from the start time: started at 3000, the move is kept at 5999 and dropped at
    // 6000.
    expireInventoryMove(pending, 5999);
    EXPECT_TRUE(pending);
    expireInventoryMove(pending, 6000);
    EXPECT_FALSE(pending);

    // A move of an item no longer in the bag overrides nothing.
    ASSERT_TRUE(startInventoryMove(pending, "gone", 0, 7000));
    // An id absent from the bag gives no overrides, not even for the item sitting in slot 0.
    EXPECT_TRUE(inventoryDisplaySlots(pending, bag).empty());
}

}  // namespace
}  // namespace talmire::game
