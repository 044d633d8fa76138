/*
 * Base fixture for item-panel tests. SetUp builds an App through AppTest, then a ZoneArt whose
 * asset store uses cache and shipped folders under the test folder, shares the fixture clock and
 * runs one worker, and sizes a standalone UI root to 1280x720. The static def and item helpers
 * build minimal ItemDef and InventoryItem records for derived tests.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/AppFixture.h"
#include "app/App.h"
#include "app/session/ZoneArt.h"
#include "assets/AssetStoreConfig.h"
#include "game/items/InventoryItem.h"
#include "ui/UiRoot.h"

namespace talmire::app {

// The item panels under a UI root of their own, with zone art over empty folders (icons never
// load, which the panels must survive) and small item records.
class ItemPanelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // ASSERT_TRUE returns from SetUp on failure, so art is only built when makeApp produced an
        // App, whose renderer it needs.
        app = makeApp();
        ASSERT_TRUE(app);
        assets::AssetStoreConfig store;
        store.cacheDir = folder->path() / "cache";
        store.shippedDir = folder->path() / "shipped";
        store.clock = &clock;
        store.workers = 1;
        art = std::make_unique<ZoneArt>(*app->renderer, store);
        root.setSize(1280, 720);
    }

    static game::ItemDef def(std::string name, std::string type = "", std::string slot = "", bool stackable = false) {
        game::ItemDef d;
        d.id = name;
        d.name = std::move(name);
        d.type = std::move(type);
        d.equipment_slot = std::move(slot);
        d.is_stackable = stackable;
        return d;
    }

    static game::InventoryItem item(std::string id, std::optional<int> slot = std::nullopt, game::ItemDef d = def("Thing"),
                                    long long quantity = 1) {
        game::InventoryItem i;
        i.id = std::move(id);
        i.item = std::move(d);
        // item_id copies the definition id, which def sets to the name; callers such as the gold
        // item overwrite it afterwards.
        i.item_id = i.item.id;
        i.slot_index = slot;
        i.quantity = quantity;
        return i;
    }

    std::unique_ptr<App> app;
    std::unique_ptr<ZoneArt> art;
    ui::UiRoot root{ui::Theme{}};
};

}  // namespace talmire::app
