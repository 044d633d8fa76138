/*
 * Exercises the merchant trade model through its public calls: the free sell-price function, buy
 * limits set by stock, price and gold, quantity stepping and totals near the int64 edge, sell-tab
 * filters, row ordering, mode and selection rules as lists are replaced, closing by distance, and
 * the trade request body. Each test builds InventoryItem values with ownedItem and goldItem, opens
 * a MerchantModel for a character id with the merchant's stock and the player's own items, then
 * selects rows and reads back quantities, rows and changeCount. The model must be opened before
 * setLists keeps anything.
 */
#include "game/items/MerchantModel.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "game/FakePanelWorld.h"
#include "game/items/MarketModel.h"

namespace talmire::game {
namespace {

// Largest int64, used to push prices, quantities and gold to where a product or sum would overflow
// if computed naively.
constexpr std::int64_t kMaxValue = std::numeric_limits<std::int64_t>::max();

// Definition fields a case may vary; the defaults give a stackable material with no value, and an
// empty name makes ownedItem use the entry id as the name.
struct Def {
    std::string type = "material";
    std::optional<std::int64_t> value;
    std::string name = "";
    bool stackable = true;
    std::optional<std::int64_t> maxUses = {};
};

// The definition id is the entry id prefixed with "def-", so the two ids differ; selectRow,
// findRow and the row ids all use the entry id.
InventoryItem ownedItem(std::string id, std::int64_t quantity, Def def, std::optional<std::int64_t> usesLeft = {}) {
    InventoryItem item;
    item.id = id;
    item.item_id = "def-" + id;
    item.quantity = quantity;
    item.uses_remaining = usesLeft;
    item.item.id = item.item_id;
    item.item.type = def.type;
    item.item.value = def.value;
    item.item.name = def.name.empty() ? id : def.name;
    item.item.is_stackable = def.stackable;
    item.item.max_uses = def.maxUses;
    return item;
}

// Gold entries carry the model's gold item id; with 50 and kMaxValue gold held, goldHeld is
// expected to be kMaxValue rather than a wrapped sum.
InventoryItem goldItem(std::int64_t amount) {
    InventoryItem item = ownedItem("gold", amount, {.type = "currency", .value = 1, .name = "Gold"});
    item.item_id = std::string(kGoldItemId);
    return item;
}

// One string checks both which rows exist and their order; no rows gives an empty string.
std::string rowIds(const MerchantModel& merchant) {
    std::string text;
    for (const MerchantRow& row : merchant.rows()) text += (text.empty() ? "" : " ") + row.item.id;
    return text;
}

// Mount deeds sell at half, rounded toward zero (301 gives 150, -301 gives -150). Tools sell at
// value × usesLeft / maxUses: 100 × 3 / 10 = 30, 100 × 2 / 3 = 66. Uses above the maximum, no use
// count, or a maximum of zero or less give the full value; negative uses give 0; no value gives no
// price. The last two cases need the product computed wider than 64 bits: kMaxValue × 2 / 3 =
// 6148914691236517204.
TEST(Merchant, SellPrices) {
    struct Case {
        Def def;
        std::optional<std::int64_t> usesLeft;
        std::optional<std::int64_t> price;
    } cases[] = {
        {{.value = 40}, {}, 40},
        {{.value = {}}, {}, std::nullopt},
        {{.type = "mount_deed", .value = 301}, {}, 150},
        {{.type = "mount_deed", .value = -301}, {}, -150},
        {{.type = "tool", .value = 100, .maxUses = 10}, 3, 30},
        {{.type = "tool", .value = 100, .maxUses = 10}, 12, 100},
        {{.type = "tool", .value = 100, .maxUses = 10}, {}, 100},
        {{.type = "tool", .value = 100, .maxUses = 10}, -4, 0},
        {{.type = "tool", .value = 100, .maxUses = 3}, 2, 66},  // rounds toward zero
        {{.type = "tool", .value = 100, .maxUses = 0}, 3, 100},  // no maximum: never divides
        {{.type = "tool", .value = 100, .maxUses = -2}, 3, 100},
        {{.type = "tool", .value = kMaxValue, .maxUses = kMaxValue}, kMaxValue - 1, kMaxValue - 1},  // the product needs more than 64 bits
        {{.type = "tool", .value = kMaxValue, .maxUses = 3}, 2, 6148914691236517204},
    };
    for (const Case& c : cases) {
        // A missing value or use count prints as -1 in the failure message.
        EXPECT_EQ(merchantSellPrice(ownedItem("x", 1, c.def, c.usesLeft)), c.price)
            << c.def.type << " " << c.def.value.value_or(-1) << " uses " << c.usesLeft.value_or(-1);
    }
}

// The most that can be bought is the smaller of the stock and gold / price: 50 gold at 7 buys 7
// (49 gold), while a stock of 3 bounds it first. A price of 0 leaves only the stock. No price, no
// gold or negative stock give 0, and a non-stackable item allows at most one.
TEST(Merchant, BuyQuantityLimits) {
    struct Case {
        const char* name;
        Def def;
        std::int64_t stock;
        std::int64_t gold;
        std::int64_t most;
    } cases[] = {
        {"gold bounds it", {.value = 7}, 10, 50, 7},
        {"stock bounds it", {.value = 7}, 3, 50, 3},
        {"free", {.value = 0}, 10, 50, 10},
        {"no price", {.value = {}}, 10, 50, 0},
        {"no gold", {.value = 7}, 10, 0, 0},
        {"not stackable", {.value = 1, .stackable = false}, 10, 50, 1},
        {"not stackable, too dear", {.value = 100, .stackable = false}, 10, 50, 0},
        {"negative stock", {.value = 1}, -5, 50, 0},
    };
    for (const Case& c : cases) {
        MerchantModel merchant;
        merchant.open("npc", {ownedItem("s", c.stock, c.def)}, {goldItem(c.gold)});
        merchant.selectRow("s");
        EXPECT_EQ(merchant.maxQuantity(), c.most) << c.name;
        // The chosen quantity starts at 1 exactly when at least one can be bought, and trading is
        // allowed exactly then.
        EXPECT_EQ(merchant.quantity(), c.most > 0 ? 1 : 0) << c.name;
        EXPECT_EQ(merchant.canTradeSelected(), c.most > 0) << c.name;
    }
}

TEST(Merchant, QuantityAndTotal) {
    MerchantModel merchant;
    merchant.open("npc", {ownedItem("s", 100, {.value = 7}), ownedItem("dear", kMaxValue, {.value = kMaxValue})}, {goldItem(50), goldItem(kMaxValue)});
    EXPECT_EQ(merchant.goldHeld(), kMaxValue);
    merchant.selectRow("s");
    // stepQuantity clamps to 1..maxQuantity: from 1, +5 gives 6, -50 gives 1, and +kMaxValue stops
    // at the 100 in stock, for a total of 100 × 7 = 700.
    merchant.stepQuantity(5);
    EXPECT_EQ(merchant.quantity(), 6);
    merchant.stepQuantity(-50);
    EXPECT_EQ(merchant.quantity(), 1);
    merchant.stepQuantity(kMaxValue);
    EXPECT_EQ(merchant.quantity(), 100);
    EXPECT_EQ(merchant.totalPrice(), 700);
    merchant.selectRow("dear");
    // At kMaxValue each with kMaxValue gold, quantityAll can afford only one.
    merchant.quantityAll();
    EXPECT_EQ(merchant.quantity(), 1);
    // At price 2, kMaxValue gold buys kMaxValue / 2, and the total 2 × (kMaxValue / 2) = kMaxValue
    // - 1 must not overflow.
    merchant.setLists({ownedItem("s", 100, {.value = 7}), ownedItem("dear", kMaxValue, {.value = 2})}, {goldItem(kMaxValue)});
    merchant.quantityAll();
    EXPECT_EQ(merchant.quantity(), kMaxValue / 2);
    EXPECT_EQ(merchant.totalPrice(), kMaxValue - 1);

    // A row with no price is unavailable: stepping and quantityAll change nothing, so changeCount
    // stays put and the total is 0.
    MerchantModel unavailable;
    unavailable.open("npc", {ownedItem("x", 5, {.value = {}})}, {goldItem(50)});
    unavailable.selectRow("x");
    const std::int32_t before = unavailable.changeCount();
    unavailable.stepQuantity(1);
    unavailable.quantityAll();
    EXPECT_EQ(unavailable.changeCount(), before);
    EXPECT_EQ(unavailable.totalPrice(), 0);
    EXPECT_TRUE(unavailable.selectedRow()->unavailable);
}

// In the sell tab, filter 0 lists every owned item except the gold. Filter 1 keeps equipment, 2
// consumables, and 3 the remaining types apart from the cooking station. Filters 5 and -1 list
// nothing. The gold held stays 10 whatever the filter.
TEST(Merchant, SellFiltersAndCurrency) {
    const std::vector<InventoryItem> own = {
        goldItem(10),
        ownedItem("sword", 1, {.type = "equipment", .value = 5}),
        ownedItem("stew", 1, {.type = "consumable", .value = 5}),
        ownedItem("seed", 1, {.type = "seed", .value = 5}),
        ownedItem("plot", 1, {.type = "garden_plot", .value = 5}),
        ownedItem("still", 1, {.type = "alchemy_station", .value = 5}),
        ownedItem("furnace", 1, {.type = "furnace", .value = 5}),
        ownedItem("anvil", 1, {.type = "anvil", .value = 5}),
        ownedItem("book", 1, {.type = "knowledge", .value = 5}),
        ownedItem("wheat", 1, {.type = "crop", .value = 5}),
        ownedItem("berry", 1, {.type = "forageable", .value = 5}),
        ownedItem("fire", 1, {.type = "cooking_station", .value = 5}),
    };
    struct Case {
        std::int32_t filter;
        const char* rows;
    } cases[] = {
        {0, "sword stew book anvil berry fire furnace plot seed still wheat"},
        {1, "sword"},
        {2, "stew"},
        {3, "book anvil berry furnace plot seed still wheat"},
        {5, ""},
        {-1, ""},
    };
    // Each filter gets a fresh model, so no selection or earlier filter carries over.
    for (const Case& c : cases) {
        MerchantModel merchant;
        merchant.open("npc", {}, own);
        merchant.setMode(MerchantTab::Sell);
        merchant.setFilter(c.filter);
        EXPECT_EQ(rowIds(merchant), c.rows) << c.filter;
        EXPECT_EQ(merchant.goldHeld(), 10);
    }
    EXPECT_EQ(merchantFilterLabel(3), "Materials");
    EXPECT_EQ(merchantFilterLabel(4), "");
}

// Rows sort by category rank, then by value ascending (a missing value last), then by name.
// Equipment comes first, then consumable, knowledge, currency (rank 3), and last the unranked junk
// type. An unpriced junk row comes after one valued -3, and a stock currency item still shows with
// its value as price.
TEST(Merchant, RowsSortStably) {
    MerchantModel merchant;
    merchant.open("npc",
                  {ownedItem("coin", 1, {.type = "currency", .value = 1}), ownedItem("scroll", 1, {.type = "knowledge", .value = 90}),
                   ownedItem("b2", 1, {.type = "equipment", .value = 10, .name = "Blade"}),
                   ownedItem("junk", 1, {.type = "junk", .value = {}}),
                   ownedItem("axe", 1, {.type = "equipment", .value = 10, .name = "Axe"}),
                   ownedItem("b1", 1, {.type = "equipment", .value = 10, .name = "Blade"}),
                   ownedItem("cheap", 1, {.type = "equipment", .value = 2, .name = "Zither"}),
                   ownedItem("neg", 1, {.type = "junk", .value = -3}), ownedItem("potion", 1, {.type = "consumable", .value = 1})},
                  {});
    // Equal rank, value and name keep the order they came in.
    EXPECT_EQ(rowIds(merchant), "cheap axe b2 b1 potion scroll coin neg junk");
    EXPECT_TRUE(merchant.findRow("junk")->unavailable);
    EXPECT_EQ(merchant.findRow("coin")->price, 1);
    EXPECT_EQ(merchantCategoryRank("currency"), 3);
    // Rank lookup is case-sensitive: a capitalised type counts as unranked.
    EXPECT_EQ(merchantCategoryRank("Equipment"), 99);
}

TEST(Merchant, ModesSelectionAndLifecycle) {
    MerchantModel merchant;
    const std::vector<InventoryItem> stock = {ownedItem("s1", 5, {.value = 3}), ownedItem("s2", 5, {.value = 4})};
    const std::vector<InventoryItem> own = {goldItem(100), ownedItem("o1", 4, {.type = "consumable", .value = 2}),
                                            ownedItem("o2", 4, {.type = "equipment", .value = 2})};
    merchant.setLists(stock, own);  // closed: dropped
    EXPECT_TRUE(merchant.stock().empty());

    merchant.open("npc", stock, own);
    EXPECT_EQ(rowIds(merchant), "s1 s2");
    merchant.selectRow("s2");
    merchant.stepQuantity(3);
    EXPECT_EQ(merchant.quantity(), 4);

    // The stock shrinks under the selection: the quantity follows it.
    merchant.setLists({ownedItem("s1", 5, {.value = 3}), ownedItem("s2", 2, {.value = 4})}, own);
    // The selection stays, and the quantity of 4 is clamped to the new stock of 2.
    EXPECT_EQ(merchant.quantity(), 2);
    // When the selected row disappears, the selection clears and the quantity returns to 1.
    merchant.setLists({ownedItem("s1", 5, {.value = 3})}, own);
    EXPECT_EQ(merchant.selectedRowId(), "");
    EXPECT_EQ(merchant.quantity(), 1);

    merchant.selectRow("s1");
    // Switching tabs drops the selection; the sell rows put equipment (o2) before the consumable
    // (o1).
    merchant.setMode(MerchantTab::Sell);
    EXPECT_EQ(merchant.selectedRowId(), "");
    EXPECT_EQ(merchant.quantity(), 1);
    EXPECT_EQ(rowIds(merchant), "o2 o1");

    merchant.selectRow("o1");
    merchant.stepQuantity(1);
    merchant.setFilter(2);  // the selection is still shown
    EXPECT_EQ(merchant.selectedRowId(), "o1");
    EXPECT_EQ(merchant.quantity(), 2);
    // Filter 1 hides the consumable o1, so the selection clears.
    merchant.setFilter(1);
    EXPECT_EQ(merchant.selectedRowId(), "");

    // Setting the current filter or mode again, or selecting an id with no row, does not count as
    // a change.
    const std::int32_t before = merchant.changeCount();
    merchant.setFilter(1);
    merchant.setMode(MerchantTab::Sell);
    merchant.selectRow("missing");
    EXPECT_EQ(merchant.changeCount(), before);

    // close counts as exactly one change and empties rows and gold. The mode is kept, but setMode
    // is ignored while closed, and open resets the tab to Buy and the filter to 0.
    merchant.close();
    EXPECT_FALSE(merchant.isOpen());
    EXPECT_EQ(merchant.changeCount(), before + 1);
    EXPECT_TRUE(merchant.rows().empty());
    EXPECT_EQ(merchant.goldHeld(), 0);
    EXPECT_EQ(merchant.mode(), MerchantTab::Sell);  // kept until the next opening
    merchant.setMode(MerchantTab::Buy);
    EXPECT_EQ(merchant.mode(), MerchantTab::Sell);
    merchant.open("npc", stock, own);
    EXPECT_EQ(merchant.mode(), MerchantTab::Buy);
    EXPECT_EQ(merchant.filter(), 0);
}

// A closed model never asks to close. An open one closes when either position is unknown or the
// merchant is more than 200 units away: (120, 160) is exactly 200 from the origin and stays open,
// while 160.01 pushes it past.
TEST(Merchant, ShouldClose) {
    testing::FakePanelWorld world;
    MerchantModel merchant;
    EXPECT_FALSE(merchant.shouldClose(world));
    merchant.open("npc", {}, {});
    EXPECT_TRUE(merchant.shouldClose(world));  // nobody there
    world.own = Vec2{0, 0};
    EXPECT_TRUE(merchant.shouldClose(world));
    world.characters["npc"] = Vec2{120, 160};  // exactly 200 units
    EXPECT_FALSE(merchant.shouldClose(world));
    world.characters["npc"] = Vec2{120, 160.01};
    EXPECT_TRUE(merchant.shouldClose(world));
    world.own.reset();
    EXPECT_TRUE(merchant.shouldClose(world));
}

// The body is JSON with keys in alphabetical order. target_id is the merchant's id and
// inventory_item_id is the entry being traded.
TEST(Merchant, TradePayloadBytes) {
    EXPECT_EQ(merchantTradePayload("me", "npc-1", "entry-7", 3),
              R"({"character_id":"me","inventory_item_id":"entry-7","quantity":3,"target_id":"npc-1"})");
}

}  // namespace
}  // namespace talmire::game
