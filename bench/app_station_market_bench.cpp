// The market and station windows' share of the world scene's panel refresh, and the hover step
// over a station. The market: 20 listings on the Browse tab and 200 sellable items on the Sell
// tab, all with loaded icons. The station: an own anvil whose 100 known recipes of four
// ingredients each are matched against 200 bag items, refreshed as an ordinary update does
// (`refreshIfChanged`, which keeps its rows while nothing they are made from changed) and as an
// update after a change does (`reload`). The hover: the interaction under the pointer among 2,000
// characters, 5,000 zone items and 200 stations, and the own brewing station's progress text.
// Goal: together under 3 % of the 33.3 ms fixed step. Run under Xvfb.
#include <benchmark/benchmark.h>

#include <stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/panels/MarketPanel.h"
#include "app/panels/StationPanel.h"
#include "app/session/ZoneArt.h"
#include "game/world/Character.h"
#include "game/world/Interaction.h"
#include "game/items/MarketModel.h"
#include "game/play/StationPanelModel.h"
#include "game/crafting/StationTimes.h"
#include "game/world/World.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"
#include "ui/IconRowList.h"
#include "ui/SlotGrid.h"
#include "ui/UiRoot.h"

namespace {

using namespace talmire;

constexpr int kItems = 200;
// Only this many icon files exist, so items and listings share icons by index; the readiness loop
// waits for exactly these.
constexpr int kIcons = 40;
constexpr int kRecipes = 100;
constexpr int kListings = 20;
constexpr int kCharacters = 2000;
constexpr int kZoneItems = 5000;
constexpr int kStations = 200;
// 2026-01-01T00:00:00Z.
constexpr std::int64_t kNewYear = 1767225600000;

// The same path is written under the override folder and later requested from the art, so both
// sides must build it here; for example, i = 45 gives `img/items/icon5.png`.
std::string iconPath(int i) { return "img/items/icon" + std::to_string(i % kIcons) + ".png"; }

// The `def<i>` ids match the ones zone items and recipe ingredients use; quantities cycle through
// 1 to 9, and the slot equals the index.
game::InventoryItem makeItem(int i) {
    game::InventoryItem item;
    item.id = "inv-" + std::to_string(i);
    item.item_id = "def" + std::to_string(i);
    item.quantity = 1 + i % 9;
    item.slot_index = i;
    item.item.id = item.item_id;
    item.item.name = "Item " + std::to_string(i);
    item.item.type = "material";
    item.item.is_stackable = true;
    item.item.image_filepath = iconPath(i);
    return item;
}

// Built once and shared by every benchmark, so the tab and selection one benchmark leaves are
// still set in the next, which sets its own before timing.
struct Fixture {
    // When the window fails, the constructor returns at once and `ready` stays false.
    testing::TestWindow window{640, 480};
    testsupport::TempDir dir;
    testsupport::FakeClock clock;
    // Starts at the same moment the brewing station's `brewed_at` names, so its progress is read
    // at that instant.
    testsupport::FakeClock wall{kNewYear};
    std::unique_ptr<app::ZoneArt> art;
    // Holds the clock's address, which is valid only because `clock` is declared, and so
    // constructed, before `world`.
    game::World world{&clock};
    ui::UiRoot root{ui::Theme{}};
    game::MarketModel market;
    game::StationPanelModel station{clock, wall};
    // Owned by `root`'s widget tree; set in the constructor.
    app::MarketPanel* marketPanel = nullptr;
    app::StationPanel* stationPanel = nullptr;
    game::InteractionSizes sizes;
    // Set only once every icon has loaded within the deadline; `usable` skips each benchmark
    // otherwise.
    bool ready = false;

    Fixture() {
        if (!window.ok()) return;
        // The icons are written here, and the store's `overrideDir` points at it.
        const auto override = dir / "override";
        for (int i = 0; i < kIcons; ++i) {
            const auto file = override / iconPath(i);
            std::filesystem::create_directories(file.parent_path());
            // A 32 x 32 RGBA image whose fill differs with the icon index.
            std::vector<std::uint32_t> pixels(32 * 32, 0xff000000u | (0x050a0fu * (i + 1)));
            stbi_write_png(file.c_str(), 32, 32, 4, pixels.data(), 32 * 4);
        }
        assets::AssetStoreConfig config;
        config.overrideDir = override;
        config.cacheDir = dir / "cache";
        config.shippedDir = dir / "shipped";
        config.clock = &clock;
        // The icons load on these workers, which is why the constructor polls for them below.
        config.workers = 2;
        art = std::make_unique<app::ZoneArt>(*window.renderer, config);

        // Must come before `market.open`, which is given the bag that `buildWorld` fills.
        buildWorld();
        std::vector<game::MarketListing> listings;
        for (int i = 0; i < kListings; ++i) {
            game::MarketListing l;
            l.id = "l" + std::to_string(i);
            // Listings 0, 5, 10 and 15 belong to "me", the world's own character id.
            l.seller_character_id = i % 5 == 0 ? "me" : "c" + std::to_string(i);
            l.seller_name = "Seller " + std::to_string(i);
            l.item_name = "Item " + std::to_string(i);
            l.item_image = iconPath(i);
            l.price_per_unit = 10 + i;
            l.quantity = 20;
            l.quantity_sold = i % 7;
            l.status = "active";
            listings.push_back(std::move(l));
        }
        market.open("board", {}, "me", world.inventory.items());
        market.markListingsRequested(clock.now());
        market.applyListings(std::move(listings));
        // The Browse benchmark selects "l1" again after switching tabs.
        market.selectListing("l1");
        // Opens the own smithing station added in `buildWorld`, whose known recipes are the 100
        // set there.
        station.open(world, "anvil");
        station.select("r7");

        marketPanel = root.rootWidget.add<app::MarketPanel>();
        stationPanel = root.rootWidget.add<app::StationPanel>();
        root.setSize(1280, 720);
        // Only zone items report a size (32 x 32); stations and objects report zero.
        sizes.itemImage = [](const game::ZoneItem&) { return game::Vec2{32, 32}; };
        sizes.stationSprite = [](const game::Station&) { return game::Vec2{0, 0}; };
        sizes.objectImage = [](const game::ZoneObject&) { return game::Vec2{0, 0}; };

        // Polls for up to 20 s. `imageRegion` is called before `&& all`, so every icon is still
        // requested on a pass after one has come back null.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            art->textures().beginFrame();
            bool all = true;
            for (int i = 0; i < kIcons; ++i) all = art->imageRegion(iconPath(i)) != nullptr && all;
            if (all) {
                ready = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void buildWorld() {
        world.myCharacterId = "me";
        for (int i = 0; i < kCharacters; ++i) {
            game::Character c;
            // Character 0 is the own one; every fourth character is a player.
            c.id = i == 0 ? "me" : "c" + std::to_string(i);
            c.name = "Character " + std::to_string(i);
            c.type = i % 4 == 0 ? "player" : "npc_monster";
            // Spreads positions over 1000 to 3999; for example, i = 1 lands at (1037, 1053).
            c.x = 1000 + (i * 37) % 3000;
            c.y = 1000 + (i * 53) % 3000;
            c.vital_hp = 50;
            world.characters[c.id] = c;
        }
        // Moved next to the anvil at (2550, 2500) and the brewing station at (2400, 2450).
        world.characters["me"].x = 2500;
        world.characters["me"].y = 2500;
        for (int i = 0; i < kZoneItems; ++i) {
            game::ZoneItem item;
            item.id = "zi" + std::to_string(i);
            item.item_id = "def" + std::to_string(i % kItems);
            item.x = 1000 + (i * 41) % 3000;
            item.y = 1000 + (i * 29) % 3000;
            // Every fourth zone item carries a forage node.
            if (i % 4 == 0) item.forage_node_id = "node";
            world.zoneItems.add(item);
        }
        std::vector<game::Station> stations;
        for (int i = 0; i < kStations; ++i) {
            game::Station s;
            // Kinds cycle through the enum's values 0 to 4, and every third station is the own
            // character's.
            s.kind = static_cast<game::StationKind>(i % 5);
            s.id = "st" + std::to_string(i);
            s.character_id = i % 3 == 0 ? "me" : "c" + std::to_string(i);
            s.x = 1000 + (i * 97) % 3000;
            s.y = 1000 + (i * 61) % 3000;
            stations.push_back(s);
        }
        game::Station anvil;
        anvil.kind = game::StationKind::Smithing;
        anvil.id = "anvil";
        anvil.character_id = "me";
        anvil.x = 2550;
        anvil.y = 2500;
        stations.push_back(anvil);
        game::Station brew;
        brew.kind = game::StationKind::Alchemy;
        brew.id = "brew";
        brew.character_id = "me";
        brew.x = 2400;
        brew.y = 2450;
        // Brewing for 30 minutes from the wall clock's start; the hover benchmark points exactly
        // at (2400, 2450).
        brew.brew_stage = 1;
        brew.brewed_at = "2026-01-01T00:00:00Z";
        brew.brew_time_minutes = 30;
        brew.recipe_name = "Healing Draught";
        stations.push_back(brew);
        world.stations.replaceAll(std::move(stations));

        std::vector<game::InventoryItem> bag;
        for (int i = 0; i < kItems; ++i) bag.push_back(makeItem(i));
        world.inventory.replace(std::move(bag), {});
        std::vector<game::Recipe> recipes;
        for (int r = 0; r < kRecipes; ++r) {
            game::Recipe recipe;
            recipe.recipe_id = "r" + std::to_string(r);
            recipe.name = "Recipe " + std::to_string(r);
            for (int k = 0; k < 4; ++k) {
                // For example, r = 0 uses def0, def31, def62 and def93; r = 30 uses def210,
                // def241, def22 and def53, the first two of which are not in the bag.
                const int item = (r * 7 + k * 31) % (kItems + 50);  // some are not held
                recipe.ingredients.push_back({"def" + std::to_string(item), 1 + k, "Item " + std::to_string(item), ""});
            }
            // Every tenth recipe needs level 5000.
            recipe.required_level = r % 10 == 0 ? 5000 : 0;
            recipes.push_back(std::move(recipe));
        }
        // Filed under Smithing, the anvil's kind, which `station.open(world, "anvil")` reads.
        world.knownRecipes.set(game::StationKind::Smithing, std::move(recipes));
    }
};

// A function-local static, so the first benchmark to run pays for the window, files, icon loading
// and world.
Fixture& fixture() {
    static Fixture f;
    return f;
}

bool usable(benchmark::State& state) {
    if (fixture().ready) return true;
    state.SkipWithError("no window or the icons did not load (run under Xvfb)");
    return false;
}

void BM_MarketBrowseUpdate(benchmark::State& state) {
    if (!usable(state)) return;
    Fixture& f = fixture();
    // The Sell benchmark leaves the Sell tab set, so this one sets Browse and the listing again
    // before timing.
    f.market.setTab(game::MarketTab::Browse);
    f.market.selectListing("l1");
    for (auto _ : state) {
        // Each iteration opens a texture frame before the refresh.
        f.art->textures().beginFrame();
        f.marketPanel->refresh(f.market, *f.art, f.clock.now());
    }
    // Checked after the loop: one row per listing.
    if (f.marketPanel->listingList->rows.size() != kListings) state.SkipWithError("the listings were not shown");
}
BENCHMARK(BM_MarketBrowseUpdate)->Unit(benchmark::kMicrosecond);

void BM_MarketSellUpdate(benchmark::State& state) {
    if (!usable(state)) return;
    Fixture& f = fixture();
    f.market.setTab(game::MarketTab::Sell);
    f.market.selectSellItem("inv-3");
    for (auto _ : state) {
        f.art->textures().beginFrame();
        f.marketPanel->refresh(f.market, *f.art, f.clock.now());
    }
    // A zero texture on the first slot means its icon was not attached.
    if (f.marketPanel->sellGrid->slots.size() != kItems || f.marketPanel->sellGrid->slots[0].texture == 0)
        state.SkipWithError("the sell grid was not built with its icons");
}
BENCHMARK(BM_MarketSellUpdate)->Unit(benchmark::kMicrosecond);

// An ordinary update: nothing the station reads has changed.
void BM_StationUpdate(benchmark::State& state) {
    if (!usable(state)) return;
    Fixture& f = fixture();
    for (auto _ : state) {
        // Rebuilds rows only when something they are made from changed; here nothing does between
        // iterations.
        f.station.refreshIfChanged(f.world);
        f.stationPanel->refresh(&f.station, false);
    }
    // All 100 recipes are listed, including ones with unheld ingredients or the level 5000
    // requirement.
    if (f.station.recipes().size() != kRecipes) state.SkipWithError("the recipes were not listed");
}
BENCHMARK(BM_StationUpdate)->Unit(benchmark::kMicrosecond);

// An update after the bag, the recipes or the stations changed: every row again and the window's lines.
void BM_StationReload(benchmark::State& state) {
    if (!usable(state)) return;
    Fixture& f = fixture();
    for (auto _ : state) {
        // Rebuilds every row on each iteration, whether or not anything changed.
        f.station.reload(f.world);
        f.stationPanel->refresh(&f.station, false);
    }
}
BENCHMARK(BM_StationReload)->Unit(benchmark::kMicrosecond);

// The hover step over the own brewing station: the interaction under the pointer, then its progress.
void BM_StationHover(benchmark::State& state) {
    if (!usable(state)) return;
    Fixture& f = fixture();
    const game::Vec2 point{2400, 2450};
    std::size_t shown = 0;
    for (auto _ : state) {
        // Searches every character, zone item and station; only a station or plot result goes on
        // to the progress lookup.
        const auto found = game::pickInteraction(f.world, point, f.sizes);
        if (found && found->kind == game::InteractionKind::StationOrPlot) {
            if (const game::Station* s = f.world.stations.findStation(found->id)) {
                const auto progress = game::stationProgress(*s, f.world.myCharacterId, f.wall.now());
                // Summing the text length keeps the work observable, and a zero total means the
                // brewing station was never found.
                if (progress) shown += progress->text.size();
            }
        }
    }
    if (shown == 0) state.SkipWithError("the brewing station was not found under the pointer");
}
BENCHMARK(BM_StationHover)->Unit(benchmark::kMicrosecond);

}  // namespace

// Provides the program's `main` for every benchmark registered above.
BENCHMARK_MAIN();
