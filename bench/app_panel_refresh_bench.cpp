// The world scene's panel refresh with every floating panel open and full, as one fixed update
// makes it: 200 inventory items at slot positions, the equipment, a loot window, a merchant with
// 100 rows, an own anvil with 100 recipes of four ingredients, the market with 20 listings, a
// guild roster of 500 members, 50 known abilities with a full bar, the character sheet, 100 chat
// lines, and the journal, factions and party windows, all placed by the floating-panel layout,
// with the pointer over the abilities list so the hover tooltip is worked out too. Each update is
// the scene's whole fixed update on a quiet scripted session, of which the panel refresh is nearly
// all, then the windows drawn as the scene draws them over the world (the UI's draw list filled,
// built and submitted), the frame presented and finished (a pixel read back waits for the driver).
// Goal: under 2 ms (6 % of the 33.3 ms step). Run under Xvfb.
//
// The scaling figures: the same refresh with the windows' contents at none, a quarter, half and
// all of the above, among 200 to 10,000 other characters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FinishDrawing.h"
#include "WorldSceneRig.h"
#include "app/App.h"
#include "app/Services.h"
#include "app/SessionFeed.h"
#include "app/panels/AbilitiesPanel.h"
#include "app/panels/AbilityList.h"
#include "app/panels/CharacterSheetPanel.h"
#include "app/panels/EquipmentPanel.h"
#include "app/panels/FactionsPanel.h"
#include "app/panels/GuildPanel.h"
#include "app/panels/InventoryPanel.h"
#include "app/panels/JournalPanel.h"
#include "app/panels/MarketPanel.h"
#include "app/panels/PartyPanel.h"
#include "app/panels/StationPanel.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "app/session/ZoneArt.h"
#include "core/ServerSelection.h"
#include "game/social/ChatLog.h"
#include "game/social/Guild.h"
#include "game/play/GuildPanelModel.h"
#include "game/items/LootState.h"
#include "game/items/MarketModel.h"
#include "game/items/MerchantModel.h"
#include "game/play/StationPanelModel.h"
#include "support/TempDir.h"
#include "ui/ScrollList.h"
#include "ui/Tooltip.h"
#include "ui/UiRoot.h"

namespace {

using namespace talmire;
using app::json;

constexpr int kItems = 200;
constexpr int kStock = 100;
constexpr int kAbilities = 50;
constexpr int kChatLines = 100;
constexpr int kRecipes = 100;
constexpr int kListings = 20;
constexpr int kGuildMembers = 500;

// How full the windows are (percent of the counts above) and how many others walk the zone.
struct Fill {
    int percent = 100;
    int others = 0;

    int of(int full) const { return full * percent / 100; }
};
const char* const kZone = "mistvale";

json item(const std::string& id, int i, bool slotted) {
    json entry = {{"id", id},
                  {"item_id", "def" + std::to_string(i % 40)},
                  {"quantity", 1 + i % 7},
                  {"item", {{"id", "def" + std::to_string(i % 40)}, {"name", "Item " + std::to_string(i)},
                            {"type", i % 3 == 0 ? "consumable" : "material"}, {"value", 5 + i},
                            {"is_stackable", true}, {"image_filepath", "img/items/icon" + std::to_string(i % 40) + ".png"}}}};
    if (slotted) entry["slot_index"] = i;
    return entry;
}

struct Bench {
    std::unique_ptr<testsupport::TempDir> dir;
    testsupport::FakeClock clock;
    app::Services services;
    std::unique_ptr<app::App> app;
    std::unique_ptr<app::testing::SessionFeed> feed;
    app::WorldScene* scene = nullptr;
    std::string error;
    Fill fill;

    explicit Bench(Fill wanted = {}) : fill(wanted) {
        auto made = testsupport::TempDir::create();
        if (!made) {
            error = made.error();
            return;
        }
        dir = std::make_unique<testsupport::TempDir>(std::move(*made));
        auto created = bench::makeBenchApp("Talmire panel refresh", clock, dir->path());
        if (!created) {
            error = created.error();
            return;
        }
        app = std::move(*created);
        services = app::Services::standard(core::configForEnvironment("dev"), clock, dir->path());
        services.hudSettingsPath = dir->path() / "hud-settings.json";

        assets::AssetStoreConfig zoneStore;
        zoneStore.cacheDir = dir->path() / "zone-cache";
        zoneStore.shippedDir = dir->path() / "zone-shipped";
        zoneStore.clock = &clock;
        auto zoneArt = std::make_unique<app::ZoneArt>(*app->renderer, zoneStore);

        feed = std::make_unique<app::testing::SessionFeed>(app::testing::SessionFeed::Budget::Shipped);
        fillWorld();
        auto worldScene = std::make_unique<app::WorldScene>(services, feed->releaseSession(), std::move(zoneArt));
        scene = worldScene.get();
        app->push(std::move(worldScene));
        for (int i = 0; i < 5; ++i) frame();
        openEverything();
        for (int i = 0; i < 5; ++i) frame();
        if (fill.of(kAbilities) > 1 && !scene->widgets().tooltip->visible) error = "the pointer shows no ability tooltip";
    }

    // The own character with a full bag, worn equipment and 50 abilities; a merchant beside it.
    void fillWorld() {
        feed->push("resultWorldState_MyCharacter", json{{"character_id", "c-1001"}, {"zone_id", kZone}});
        feed->push("resultWorldState_Zones",
                   json::array({{{"id", kZone}, {"name", "Mistvale"}, {"width", 2048}, {"height", 2048}}}));
        json bag = json::array();
        for (int i = 0; i < fill.of(kItems); ++i) bag.push_back(item("inv-" + std::to_string(i), i, true));
        json stock = json::array();
        for (int i = 0; i < fill.of(kStock); ++i) stock.push_back(item("stock-" + std::to_string(i), i, false));
        json slots = json::array();
        for (int i = 0; i < 5; ++i) slots.push_back({{"slot", i + 1}, {"ability_id", "ab-" + std::to_string(i * 7)}});
        json own = {{"id", "c-1001"}, {"name", "Ayla"}, {"type", "player"}, {"zone_id", kZone}, {"x", 500}, {"y", 500},
                    {"vital_hp", 80}, {"vital_hp_max", 100}, {"vital_mp", 30}, {"vital_mp_max", 40},
                    {"stat_str", 14}, {"total_armor", 25}, {"total_weapon_power", 7},
                    {"equipment_bonuses", {{"stat_str", 3}, {"skill_mining", 50}}},
                    {"inventory_items", bag}, {"ability_slots", slots}};
        json merchant = {{"id", "npc-merchant-1"}, {"name", "Trader"}, {"type", "npc_merchant"}, {"zone_id", kZone},
                         {"x", 520}, {"y", 500}, {"inventory_items", stock}};
        json characters = json::array({own, merchant});
        for (int i = 0; i < fill.others; ++i)
            characters.push_back({{"id", "c-" + std::to_string(i)}, {"name", "Traveller " + std::to_string(i)},
                                  {"type", i % 2 ? "npc_monster" : "player"}, {"zone_id", kZone},
                                  {"x", (i % 100) * 20.0}, {"y", (i / 100) * 20.0}, {"vital_hp", 50},
                                  {"vital_hp_max", 50}});
        feed->push("resultWorldState_Characters", characters);
        json abilities = json::array();
        json knowledge = json::array();
        for (int i = 0; i < fill.of(kAbilities); ++i) {
            const std::string id = "ab-" + std::to_string(i);
            abilities.push_back({{"id", id}, {"name", "Ability " + std::to_string(i)}, {"title", i % 2 ? "Title " + id : ""},
                                 {"description", "Does a thing to a target."}, {"skill_type", "skill_wizardry"},
                                 {"image_icon", "img/icons/abilities/" + id + ".webp"}, {"cost_vital_mp", 5}});
            knowledge.push_back({{"ability_id", id}, {"is_ability", true}});
        }
        feed->push("resultWorldState_Abilities", abilities);
        feed->push("resultWorldState_Knowledge", knowledge);
        // An own anvil beside the character, with 100 recipes of four ingredients from the bag.
        json recipes = json::array();
        for (int i = 0; i < fill.of(kRecipes); ++i) {
            json recipe = {{"id", "recipe-" + std::to_string(i)}, {"name", "Recipe " + std::to_string(i)},
                           {"output_item_id", "out-" + std::to_string(i)}, {"output_name", "Thing " + std::to_string(i)},
                           {"required_smithing_level", i % 5 == 0 ? 5000 : 0}, {"craft_duration_ms", 4000}};
            for (int k = 1; k <= 4; ++k) {
                const std::string at = "ingredient_" + std::to_string(k);
                recipe[at + "_item_id"] = "def" + std::to_string((i + k * 7) % 40);
                recipe[at + "_qty"] = 1 + (i + k) % 3;
                recipe[at + "_name"] = "Item " + std::to_string((i + k * 7) % 40);
            }
            recipes.push_back(recipe);
        }
        json anvil = {{"id", "st-anvil-1"}, {"character_id", "c-1001"}, {"zone_id", kZone}, {"x", 540}, {"y", 470}};
        feed->push("resultWorldState_SmithingStations",
                   json{{"stations", json::array({anvil})}, {"knownRecipes", recipes}, {"recipes", recipes}});
        feed->push("resultWorldState_ZoneObjects",
                   json::array({{{"id", "zo-1"}, {"type", "object"}, {"name", "Market Board"}, {"x", 480}, {"y", 430}}}));
        feed->push("resultGuildInfo", json{{"guild_id", "g-1"}, {"name", "Night Watch"}, {"tag", "NW"},
                                           {"motd", "Meet at the well"}, {"rank_id", 0}});
        feed->session().update();
    }

    // 500 members of every rank, a fifth of them online.
    std::vector<game::GuildMember> guildRoster() const {
        std::vector<game::GuildMember> roster;
        for (int i = 0; i < std::max(1, fill.of(kGuildMembers)); ++i) {
            game::GuildMember member;
            member.rank_id = i == 0 ? 0 : 1 + i % 3;
            member.character_id = i == 0 ? "c-1001" : "c-" + std::to_string(3000 + i);
            member.name = i == 0 ? "Ayla" : "Member " + std::to_string(i);
            member.rank_name = member.rank_id == 0 ? "Leader" : member.rank_id == 1 ? "Officer" : "Member";
            member.is_online = i % 5 == 0;
            member.last_online = "2026-12-01T10:00:00Z";
            roster.push_back(std::move(member));
        }
        return roster;
    }

    void openEverything() {
        const app::WorldScene::Widgets w = scene->widgets();
        for (ui::Panel* panel : std::initializer_list<ui::Panel*>{w.characterSheetPanel, w.inventoryPanel, w.equipmentPanel,
                                                                   w.abilitiesPanel, w.journalPanel, w.factionsPanel,
                                                                   w.guildPanel, w.partyPanel})
            panel->visible = true;
        game::World& world = scene->gameSession().world;
        const game::Character* trader = world.findCharacter("npc-merchant-1");
        scene->merchantModel().open("npc-merchant-1", trader ? trader->merchant_items : std::vector<game::InventoryItem>{},
                                    world.inventory.items());
        game::LootCorpse corpse{"npc-wolf-2", "Grey Wolf", {}};
        for (int i = 0; i < fill.of(6); ++i) {
            game::InventoryItem loot;
            loot.id = "loot-" + std::to_string(i);
            loot.item.name = "Pelt";
            corpse.items.push_back(loot);
        }
        scene->lootState().show(corpse);
        // The anvil's window, the market with a page of listings, the guild's roster tab.
        if (scene->stationModel().open(world, "st-anvil-1")) w.stationPanel->visible = true;
        // The board's centre, its picture not loaded (64 x 96).
        scene->marketModel().open("zo-1", game::Vec2{512, 478}, "c-1001", world.inventory.items());
        std::vector<game::MarketListing> listings;
        for (int i = 0; i < fill.of(kListings); ++i) {
            game::MarketListing listing;
            listing.id = "listing-" + std::to_string(i);
            listing.seller_character_id = "c-" + std::to_string(4000 + i);
            listing.seller_name = "Seller " + std::to_string(i);
            listing.item_id = "def" + std::to_string(i % 40);
            listing.item_name = "Item " + std::to_string(i);
            listing.item_image = "img/items/icon" + std::to_string(i % 40) + ".png";
            listing.price_per_unit = 5 + i;
            listing.quantity = 3 + i % 4;
            listing.status = "active";
            listings.push_back(std::move(listing));
        }
        game::MarketModel& market = scene->marketModel();
        if (market.mayRequestListings(clock.now())) market.markListingsRequested(clock.now());
        if (!market.applyListings(std::move(listings)) && !listings.empty()) error = "the market took no listings";
        w.marketPanel->visible = true;
        // The roster as if its request had been answered.
        game::GuildPanelModel& guild = scene->guildModel();
        guild.setOpen(true);
        guild.setTab(1);
        guild.takeRetry();
        guild.beginRequest();
        guild.applyRoster(guildRoster());
        for (int i = 0; i < fill.of(kChatLines); ++i) scene->chat().addSystemLine("A line of chat number " + std::to_string(i));
        // The pointer rests on the second row of the abilities list.
        frame();
        const ui::Rect list = w.abilitiesPanel->list->rect;
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = static_cast<int>(list.x + 60);
        motion.motion.y = static_cast<int>(list.y + 36 + 18);
        scene->uiRoot().handleEvent(motion);
    }

    void frame() {
        clock.advance(33);
        app->frame();
    }
};

// One scene at a time: each fill is made when its run starts and let go before the next.
Bench& benchFor(Fill fill) {
    static std::unique_ptr<Bench> held;
    if (!held || held->fill.percent != fill.percent || held->fill.others != fill.others) {
        held.reset();
        held = std::make_unique<Bench>(fill);
    }
    return *held;
}

// One fixed update with the windows drawn per iteration; false, the run skipped, when the scene
// could not be made.
bool runUpdates(benchmark::State& state, Bench& b) {
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return false;
    }
    render::Renderer& renderer = *b.app->renderer;
    for (auto _ : state) {
        b.clock.advance(33);
        b.scene->update(*b.app, 1000.0 / 30);
        renderer.clear(0xff000000);
        b.scene->uiRoot().render(renderer);
        renderer.present();
        bench::finishDrawing(b.app->window);
    }
    return true;
}

void BM_PanelRefreshUpdate(benchmark::State& state) {
    Bench& b = benchFor(Fill{});
    if (!runUpdates(state, b)) return;
    const app::WorldScene::Widgets w = b.scene->widgets();
    state.counters["inventory_slots"] = static_cast<double>(w.inventoryPanel->fixedSlotCount());
    state.counters["abilities"] = static_cast<double>(w.abilitiesPanel->list->entries().size());
    state.counters["merchant_open"] = b.scene->merchantModel().isOpen() ? 1 : 0;
    state.counters["loot_open"] = b.scene->lootState().isOpen() ? 1 : 0;
    state.counters["station_open"] = b.scene->stationModel().isOpen() ? 1 : 0;
    state.counters["market_open"] = b.scene->marketModel().isOpen() ? 1 : 0;
    state.counters["station_lines"] = static_cast<double>(w.stationPanel->list->items.size());
    state.counters["listings"] = static_cast<double>(b.scene->marketModel().listings().size());
    state.counters["roster_rows"] = static_cast<double>(w.guildPanel->rosterList->rows.size());
}
BENCHMARK(BM_PanelRefreshUpdate)->Unit(benchmark::kMicrosecond);

void BM_PanelRefreshScaling(benchmark::State& state) {
    Bench& b = benchFor(Fill{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
    if (!runUpdates(state, b)) return;
    state.counters["characters"] = static_cast<double>(b.scene->gameSession().world.characters.size());
    state.counters["bag"] = static_cast<double>(b.scene->gameSession().world.inventory.items().size());
}
BENCHMARK(BM_PanelRefreshScaling)
    ->Args({0, 200})
    ->Args({25, 200})
    ->Args({50, 200})
    ->Args({100, 200})
    ->Args({100, 1000})
    ->Args({100, 5000})
    ->Args({100, 10000})
    ->ArgNames({"fill%", "others"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
