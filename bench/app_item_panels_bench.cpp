// The item panels' share of the world scene's panel refresh, as one update makes it with the
// inventory, equipment and merchant windows open: the inventory rebuilt from 200 items with icons
// (slot mode, a pending move's overrides and a cooldown function), the equipment's eight slots and
// the merchant's grid of 100 rows rebuilt with their icons. Goal: well under 3 % of the 33.3 ms
// fixed step. Run under Xvfb.
#include <benchmark/benchmark.h>

#include <stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/panels/EquipmentPanel.h"
#include "app/panels/InventoryPanel.h"
#include "app/panels/MerchantPanel.h"
#include "app/session/ZoneArt.h"
#include "game/world/Character.h"
#include "game/combat/ConsumableCooldowns.h"
#include "game/items/Inventory.h"
#include "game/items/MerchantModel.h"
#include "game/items/PendingInventoryMove.h"
#include "game/world/World.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"
#include "ui/SlotGrid.h"
#include "ui/UiRoot.h"

namespace {

using namespace talmire;

// The check after timing requires the inventory grid to hold at least this many slots, one per bag
// item, since each item is given slot index i.
constexpr int kItems = 200;
constexpr int kStock = 100;
// Forty distinct icon files serve all the items by cycling on i % kIcons, so item 45 and item 5
// share one icon, and the loading loop waits for all forty.
constexpr int kIcons = 40;

// The same path names both the PNG written under the override directory and the item's
// image_filepath, so every item resolves to a file that exists, e.g. i = 45 gives
// "img/items/icon5.png".
std::string iconPath(int i) { return "img/items/icon" + std::to_string(i % kIcons) + ".png"; }

// Quantity runs 1 to 7, every third item is a consumable and every sixth is also a potion; the
// definition id shares the icon's index, so items 5 and 45 both use "def5".
game::InventoryItem makeItem(const std::string& id, int i, std::optional<int> slot) {
    game::InventoryItem item;
    item.id = id;
    item.quantity = 1 + i % 7;
    item.slot_index = slot;
    item.item.id = "def" + std::to_string(i % kIcons);
    item.item.name = "Item " + std::to_string(i);
    item.item.type = i % 3 == 0 ? "consumable" : "material";
    item.item.consumable_type = i % 6 == 0 ? "potion" : "";
    item.item.value = 5 + i;
    item.item.is_stackable = true;
    item.item.image_filepath = iconPath(i);
    return item;
}

struct Panels {
    testing::TestWindow window{640, 480};
    testsupport::TempDir dir;
    testsupport::FakeClock clock;
    std::unique_ptr<app::ZoneArt> art;
    game::World world{&clock};
    ui::UiRoot root{ui::Theme{}};
    app::InventoryPanel* inventory = nullptr;
    app::EquipmentPanel* equipment = nullptr;
    app::MerchantPanel* merchantPanel = nullptr;
    game::MerchantModel merchant;
    game::ConsumableCooldowns consumables;
    std::optional<game::PendingInventoryMove> pending;
    bool ready = false;

    // If the window fails, or the icons are not all available within 20 seconds, ready stays false
    // and the benchmark skips instead of timing panels without icons.
    Panels() {
        if (!window.ok()) return;
        const auto override = dir / "override";
        for (int i = 0; i < kIcons; ++i) {
            const auto file = override / iconPath(i);
            std::filesystem::create_directories(file.parent_path());
            // Each icon is opaque with a colour scaled by i + 1; for i up to 39 the product stays
            // below 0x1000000, so it never spills into the alpha byte.
            std::vector<std::uint32_t> pixels(32 * 32, 0xff000000u | (0x050a0fu * (i + 1)));
            stbi_write_png(file.c_str(), 32, 32, 4, pixels.data(), 32 * 4);
        }
        assets::AssetStoreConfig config;
        config.overrideDir = override;
        config.cacheDir = dir / "cache";
        config.shippedDir = dir / "shipped";
        config.clock = &clock;
        config.workers = 2;
        art = std::make_unique<app::ZoneArt>(*window.renderer, config);

        std::vector<game::InventoryItem> bag;
        for (int i = 0; i < kItems; ++i) bag.push_back(makeItem("inv-" + std::to_string(i), i, i));
        game::EquipmentMap worn;
        for (std::string_view key : app::equipmentSlotKeys) {
            game::EquipmentSlot slot;
            slot.id = "eq-" + std::string(key);
            // The equipment item is indexed by the slot key's length, so keys of equal length
            // share a definition and an icon.
            slot.item = makeItem(slot.id, static_cast<int>(key.size()), std::nullopt).item;
            worn.emplace(std::string(key), slot);
        }
        world.inventory.replace(bag, worn);
        std::vector<game::InventoryItem> stock;
        for (int i = 0; i < kStock; ++i) stock.push_back(makeItem("stock-" + std::to_string(i), i, std::nullopt));
        merchant.open("m", stock, bag);
        // A pending move on "inv-3" makes every update work out the display-slot overrides; update
        // never advances the clock, so each iteration sees the same time for expiry and cooldowns.
        pending = game::PendingInventoryMove{"inv-3", 150, 0};
        consumables.potionReadyAt = 60000;

        inventory = root.rootWidget.add<app::InventoryPanel>();
        equipment = root.rootWidget.add<app::EquipmentPanel>();
        merchantPanel = root.rootWidget.add<app::MerchantPanel>();
        inventory->visible = equipment->visible = true;
        root.setSize(640, 480);

        // Every icon loaded and uploaded before timing.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The lookup is called before the && test, so every icon is requested on each pass even
        // after one is missing, letting all loads start at once.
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

    // What one update hands these three panels.
    void update() {
        // Starts the texture frame before any icon lookup, as the loading loop does.
        art->textures().beginFrame();
        const std::int64_t now = clock.now();
        game::expireInventoryMove(pending, now);
        const auto& items = world.inventory.items();
        const auto cooldown = [this, now](game::ConsumableKind kind) {
            return static_cast<int>(consumables.secondsLeft(kind, now));
        };
        inventory->refresh(items, *art, cooldown, game::inventoryDisplaySlots(pending, items));
        equipment->refresh(&world.inventory, nullptr, *art);
        merchantPanel->refresh(merchant, "Trader", *art);
    }
};

void BM_ItemPanelsUpdate(benchmark::State& state) {
    Panels panels;
    if (!panels.ready) {
        state.SkipWithError("no window or the icons did not load (run under Xvfb)");
        return;
    }
    // Only update() is timed; loading and setup all happen in the constructor.
    for (auto _ : state) panels.update();
    // Checked once timing is over: fewer than 200 slots or an untextured first slot marks the run
    // skipped.
    if (panels.inventory->grid->slots.size() < kItems || panels.inventory->grid->slots[0].texture == 0)
        state.SkipWithError("the inventory was not built with its icons");
}
BENCHMARK(BM_ItemPanelsUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
