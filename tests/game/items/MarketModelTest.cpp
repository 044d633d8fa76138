/*
 * Tests MarketModel, the market panel's state, along with the JSON readers and payload writers
 * used with it. A model is opened at a board position for a character id with an inventory. It is
 * then fed listing pages and the character's own listings through request gates. These gates allow
 * one fetch at a time, drop superseded or unrequested results, and stop counting a fetch as
 * pending after 3000 ms. Setters clamp their input, derived sums and products saturate at the
 * int64 maximum, and changeCount counts only calls that change state, which stops once the panel
 * is closed.
 */
#include "game/items/MarketModel.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "game/FakePanelWorld.h"
#include "support/ErrorOf.h"
#include "support/FakeClock.h"

namespace talmire::game {
namespace {

// Used to probe saturation: the sums and products checked below are expected to stop at this value
// instead of wrapping.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The nested item shares the entry's item_id; max_uses and uses_remaining are absent unless given,
// and the sell-row test treats a tool with no uses count as one at full uses.
InventoryItem entry(std::string id, std::string itemId, std::int64_t quantity, std::string type = "material",
                    std::optional<std::int64_t> maxUses = {}, std::optional<std::int64_t> usesLeft = {}) {
    InventoryItem item;
    item.id = std::move(id);
    item.item_id = std::move(itemId);
    item.quantity = quantity;
    item.uses_remaining = usesLeft;
    item.item.id = item.item_id;
    item.item.type = std::move(type);
    item.item.max_uses = maxUses;
    return item;
}

// Gold entries use the kGoldItemId id and the currency type; goldHeld counts them and sellRows
// leaves them out.
InventoryItem gold(std::int64_t amount) { return entry("g", std::string(kGoldItemId), amount, "currency"); }

// The defaults give an active listing by some other seller with nothing sold yet.
MarketListing listing(std::string id, std::int64_t price, std::int64_t quantity, std::int64_t sold = 0,
                      std::string seller = "someone", std::string status = "active") {
    MarketListing result;
    result.id = std::move(id);
    result.price_per_unit = price;
    result.quantity = quantity;
    result.quantity_sold = sold;
    result.seller_character_id = std::move(seller);
    result.status = std::move(status);
    return result;
}

// Builds count listings, each priced 10 with quantity 5, with ids numbered up from prefix followed
// by 0; twenty of them make a full page, and twenty active own listings reach the listing limit.
std::vector<MarketListing> page(int count, const std::string& prefix = "l") {
    std::vector<MarketListing> listings;
    for (int i = 0; i < count; ++i) listings.push_back(listing(prefix + std::to_string(i), 10, 5));
    return listings;
}

// Opens at (100, 100) for character id me, so listings whose seller is me count as the character's
// own.
MarketModel openMarket(std::vector<InventoryItem> items) {
    MarketModel market;
    market.open("board", Vec2{100, 100}, "me", std::move(items));
    return market;
}

// Hands a page of listings through the gate, as the world scene does.
void loadListings(MarketModel& market, std::vector<MarketListing> listings, std::int64_t now = 1000) {
    // The ask, the mark and the apply follow in that order, so the result answers a pending fetch;
    // a result that arrives with no fetch pending is refused, as the gate tests show.
    ASSERT_TRUE(market.mayRequestListings(now));
    market.markListingsRequested(now);
    ASSERT_TRUE(market.applyListings(std::move(listings)));
}

// Runs the same three steps for the character's own listings at a fixed time of 1000, and also
// passes the uncollected earnings.
void loadMyListings(MarketModel& market, std::vector<MarketListing> listings, std::int64_t earnings = 0) {
    ASSERT_TRUE(market.mayRequestMyListings(1000));
    market.markMyListingsRequested(1000);
    ASSERT_TRUE(market.applyMyListings(std::move(listings), earnings));
}

TEST(MarketReaders, Listing) {
    // Numbers may arrive as strings, as price_per_unit does here; remaining() is the quantity less
    // the quantity sold, so 5 less 2 gives 3.
    const auto read = readMarketListing(json::parse(R"({"id": "l1", "seller_character_id": "c9", "seller_name": "Ann",
        "item_id": "herb", "item_name": "Herb", "item_image": "herb.png", "price_per_unit": "12", "quantity": 5,
        "quantity_sold": 2, "gold_earned": 24, "status": "active"})"));
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->seller_character_id, "c9");
    EXPECT_EQ(read->seller_name, "Ann");
    EXPECT_EQ(read->item_id, "herb");
    EXPECT_EQ(read->item_image, "herb.png");
    EXPECT_EQ(read->price_per_unit, 12);
    EXPECT_EQ(read->gold_earned, 24);
    EXPECT_EQ(read->remaining(), 3);
    EXPECT_EQ(read->status, "active");

    // seller_name stays absent only when the key is missing; a present value that is empty, not a
    // string or null reads as Unknown.
    struct Case {
        const char* json;
        std::optional<std::string> sellerName;
    } names[] = {
        {R"({"id": "l"})", std::nullopt},
        {R"({"id": "l", "seller_name": ""})", "Unknown"},
        {R"({"id": "l", "seller_name": 42})", "Unknown"},
        {R"({"id": "l", "seller_name": null})", "Unknown"},
        {R"({"id": "l", "seller_name": "Bo"})", "Bo"},
    };
    for (const Case& c : names) EXPECT_EQ(readMarketListing(json::parse(c.json))->seller_name, c.sellerName) << c.json;
}

TEST(MarketReaders, RemainingNeverNegativeNorWraps) {
    // More sold than listed gives 0 rather than a negative count.
    EXPECT_EQ(listing("a", 1, 3, 5).remaining(), 0);
    // A negative sold count would push past the int64 maximum, so the result stops at kMax.
    EXPECT_EQ(listing("a", 1, kMax, -5).remaining(), kMax);
    // A quantity at the int64 minimum gives 0 rather than wrapping around.
    EXPECT_EQ(listing("a", 1, std::numeric_limits<std::int64_t>::min(), 1).remaining(), 0);
}

TEST(MarketReaders, ResultsAndTheirErrors) {
    // A missing listings key reads as an empty list, as the check after this one shows.
    const auto listings = readMarketListings(json::parse(R"({"listings": [{"id": "a"}, {"id": "b", "quantity": 3}]})"));
    ASSERT_TRUE(listings.has_value()) << listings.error();
    ASSERT_EQ(listings->size(), 2u);
    EXPECT_EQ((*listings)[1].quantity, 3);
    EXPECT_TRUE(readMarketListings(json::parse("{}"))->empty());

    const auto mine = readMyMarketListings(json::parse(R"({"listings": [{"id": "a"}], "uncollected_earnings": "75"})"));
    ASSERT_TRUE(mine.has_value()) << mine.error();
    EXPECT_EQ(mine->listings.size(), 1u);
    EXPECT_EQ(mine->uncollected_earnings, 75);

    // The notification reader returns the earnings number itself, and 0 when the field is absent.
    EXPECT_EQ(readMarketEarningsNotification(json::parse(R"({"uncollected_earnings": 30})")), 30);
    EXPECT_EQ(readMarketEarningsNotification(json::parse("{}")), 0);

    // success accepts the string true, while a null item_value reads as absent rather than zero.
    const auto action = readMarketAction(json::parse(R"({"success": "true", "action": "buy", "amount": 40, "item_value": 7})"));
    ASSERT_TRUE(action.has_value()) << action.error();
    EXPECT_TRUE(action->success);
    EXPECT_EQ(action->action, "buy");
    EXPECT_EQ(action->amount, 40);
    EXPECT_EQ(action->item_value, 7);
    EXPECT_FALSE(readMarketAction(json::parse(R"({"item_value": null})"))->item_value.has_value());

    // Errors inside the list carry the entry index as a prefix, and a numeric field holding text
    // such as ten is rejected rather than read as zero.
    struct Case {
        int reader;  // 0 listings, 1 my listings, 2 earnings, 3 action
        const char* json;
        const char* error;
    } cases[] = {
        {0, "[]", "market listings is not an object"},
        {0, R"({"listings": {}})", "listings is not an array"},
        {0, R"({"listings": [{"id": "a"}, {"item_id": "x"}]})", "listings[1]: missing 'id'"},
        {0, R"({"listings": [{"id": "a", "price_per_unit": "ten"}]})",
         "listings[0]: field 'price_per_unit' has the wrong type"},
        {0, R"({"listings": [7]})", "listings[0]: listing is not an object"},
        {1, "\"text\"", "my market listings is not an object"},
        {1, R"({"listings": [], "uncollected_earnings": true})", "field 'uncollected_earnings' has the wrong type"},
        {2, "5", "market earnings notification is not an object"},
        {3, "null", "market action is not an object"},
        {3, R"({"amount": [1]})", "field 'amount' has the wrong type"},
    };
    for (const Case& c : cases) {
        const json payload = json::parse(c.json);
        std::string error;
        switch (c.reader) {
            case 0: error = testsupport::errorOf(readMarketListings(payload)); break;
            case 1: error = testsupport::errorOf(readMyMarketListings(payload)); break;
            case 2: error = testsupport::errorOf(readMarketEarningsNotification(payload)); break;
            default: error = testsupport::errorOf(readMarketAction(payload)); break;
        }
        EXPECT_EQ(error, c.error) << c.json;
    }
}

TEST(Market, GoldHeldSumsOnlyGoldAndHoldsAtTheRange) {
    // Only gold entries count, so 40 plus 2 gives 42 and the herb's 9 is ignored; two kMax amounts
    // stop at kMax.
    EXPECT_EQ(goldHeld({gold(40), entry("h", "herb", 9), gold(2)}), 42);
    EXPECT_EQ(goldHeld({}), 0);
    EXPECT_EQ(goldHeld({gold(kMax), gold(kMax)}), kMax);
}

TEST(Market, ListingFee) {
    // The expected fees match price times quantity divided by 20 and rounded up: 21 gives 1.05 and
    // so 2, and 2001 gives 100.05 and so 101. A product that would overflow is held at kMax first,
    // so kMax over 20 rounds up to 461168601842738791.
    struct Case {
        std::int64_t price, quantity, fee;
    } cases[] = {
        {1, 1, 1},
        {20, 1, 1},
        {21, 1, 2},
        {2001, 1, 101},
        {60, 1, 3},
        {0, 5, 0},
        {7, 0, 0},
        {999'999'999, 9'000'000'001, 449'999'999'600'000'000},
        {999'999'999, 9'223'372'037, 461'168'601'388'831'399},
        {999'999'999, kMax, 461'168'601'842'738'791},  // the product holds at the int64 maximum
    };
    for (const Case& c : cases) {
        // Each case holds a single herb entry with the case's quantity and sells all of it, so the
        // fee comes from the price times that quantity.
        MarketModel market = openMarket({entry("h", "herb", c.quantity)});
        market.selectSellItem("h");
        market.setSellPrice(c.price);
        market.sellAll();
        EXPECT_EQ(market.listingFee(), c.fee) << c.price << " x " << c.quantity;
    }
}

TEST(Market, PriceQuantityAndBuyTotal) {
    MarketModel market = openMarket({});
    struct Case {
        std::int64_t asked, price;
    } prices[] = {{1'000'000'000, 999'999'999}, {-5, 0}, {250, 250}, {std::numeric_limits<std::int64_t>::min(), 0}};
    for (const Case& c : prices) {
        market.setSellPrice(c.asked);
        EXPECT_EQ(market.sellPrice(), c.price) << c.asked;
    }

    // Listing a has 6 left (10 less 4 sold), empty has none left, and rich costs kMax per unit.
    loadListings(market, {listing("a", 30, 10, 4), listing("empty", 5, 3, 3), listing("rich", kMax, 10)});
    market.selectListing("a");
    EXPECT_EQ(market.buyQuantity(), 1);
    // Steps are clamped to the range 1 through the 6 that remain, and that holds even for a step
    // of kMax.
    market.stepBuyQuantity(10);
    EXPECT_EQ(market.buyQuantity(), 6);
    market.stepBuyQuantity(-100);
    EXPECT_EQ(market.buyQuantity(), 1);
    market.stepBuyQuantity(kMax);
    EXPECT_EQ(market.buyQuantity(), 6);
    market.buyAll();
    // Six units at 30 each give 180.
    EXPECT_EQ(market.buyTotal(), 180);
    EXPECT_TRUE(market.canBuySelected());

    market.selectListing("rich");
    market.buyAll();
    // kMax per unit times 10 stops at kMax.
    EXPECT_EQ(market.buyTotal(), kMax);

    // A sold-out listing can be selected but not bought.
    market.selectListing("empty");
    EXPECT_EQ(market.selectedListingId(), "empty");
    EXPECT_EQ(market.buyQuantity(), 0);
    const std::int32_t before = market.changeCount();
    // With nothing left the quantity stays 0, and the refused set is not counted as a change.
    market.setBuyQuantity(2);
    EXPECT_EQ(market.buyQuantity(), 0);
    EXPECT_EQ(market.changeCount(), before);
    EXPECT_FALSE(market.canBuySelected());
    EXPECT_EQ(market.buyTotal(), 0);
}

TEST(Market, SellRowsAndSellableQuantity) {
    // Tools with 10 uses: two at full uses (one without a count), one partly used.
    MarketModel market = openMarket({gold(50), entry("h1", "herb", 7), entry("h2", "herb", 4),
                                     entry("p1", "pick", 1, "tool", 10), entry("p2", "pick", 1, "tool", 10, 3),
                                     entry("p3", "pick", 1, "tool", 10, 10), entry("n", "nothing", -3)});
    std::vector<std::string> rows;
    for (const InventoryItem& row : market.sellRows()) rows.push_back(row.id);
    // Gold and the partly used pick p2 are left out, while the entry n with a negative quantity is
    // still a row.
    EXPECT_EQ(rows, (std::vector<std::string>{"h1", "h2", "p1", "p3", "n"}));
    EXPECT_EQ(market.goldHeld(), 50);

    market.selectSellItem("p2");  // not a row
    EXPECT_EQ(market.selectedSellItem(), nullptr);
    market.selectSellItem("p3");
    market.sellAll();
    // For the pick the quantity is 2, one for each pick at full uses (p1 and p3), and p2 is not
    // counted.
    EXPECT_EQ(market.sellQuantity(), 2);

    // The first entry of the item gives the quantity, whichever row is selected.
    market.selectSellItem("h2");
    market.sellAll();
    // h2 holds only 4, yet sellAll gives the 7 held by h1.
    EXPECT_EQ(market.sellQuantity(), 7);
    market.stepSellQuantity(-100);
    // Stepping down stops at 1.
    EXPECT_EQ(market.sellQuantity(), 1);

    market.selectSellItem("n");
    // A negative quantity leaves nothing to sell, so both values read 0.
    EXPECT_EQ(market.maxSellQuantity(), 0);
    EXPECT_EQ(market.sellQuantity(), 0);

    // A new inventory keeps the selection while its row exists, clamping the quantity to it.
    market.selectSellItem("h1");
    market.sellAll();
    // The 7 set by sellAll is clamped down to the new 3.
    market.setInventory({entry("h1", "herb", 3)});
    EXPECT_EQ(market.selectedSellItemId(), "h1");
    EXPECT_EQ(market.sellQuantity(), 3);
    // With no h1 row left, the selection clears and the quantity drops to 0.
    market.setInventory({entry("x", "ore", 3)});
    EXPECT_EQ(market.selectedSellItemId(), "");
    EXPECT_EQ(market.sellQuantity(), 0);
}

TEST(Market, SellProblems) {
    // With the herb selected and no sellAll, the fees below work out only for a sell quantity of
    // 1: a price of 20 gives a fee of 1, 2000 gives exactly the 100 gold held, and 2001 gives 101.
    auto ready = [] {
        MarketModel market = openMarket({gold(100), entry("h", "herb", 5)});
        market.selectSellItem("h");
        market.setSellPrice(20);
        return market;
    };
    // Each case changes a fresh ready model. Switching tabs away and back drops the selection, a
    // zero-quantity entry gives NoQuantity, and only listings with status active count toward the
    // limit of 20.
    struct Case {
        const char* name;
        void (*change)(MarketModel&);
        MarketSellProblem problem;
    } cases[] = {
        {"ready", [](MarketModel&) {}, MarketSellProblem::None},
        {"closed", [](MarketModel& m) { m.close(); }, MarketSellProblem::NoItem},
        {"no row", [](MarketModel& m) { m.setTab(MarketTab::Browse); m.setTab(MarketTab::Sell); }, MarketSellProblem::NoItem},
        {"no price", [](MarketModel& m) { m.setSellPrice(0); }, MarketSellProblem::NoPrice},
        {"fee above gold", [](MarketModel& m) { m.setSellPrice(2001); }, MarketSellProblem::FeeNotCovered},
        {"fee equal to gold", [](MarketModel& m) { m.setSellPrice(2000); }, MarketSellProblem::None},
        {"no quantity", [](MarketModel& m) { m.setInventory({gold(100), entry("h", "herb", 0)}); },
         MarketSellProblem::NoQuantity},
        {"19 active", [](MarketModel& m) { loadMyListings(m, page(19, "m")); }, MarketSellProblem::None},
        {"20 active", [](MarketModel& m) { loadMyListings(m, page(20, "m")); }, MarketSellProblem::ListingLimit},
        {"20 but one sold", [](MarketModel& m) {
             auto mine = page(20, "m");
             // With one listing no longer active, 19 count toward the limit.
             mine[0].status = "sold";
             loadMyListings(m, mine);
         }, MarketSellProblem::None},
    };
    for (const Case& c : cases) {
        MarketModel market = ready();
        c.change(market);
        EXPECT_EQ(market.sellProblem(), c.problem) << c.name;
    }
    // Each problem has its own user-facing text, and the limit text names the 20.
    EXPECT_EQ(sellProblemText(MarketSellProblem::FeeNotCovered), "Not enough gold for the fee.");
    EXPECT_EQ(sellProblemText(MarketSellProblem::ListingLimit), "Listing limit reached (20).");
}

TEST(Market, OwnListingsAndCancelling) {
    MarketModel market = openMarket({});
    // Before the own listings load, the active count is unknown rather than zero.
    EXPECT_EQ(market.activeListingCount(), std::nullopt);
    loadListings(market, {listing("mine", 5, 5, 0, "me"), listing("theirs", 5, 5)});
    market.selectListing("mine");
    // A seller of me matches the character id the panel was opened with, and the character's own
    // listing cannot be bought.
    EXPECT_TRUE(market.isMine(*market.selectedListing()));
    EXPECT_FALSE(market.canBuySelected());
    market.selectListing("theirs");
    EXPECT_TRUE(market.canBuySelected());

    loadMyListings(market, {listing("m1", 5, 5, 0, "me"), listing("m2", 5, 5, 5, "me", "sold")}, 25);
    // Only m1 is active, so the sold m2 is not counted.
    EXPECT_EQ(market.activeListingCount(), 1);
    EXPECT_EQ(market.uncollectedEarnings(), 25);
    market.selectMyListing("m2");
    // A sold listing cannot be cancelled.
    EXPECT_FALSE(market.canCancelSelected());
    market.selectMyListing("m1");
    EXPECT_TRUE(market.canCancelSelected());
    // A new list without the selected listing clears the selection.
    loadMyListings(market, {listing("m2", 5, 5, 5, "me", "sold")});
    EXPECT_EQ(market.selectedMyListingId(), "");

    MarketModel anonymous;
    // When the character id is empty, a listing whose seller is also empty is not counted as the
    // character's own.
    anonymous.open("board", {}, "", {});
    EXPECT_FALSE(anonymous.isMine(listing("x", 1, 1, 0, "")));
}

TEST(Market, TabsSearchAndPaging) {
    MarketModel market = openMarket({entry("h", "herb", 5)});
    EXPECT_EQ(market.page(), 1);
    market.nextPage();  // nothing loaded yet
    EXPECT_EQ(market.page(), 1);

    // A page of 19 is short, so nextPage has no further page to reach.
    loadListings(market, page(19));
    market.nextPage();
    EXPECT_EQ(market.page(), 1);
    // A full page of 20 lets nextPage move on to page 2.
    loadListings(market, page(20));
    market.nextPage();
    EXPECT_EQ(market.page(), 2);
    loadListings(market, {});  // the next page may well be empty
    market.nextPage();
    EXPECT_EQ(market.page(), 2);
    // previousPage stops at page 1.
    market.previousPage();
    market.previousPage();
    EXPECT_EQ(market.page(), 1);
    market.nextPage();
    // Setting a search sends paging back to page 1.
    market.setSearch("herb");
    EXPECT_EQ(market.search(), "herb");
    EXPECT_EQ(market.page(), 1);

    market.selectSellItem("h");
    market.setSellPrice(9);
    const std::int32_t before = market.changeCount();
    // Switching to the Sell tab clears the sell selection and the price, and counts as a single
    // change.
    market.setTab(MarketTab::Sell);
    market.setTab(MarketTab::Sell);  // the same tab changes nothing
    EXPECT_EQ(market.changeCount(), before + 1);
    EXPECT_EQ(market.selectedSellItemId(), "");
    EXPECT_EQ(market.sellPrice(), 0);
    EXPECT_EQ(marketTabLabel(MarketTab::MyListings), "My Listings");

    market.close();
    // Once the panel is closed, setters leave the count unchanged, and the inventory set after
    // closing is not kept.
    const std::int32_t closed = market.changeCount();
    market.setSearch("x");
    market.setTab(MarketTab::Browse);
    market.setSellPrice(5);
    market.setInventory({entry("h", "herb", 1)});
    EXPECT_EQ(market.changeCount(), closed);
    EXPECT_TRUE(market.ownItems().empty());
}

TEST(MarketGates, OneFetchAtATime) {
    testsupport::FakeClock clock(50'000);
    MarketModel market = openMarket({});

    // The first ask passes, and marking the fetch leaves it pending.
    ASSERT_TRUE(market.mayRequestListings(clock.now()));
    market.markListingsRequested(clock.now());
    EXPECT_TRUE(market.listingsPending(clock.now()));

    // A second ask within 3000 ms is refused and marks the first fetch superseded ...
    clock.advance(2999);
    EXPECT_FALSE(market.mayRequestListings(clock.now()));
    EXPECT_TRUE(market.listingsGate().superseded);
    // ... so its result is dropped and a new fetch follows at once.
    EXPECT_FALSE(market.applyListings(page(3)));
    EXPECT_FALSE(market.listingsLoaded());
    // refetchListings reports that a new fetch is needed, and the gate expires only once, so the
    // second call finds nothing left to clear.
    EXPECT_TRUE(market.refetchListings());
    EXPECT_TRUE(market.expireListingsGate(clock.now()));
    EXPECT_FALSE(market.expireListingsGate(clock.now()));

    // After expiry a fresh ask passes, and this result is applied because it answers the fetch
    // that is now pending.
    ASSERT_TRUE(market.mayRequestListings(clock.now()));
    market.markListingsRequested(clock.now());
    EXPECT_TRUE(market.applyListings(page(3)));
    EXPECT_EQ(market.listings().size(), 3u);

    // A copy of the result with no fetch pending is ignored and changes nothing.
    const std::int32_t before = market.changeCount();
    EXPECT_FALSE(market.applyListings(page(5)));
    EXPECT_EQ(market.changeCount(), before);
    EXPECT_EQ(market.listings().size(), 3u);
}

TEST(MarketGates, ALostResultBlocksFor3000MsOnly) {
    testsupport::FakeClock clock(10'000);
    MarketModel market = openMarket({});
    // The fetch is marked without asking first; the test then waits on a result that never
    // arrives.
    market.markListingsRequested(clock.now());

    clock.advance(1000);
    // The refused ask at 1000 ms marks the fetch as superseded.
    EXPECT_FALSE(market.mayRequestListings(clock.now()));
    EXPECT_FALSE(market.expireListingsGate(clock.now()));  // superseded, but not waited on long enough
    clock.advance(1999);
    EXPECT_TRUE(market.listingsPending(clock.now()));
    // At 2999 ms the fetch is still pending, so expiry does nothing.
    EXPECT_FALSE(market.expireListingsGate(clock.now()));
    clock.advance(1);
    // At exactly 3000 ms the fetch no longer counts as pending.
    EXPECT_FALSE(market.listingsPending(clock.now()));
    // The superseded fetch is given up and fetched again.
    EXPECT_TRUE(market.expireListingsGate(clock.now()));
    EXPECT_FALSE(market.listingsGate().pending);

    // Without a second ask nothing is refetched, yet the gate opens after 3000 ms.
    market.markListingsRequested(clock.now());
    clock.advance(3000);
    // With no refused ask in between, the fetch is not superseded, so expiry returns false, yet a
    // new ask still passes at 3000 ms.
    EXPECT_FALSE(market.expireListingsGate(clock.now()));
    EXPECT_TRUE(market.mayRequestListings(clock.now()));
    EXPECT_FALSE(market.listingsGate().superseded);
}

TEST(MarketGates, GatesOutliveClosing) {
    testsupport::FakeClock clock;
    MarketModel market = openMarket({});
    market.markListingsRequested(clock.now());
    market.markMyListingsRequested(clock.now());
    market.close();
    market.markListingsRequested(clock.now() + 5);  // closed: nothing
    // sentAt keeps the time of the fetch marked while the panel was open.
    EXPECT_EQ(market.listingsGate().sentAt, clock.now());

    // A late result for the old fetch reaches the new opening when it was not superseded.
    market.open("board", {}, "me", {});
    EXPECT_TRUE(market.listingsGate().pending);
    EXPECT_TRUE(market.applyListings(page(2)));
    EXPECT_EQ(market.listings().size(), 2u);

    // A result that comes while closed clears its gate and is dropped.
    market.close();
    EXPECT_FALSE(market.applyMyListings(page(2), 10));
    EXPECT_FALSE(market.myListingsGate().pending);
    EXPECT_EQ(market.uncollectedEarnings(), 0);

    market.open("board", {}, "me", {});
    market.markMyListingsRequested(clock.now());
    // A pending own-listings fetch makes a second ask fail.
    EXPECT_FALSE(market.mayRequestMyListings(clock.now()));
    // resetRequestGates clears both flags, so the next ask passes at once.
    market.resetRequestGates();
    EXPECT_FALSE(market.myListingsGate().pending);
    EXPECT_FALSE(market.myListingsGate().superseded);
    EXPECT_TRUE(market.mayRequestMyListings(clock.now()));
}

TEST(Market, ShouldClose) {
    testing::FakePanelWorld world;
    // The board stands at (100, 100). The panel should close when the character is more than 100
    // units away, when the board object is gone, when the character's position is unknown, or when
    // the panel was opened with an empty object id.
    world.own = Vec2{100, 200};
    world.objects = {"board"};
    MarketModel market;
    EXPECT_FALSE(market.shouldClose(world));  // closed
    market.open("board", Vec2{100, 100}, "me", {});
    EXPECT_FALSE(market.shouldClose(world));  // exactly 100 units away
    // Being 0.01 beyond 100 units is enough to close the panel.
    world.own = Vec2{100, 200.01};
    EXPECT_TRUE(market.shouldClose(world));
    // This spot is 50 units away: 30 and 40 along the two axes.
    world.own = Vec2{130, 140};
    EXPECT_FALSE(market.shouldClose(world));
    world.objects.clear();
    EXPECT_TRUE(market.shouldClose(world));
    world.objects = {"board"};
    world.own.reset();
    EXPECT_TRUE(market.shouldClose(world));
    world.own = Vec2{100, 100};
    market.open("", Vec2{100, 100}, "me", {});
    EXPECT_TRUE(market.shouldClose(world));
}

TEST(Market, PayloadBytes) {
    // Keys come out in alphabetical order, as buy_quantity before listing_id shows.
    EXPECT_EQ(buyMarketItemPayload("l-1", 3), R"({"buy_quantity":3,"listing_id":"l-1"})");
    EXPECT_EQ(cancelMarketListingPayload("l-1"), R"({"listing_id":"l-1"})");
    EXPECT_EQ(listMarketItemPayload("herb", 5, 999999999), R"({"item_id":"herb","price_per_unit":999999999,"quantity":5})");
    // per_page is 20 in both listing requests, and quotes in the search are escaped.
    EXPECT_EQ(getMarketListingsPayload("Iron \"ore\"", 2), R"({"page":2,"per_page":20,"search":"Iron \"ore\""})");
    // An invalid UTF-8 byte in the search comes out as the three bytes of the Unicode replacement
    // character.
    EXPECT_EQ(getMarketListingsPayload("bad \xff", 1), "{\"page\":1,\"per_page\":20,\"search\":\"bad \xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace talmire::game
