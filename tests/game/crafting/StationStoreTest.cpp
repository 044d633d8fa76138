/*
 * Exercises StationStore, which keeps crafting stations keyed by id alongside a timer per station,
 * plus the free helpers that turn a station, a timer and a time into a shown state name, a
 * footprint, request names and JSON payloads. Stations change through add, remove, update,
 * setPlotGrowthStage, replaceAll and replaceKind, and these move changeCount, while the timer
 * calls and setCookingFireState leave it alone. A cooking fire that carries a state text follows
 * setCookingFireState and snapshots rather than craft times. Each test builds its own store, so no
 * state passes between tests.
 */
#include "game/crafting/StationStore.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/FakeClock.h"

namespace talmire::game {
namespace {

// The largest int64 is the busy-until-told end a cooking fire's timer gets, and the value end
// times saturate to.
constexpr std::int64_t kEndOfTime = std::numeric_limits<std::int64_t>::max();

// Builds a station of the given kind and id; the zone defaults to z1, the zone most tests pass as
// current, and an empty state means a fire with no state text.
Station zoneStation(StationKind kind, std::string id, std::string zone = "z1", std::string state = "") {
    Station result;
    result.kind = kind;
    result.id = std::move(id);
    result.zone_id = std::move(zone);
    result.state = std::move(state);
    return result;
}

// Joins station ids in the store's iteration order; the expected strings list ids sorted, as in
// "cold dup fire p", so the tests rely on stations() iterating in id order.
std::string ids(const StationStore& store) {
    std::string text;
    for (const auto& [id, s] : store.stations()) text += (text.empty() ? "" : " ") + id;
    return text;
}

// Same as ids, over the timers, which the expectations also list in id order.
std::string timerIds(const StationStore& store) {
    std::string text;
    for (const auto& [id, t] : store.timers()) text += (text.empty() ? "" : " ") + id;
    return text;
}

// Dereferences findStation without a check, so callers pass only ids the store holds; the timer
// may be null and the name function must accept that.
std::string shown(const StationStore& store, const std::string& id, std::int64_t now) {
    return stationStateName(*store.findStation(id), store.findTimer(id), now);
}

TEST(StationStore, AddAndRemove) {
    StationStore store;
    // With z1 as the current zone, a z1 station is taken.
    EXPECT_TRUE(store.add(zoneStation(StationKind::Smithing, "a"), "z1"));
    // A z2 station is refused while the current zone is z1.
    EXPECT_FALSE(store.add(zoneStation(StationKind::Smithing, "b", "z2"), "z1"));
    EXPECT_TRUE(store.add(zoneStation(StationKind::Smithing, "b", "z2"), ""));  // no zone known: any zone

    Station replacement = zoneStation(StationKind::Smelting, "a");
    replacement.x = 50;
    // A second add of id a is refused and leaves the first station as it was: kind Smithing, x 0.
    EXPECT_FALSE(store.add(replacement, "z1"));
    EXPECT_EQ(store.findStation("a")->kind, StationKind::Smithing);
    EXPECT_EQ(store.findStation("a")->x, 0);
    // Two successful adds make 2; the refused adds count nothing.
    EXPECT_EQ(store.changeCount(), 2);

    ASSERT_TRUE(store.startTimer("a", 5000, "me"));
    EXPECT_EQ(store.changeCount(), 2);  // timers leave it alone
    // Removing a station also drops its timer; the second remove finds nothing and returns false,
    // so only the first counts, taking the total to 3.
    EXPECT_TRUE(store.remove("a"));
    EXPECT_EQ(store.findTimer("a"), nullptr);
    EXPECT_FALSE(store.remove("a"));
    EXPECT_EQ(store.changeCount(), 3);
    EXPECT_EQ(ids(store), "b");
}

TEST(StationStore, ReplaceAllKeepsTheFirstOfAnId) {
    StationStore store;
    store.add(zoneStation(StationKind::Smithing, "old"), "");
    store.startTimer("old", 9000, "me");
    Station first = zoneStation(StationKind::Smelting, "dup", "z9");
    first.x = 1;
    Station second = zoneStation(StationKind::Smelting, "dup", "z9");
    second.x = 2;
    // replaceAll drops the old station and its timer, keeps the first of the two stations with id
    // dup (x 1), and gives a timer only to the fire whose state text is cooking; the complete fire
    // and the stateless stations get none.
    store.replaceAll({zoneStation(StationKind::FarmPlot, "p", "z9"), first, second,
                      zoneStation(StationKind::Cooking, "fire", "z9", "cooking"),
                      zoneStation(StationKind::Cooking, "cold", "z9", "complete")});
    EXPECT_EQ(ids(store), "cold dup fire p");
    EXPECT_EQ(store.findStation("dup")->x, 1);
    // Only the cooking fire gets a timer: busy until told otherwise.
    EXPECT_EQ(timerIds(store), "fire");
    EXPECT_EQ(store.findTimer("fire")->busyUntil, kEndOfTime);
    // The add and the whole replaceAll count once each.
    EXPECT_EQ(store.changeCount(), 2);
}

TEST(StationStore, ReplaceKindTouchesOnlyThatKind) {
    StationStore store;
    store.replaceAll({zoneStation(StationKind::Smithing, "a1"), zoneStation(StationKind::Smithing, "a2"),
                      zoneStation(StationKind::Smelting, "f1"), zoneStation(StationKind::FarmPlot, "p1"),
                      zoneStation(StationKind::Cooking, "c1", "z1", "complete")});
    store.startTimer("a1", 9000, "me");
    store.startTimer("a2", 9000, "me");
    store.startTimer("f1", 9000, "me");
    // Sets c1 to cooking so it holds a timer, like the craft timers on a1, a2 and f1.
    store.setCookingFireState("c1", "cooking", 0);

    // replaceKind swaps only Smithing stations: a1 goes with its timer, a2 stays with its timer,
    // far is skipped for being in z2, and f1 stays a furnace because another kind holds that id.
    store.replaceKind(StationKind::Smithing,
                      {zoneStation(StationKind::Smithing, "a2"), zoneStation(StationKind::Smithing, "far", "z2"),
                       zoneStation(StationKind::Smithing, "f1")},  // an id a furnace holds
                      "z1");
    EXPECT_EQ(ids(store), "a2 c1 f1 p1");
    EXPECT_EQ(store.findStation("f1")->kind, StationKind::Smelting);
    EXPECT_EQ(timerIds(store), "a2 c1 f1");

    // A snapshot of fires resynchronises their timers with their state texts.
    store.replaceKind(StationKind::Cooking, {zoneStation(StationKind::Cooking, "c1", "z1", "inactive")}, "z1");
    EXPECT_EQ(timerIds(store), "a2 f1");
    store.replaceKind(StationKind::Cooking, {zoneStation(StationKind::Cooking, "c1", "z1", "cooking")}, "z1");
    EXPECT_EQ(store.findTimer("c1")->busyUntil, kEndOfTime);
    // An empty list with no zone removes every farm plot.
    store.replaceKind(StationKind::FarmPlot, {}, "");
    EXPECT_EQ(ids(store), "a2 c1 f1");
    // One replaceAll and four replaceKind calls make 5; the timer starts and setCookingFireState
    // add nothing.
    EXPECT_EQ(store.changeCount(), 5);
}

TEST(StationStore, UpdateAndGrowth) {
    StationStore store;
    store.replaceAll({zoneStation(StationKind::Alchemy, "still"), zoneStation(StationKind::FarmPlot, "plot")});
    store.startTimer("still", 9000, "me");
    // update takes the stored station's place whole, zone included, since elsewhere is kept, while
    // the timer stays at 9000.
    Station brewed = zoneStation(StationKind::Alchemy, "still", "elsewhere");
    brewed.brew_stage = 2;
    brewed.recipe_name = "Tonic";
    brewed.interact_point = Vec2{3, 4};
    EXPECT_TRUE(store.update(brewed));
    EXPECT_EQ(store.findStation("still")->zone_id, "elsewhere");
    EXPECT_EQ(store.findStation("still")->recipe_name, "Tonic");
    EXPECT_EQ(store.findStation("still")->interact_point, (Vec2{3, 4}));
    EXPECT_EQ(store.findTimer("still")->busyUntil, 9000);
    // update refuses a kind that differs from the stored one, and an id the store lacks.
    EXPECT_FALSE(store.update(zoneStation(StationKind::FarmPlot, "still")));
    EXPECT_FALSE(store.update(zoneStation(StationKind::Alchemy, "missing")));

    // Growth stages are set on farm plots only; the alchemy still and a missing id are refused.
    EXPECT_TRUE(store.setPlotGrowthStage("plot", 7));
    EXPECT_EQ(store.findStation("plot")->growth_stage, 7);
    EXPECT_FALSE(store.setPlotGrowthStage("still", 1));
    EXPECT_FALSE(store.setPlotGrowthStage("missing", 1));
    // replaceAll, update and setPlotGrowthStage count once each; the refused calls count nothing.
    EXPECT_EQ(store.changeCount(), 3);
}

TEST(StationStore, CraftTimers) {
    // The fake clock starts at 10,000 ms.
    testsupport::FakeClock clock(10'000);
    StationStore store;
    store.replaceAll({zoneStation(StationKind::Smithing, "anvil"), zoneStation(StationKind::Cooking, "fire")});
    EXPECT_FALSE(store.startTimer("missing", 1, "me"));

    // 10,000 plus a 2,000 ms craft gives 12,100, so craftBusyUntil ends 100 ms past the plain sum.
    ASSERT_TRUE(store.startTimer("anvil", craftBusyUntil(clock.now(), 2000), "me"));
    EXPECT_EQ(store.findTimer("anvil")->busyUntil, 12'100);
    EXPECT_EQ(store.findTimer("anvil")->starts, 1);
    EXPECT_EQ(store.findTimer("anvil")->actorId, "me");
    clock.set(12'099);
    EXPECT_EQ(shown(store, "anvil", clock.now()), "forging");
    clock.set(12'100);  // busy is strictly before the end
    EXPECT_EQ(shown(store, "anvil", clock.now()), "inactive");
    // The anvil's end of 12,100 has been reached, so expireTimers removes its timer.
    store.expireTimers(clock.now());
    EXPECT_EQ(store.findTimer("anvil"), nullptr);

    // Finishing at 0 shows the anvil idle at once.
    store.startTimer("anvil", kEndOfTime, "you");
    EXPECT_EQ(store.findTimer("anvil")->starts, 1);  // a new timer counts from 0 again
    // A complete-until of 0 ends the anvil's busy time at once; a second finish on it returns
    // false.
    EXPECT_TRUE(store.finishTimer("anvil", 0));
    EXPECT_EQ(shown(store, "anvil", clock.now()), "inactive");
    EXPECT_FALSE(store.finishTimer("anvil", 0));

    // A fire without a state text shows "complete" for 1500 ms after a finish.
    store.startTimer("fire", craftBusyUntil(clock.now(), 500), "me");
    EXPECT_EQ(shown(store, "fire", clock.now()), "cooking");
    // cookCompleteUntil(now) is now plus 1500, so the fire reads complete through 1499 ms and its
    // timer expires at exactly 1500.
    EXPECT_TRUE(store.finishTimer("fire", cookCompleteUntil(clock.now())));
    EXPECT_EQ(shown(store, "fire", clock.now()), "complete");
    clock.advance(1499);
    store.expireTimers(clock.now());
    EXPECT_EQ(shown(store, "fire", clock.now()), "complete");
    clock.advance(1);
    store.expireTimers(clock.now());
    EXPECT_EQ(store.findTimer("fire"), nullptr);
    EXPECT_EQ(shown(store, "fire", clock.now()), "inactive");

    // Finishing a missing id fails, and clearTimer removes a timer once, returning false the
    // second time.
    EXPECT_FALSE(store.finishTimer("missing", 5));
    store.startTimer("anvil", 99'999, "me");
    EXPECT_TRUE(store.clearTimer("anvil"));
    EXPECT_FALSE(store.clearTimer("anvil"));
    // Only the replaceAll counted; no timer call moved the total from 1.
    EXPECT_EQ(store.changeCount(), 1);
}

TEST(StationStore, EndTimesHoldAtTheInt64Range) {
    // End times saturate: 50 ms below the maximum plus 10 would pass it, so the result holds at
    // the maximum, as does a huge duration, and a negative duration from the minimum stays at the
    // minimum.
    EXPECT_EQ(craftBusyUntil(kEndOfTime - 50, 10), kEndOfTime);
    EXPECT_EQ(craftBusyUntil(1000, kEndOfTime), kEndOfTime);
    EXPECT_EQ(craftBusyUntil(std::numeric_limits<std::int64_t>::min(), -500), std::numeric_limits<std::int64_t>::min());
    // now plus 1500 would overflow near the top, so completeUntil holds at the maximum, both here
    // and through setCookingFireState.
    EXPECT_EQ(cookCompleteUntil(kEndOfTime - 1), kEndOfTime);

    StationStore store;
    store.replaceAll({zoneStation(StationKind::Cooking, "fire", "z1", "inactive")});
    ASSERT_TRUE(store.setCookingFireState("fire", "complete", kEndOfTime - 10));
    EXPECT_EQ(store.findTimer("fire")->completeUntil, kEndOfTime);
}

// Each state message from each state the fire can be in: the state text, the timer and what it shows.
TEST(StationStore, CookingFireStates) {
    const std::int64_t now = 20'000;
    // Each row gives the fire's state text before, the message sent, whether it is accepted, the
    // state text after, whether a timer exists, and the name shown at now and after expiring
    // timers 1500 ms later.
    struct Case {
        const char* from;  // "" for a fire that never had a state
        const char* message;
        bool applied;
        const char* state;
        bool hasTimer;
        const char* shownNow;
        const char* shownLater;  // 1500 ms on
    } cases[] = {
        {"", "cooking", true, "cooking", true, "cooking", "cooking"},
        {"", "complete", true, "complete", true, "complete", "inactive"},
        {"", "inactive", true, "inactive", false, "inactive", "inactive"},
        {"inactive", "cooking", true, "cooking", true, "cooking", "cooking"},
        {"cooking", "cooking", true, "cooking", true, "cooking", "cooking"},
        {"cooking", "complete", true, "complete", true, "complete", "inactive"},
        {"cooking", "inactive", true, "inactive", false, "inactive", "inactive"},
        {"complete", "cooking", true, "cooking", true, "cooking", "cooking"},
        {"complete", "inactive", true, "inactive", false, "inactive", "inactive"},
        {"cooking", "Complete", false, "cooking", true, "cooking", "cooking"},
        {"cooking", "", false, "cooking", true, "cooking", "cooking"},
        {"inactive", "burning", false, "inactive", false, "inactive", "inactive"},
    };
    for (const Case& c : cases) {
        StationStore store;
        // Only a starting state text of cooking makes replaceAll create a timer, which the next
        // line checks before the message is sent.
        store.replaceAll({zoneStation(StationKind::Cooking, "fire", "z1", c.from)});
        ASSERT_EQ(store.findTimer("fire") != nullptr, std::string(c.from) == "cooking") << c.from;
        const std::int32_t before = store.changeCount();
        // Only the exact lowercase texts cooking, complete and inactive are accepted; Complete, an
        // empty text and burning are refused and change neither state nor timer.
        EXPECT_EQ(store.setCookingFireState("fire", c.message, now), c.applied) << c.from << " -> " << c.message;
        EXPECT_EQ(store.findStation("fire")->state, c.state) << c.from << " -> " << c.message;
        EXPECT_EQ(store.findTimer("fire") != nullptr, c.hasTimer) << c.from << " -> " << c.message;
        EXPECT_EQ(shown(store, "fire", now), c.shownNow) << c.from << " -> " << c.message;
        // A complete fire's timer ends exactly 1500 ms on, so it reads inactive afterwards, while
        // a cooking timer, busy until the maximum, survives.
        store.expireTimers(now + 1500);
        EXPECT_EQ(shown(store, "fire", now + 1500), c.shownLater) << c.from << " -> " << c.message;
        // State messages never move changeCount.
        EXPECT_EQ(store.changeCount(), before);
    }

    StationStore store;
    store.replaceAll({zoneStation(StationKind::Smithing, "anvil")});
    // A non-fire station and a missing id are refused, and no timer is made for either.
    EXPECT_FALSE(store.setCookingFireState("anvil", "cooking", now));
    EXPECT_FALSE(store.setCookingFireState("missing", "cooking", now));
    EXPECT_TRUE(store.timers().empty());
}

TEST(StationStore, StateDrivenFireIgnoresCraftTimes) {
    const std::int64_t now = 30'000;
    StationStore store;
    store.replaceAll({zoneStation(StationKind::Cooking, "fire", "z1", "inactive")});
    EXPECT_FALSE(store.startTimer("fire", now + 900, "me"));  // no timer to note the actor on
    ASSERT_TRUE(store.setCookingFireState("fire", "cooking", now));
    // Once the fire is cooking, startTimer succeeds but only notes the start and the actor;
    // busyUntil stays at the maximum.
    EXPECT_TRUE(store.startTimer("fire", now + 900, "me"));
    const StationTimer* timer = store.findTimer("fire");
    EXPECT_EQ(timer->busyUntil, kEndOfTime);
    EXPECT_EQ(timer->starts, 1);
    EXPECT_EQ(timer->actorId, "me");
    // finishTimer and clearTimer are refused on a state-driven fire and no amount of time expires
    // it, so only a state message ends its cooking.
    EXPECT_FALSE(store.finishTimer("fire", now + 1500));
    EXPECT_FALSE(store.finishTimer("fire", 0));
    EXPECT_FALSE(store.clearTimer("fire"));
    store.expireTimers(now + 1'000'000);
    EXPECT_EQ(shown(store, "fire", now + 1'000'000), "cooking");

    // "complete" keeps the starts and the actor.
    ASSERT_TRUE(store.setCookingFireState("fire", "complete", now));
    EXPECT_EQ(store.findTimer("fire")->starts, 1);
    EXPECT_EQ(store.findTimer("fire")->actorId, "me");
    // completeUntil is now plus 1500, as for a fire without a state text.
    EXPECT_EQ(store.findTimer("fire")->completeUntil, now + 1500);

    // A fire added as "complete" drops a leftover until-told timer but keeps a finite one.
    StationStore other;
    other.replaceAll({zoneStation(StationKind::Cooking, "fire", "z1", "cooking")});
    // A snapshot as complete drops the until-told timer left from cooking, but once a complete
    // message sets a finite end, the same snapshot keeps that timer and its end.
    other.replaceKind(StationKind::Cooking, {zoneStation(StationKind::Cooking, "fire", "z1", "complete")}, "z1");
    EXPECT_EQ(other.findTimer("fire"), nullptr);
    other.setCookingFireState("fire", "complete", now);
    other.replaceKind(StationKind::Cooking, {zoneStation(StationKind::Cooking, "fire", "z1", "complete")}, "z1");
    EXPECT_EQ(other.findTimer("fire")->completeUntil, now + 1500);
}

TEST(StationStore, StateNames) {
    // At time 100, busy holds 200 in its first field and done in its second, so each is still
    // running; the cases show which of them each kind reads.
    const StationTimer busy{200, 0, 0, ""};
    const StationTimer done{0, 200, 0, ""};
    // Builds station s of a kind with the given brew and growth stages.
    auto at = [](StationKind kind, std::int64_t brew, std::int64_t growth) {
        Station s = zoneStation(kind, "s");
        s.brew_stage = brew;
        s.growth_stage = growth;
        return s;
    };
    // Smithing and smelting read only the busy end; a cooking fire shows complete from done and
    // inactive without a timer; alchemy goes by brew stage 1 to 3 whatever the timer; a plot by
    // growth stage 1 to 3, any other stage being empty; an unknown kind is inactive.
    struct Case {
        Station station;
        const StationTimer* timer;
        const char* name;
    } cases[] = {
        {at(StationKind::Smithing, 0, 0), &busy, "forging"},
        {at(StationKind::Smithing, 0, 0), nullptr, "inactive"},
        {at(StationKind::Smelting, 0, 0), &busy, "active"},
        {at(StationKind::Smelting, 0, 0), &done, "inactive"},
        {at(StationKind::Cooking, 0, 0), &busy, "cooking"},
        {at(StationKind::Cooking, 0, 0), &done, "complete"},
        {at(StationKind::Cooking, 0, 0), nullptr, "inactive"},
        {at(StationKind::Alchemy, 1, 0), nullptr, "brewing"},
        {at(StationKind::Alchemy, 2, 0), &busy, "ready"},
        {at(StationKind::Alchemy, 3, 0), &busy, "inactive"},
        {at(StationKind::FarmPlot, 0, 1), nullptr, "seedling"},
        {at(StationKind::FarmPlot, 0, 2), nullptr, "growing"},
        {at(StationKind::FarmPlot, 0, 3), nullptr, "harvestable"},
        {at(StationKind::FarmPlot, 0, 0), &busy, "empty"},
        {at(StationKind::FarmPlot, 0, 7), nullptr, "empty"},
        {at(static_cast<StationKind>(9), 0, 0), &busy, "inactive"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stationStateName(c.station, c.timer, 100), c.name)
            << static_cast<int>(c.station.kind) << " brew " << c.station.brew_stage << " growth " << c.station.growth_stage;
    }
}

TEST(StationStore, FootprintAndInteractPoint) {
    // A footprint is centred on the station: width 50 and height 40 at (100, 50) give (75, 30, 50,
    // 40).
    Station plot = zoneStation(StationKind::FarmPlot, "p");
    plot.x = 100;
    plot.y = 50;
    // A width of 0 makes both dimensions fall back to the plot's own 96 by 72, even though a
    // height of 40 was given.
    EXPECT_EQ(stationFootprint(plot, 0, 40), (Bounds{52, 14, 96, 72}));
    EXPECT_EQ(stationFootprint(plot, 50, 40), (Bounds{75, 30, 50, 40}));
    Station anvil = zoneStation(StationKind::Smithing, "a");
    // A height of -1 likewise gives the anvil's own 96 by 80, centred on (0, 0), ignoring the
    // width of 30.
    EXPECT_EQ(stationFootprint(anvil, 30, -1), (Bounds{-48, -40, 96, 80}));

    // The interact point is the station's position until one is set.
    EXPECT_EQ(stationInteractPoint(plot), (Vec2{100, 50}));
    plot.interact_point = Vec2{90, 80};
    EXPECT_EQ(stationInteractPoint(plot), (Vec2{90, 80}));
}

TEST(StationStore, RequestNamesAndPayloadBytes) {
    // Item types map to place requests by exact, case-sensitive match; anything else gives an
    // empty name.
    struct Case {
        const char* itemType;
        const char* place;
    } places[] = {
        {"anvil", "requestPlaceAnvil"},
        {"furnace", "requestPlaceFurnace"},
        {"cooking_station", "requestPlaceCookingFire"},
        {"alchemy_station", "requestPlaceAlchemyStation"},
        {"garden_plot", "requestPlaceFarmPlot"},
        {"Anvil", ""},
        {"seed", ""},
        {"", ""},
    };
    for (const Case& c : places) EXPECT_EQ(placeRequestName(c.itemType), c.place) << c.itemType;

    // Kinds without a request give an empty name: the kind value 5 for pick-up, and start-craft
    // for alchemy and farm plots.
    EXPECT_EQ(pickUpRequestName(StationKind::Smithing), "requestPickUpAnvil");
    EXPECT_EQ(pickUpRequestName(StationKind::Cooking), "requestPickUpCookingFire");
    EXPECT_EQ(pickUpRequestName(StationKind::FarmPlot), "requestPickUpPlot");
    EXPECT_EQ(pickUpRequestName(static_cast<StationKind>(5)), "");
    EXPECT_EQ(startCraftRequestName(StationKind::Smithing), "requestStartSmithing");
    EXPECT_EQ(startCraftRequestName(StationKind::Smelting), "requestStartSmelt");
    EXPECT_EQ(startCraftRequestName(StationKind::Cooking), "requestStartCook");
    EXPECT_EQ(startCraftRequestName(StationKind::Alchemy), "");
    EXPECT_EQ(startCraftRequestName(StationKind::FarmPlot), "");
    EXPECT_EQ(stationKindInfo(StationKind::Smelting)->snapshotResult, "resultWorldState_SmeltingStations");
    EXPECT_EQ(stationKindInfo(StationKind::FarmPlot)->removedResult, "resultFarmPlotRemoved");

    // Payload keys come out in alphabetical order, quantity before recipe_id before station_id;
    // pick-up payloads name plot_id for a farm plot and station_id for the alchemy station.
    EXPECT_EQ(collectBrewPayload("s1"), R"({"station_id":"s1"})");
    EXPECT_EQ(startCraftPayload("s1", "r2", 3), R"({"quantity":3,"recipe_id":"r2","station_id":"s1"})");
    EXPECT_EQ(startBrewPayload("s1", "r2"), R"({"recipe_id":"r2","station_id":"s1"})");
    EXPECT_EQ(harvestCropPayload("p1"), R"({"plot_id":"p1"})");
    EXPECT_EQ(plantSeedPayload("p1", "seed-9"), R"({"plot_id":"p1","seed_item_id":"seed-9"})");
    EXPECT_EQ(pickUpPayload(StationKind::FarmPlot, "p1"), R"({"plot_id":"p1"})");
    EXPECT_EQ(pickUpPayload(StationKind::Alchemy, "s1"), R"({"station_id":"s1"})");
    EXPECT_EQ(emptyPayload(), "{}");
}

}  // namespace
}  // namespace talmire::game
