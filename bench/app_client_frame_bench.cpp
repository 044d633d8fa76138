// The whole client's frame in the world, as the player waits for it: one App frame (events, one
// fixed update of the world scene, audio, the render, the present) and the renderer made to
// finish it, beside the world renderer's frame alone in the same run, finished the same way.
// The world is the world benchmarks' (200 paperdoll characters, 2,000 objects, night, rain,
// floating texts); on top of it every HUD widget is shown and filled: the player and target
// frames, the party frames, the war-zone HUD, the radar and clock, the ability bar with five
// abilities, the chat with 100 lines, the notice banner and the open main menu; and five
// panels are open: inventory (40 items), equipment, character sheet, abilities and journal.
// Each reports the renderer's batches, state changes, flushes and target switches per frame. With
// TM_BENCH_SCREENSHOT=<file> the finished frame is saved as a PNG, to compare builds by eye.
// Run under Xvfb (tools/bench does).
#include <benchmark/benchmark.h>

#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "CpuTime.h"
#include "WorldSceneRig.h"
#include "app/hud/MainMenu.h"
#include "app/hud/NoticeBanner.h"
#include "app/hud/PartyFrames.h"
#include "app/hud/TargetFrame.h"
#include "app/hud/WarZoneHud.h"
#include "app/panels/AbilitiesPanel.h"
#include "app/panels/CharacterSheetPanel.h"
#include "app/panels/EquipmentPanel.h"
#include "app/panels/InventoryPanel.h"
#include "app/panels/JournalPanel.h"
#include "render/Renderer.h"
#include "game/play/AbilityTargeting.h"
#include "game/social/ChatLog.h"
#include "ui/Panel.h"

namespace {

using namespace talmire;
using app::json;

constexpr int kBagItems = 40;
constexpr int kChatLines = 100;
constexpr double kBudgetMs = 1000.0 / 60;

// The own character's bag and bar, the abilities and the party and war zone around it.
void fillHud(app::testing::SessionFeed& feed, json& own) {
    json bag = json::array();
    for (int i = 0; i < kBagItems; ++i) {
        bag.push_back({{"id", "inv-" + std::to_string(i)},
                       {"item_id", "def" + std::to_string(i % 10)},
                       {"quantity", 1 + i % 5},
                       {"slot_index", i},
                       {"item", {{"id", "def" + std::to_string(i % 10)}, {"name", "Item " + std::to_string(i)},
                                 {"type", "material"}, {"value", 5 + i}, {"is_stackable", true},
                                 {"image_filepath", "img/items/bread.png"}}}});
    }
    json slots = json::array();
    json abilities = json::array();
    json knowledge = json::array();
    for (int i = 0; i < 5; ++i) {
        const std::string id = "ab-" + std::to_string(i);
        slots.push_back({{"slot", i + 1}, {"ability_id", id}});
        abilities.push_back({{"id", id}, {"name", "Ability " + std::to_string(i)}, {"cooldown_ms", 5000},
                             {"description", "Does a thing to a target."}, {"skill_type", "skill_wizardry"},
                             {"image_icon", "img/icons/abilities/strike.webp"}, {"cost_vital_mp", 5}});
        knowledge.push_back({{"ability_id", id}, {"is_ability", true}});
    }
    own["inventory_items"] = bag;
    own["ability_slots"] = slots;
    own["vital_sp"] = 60;
    own["vital_sp_max"] = 60;
    feed.push("resultWorldState_Abilities", abilities);
    feed.push("resultWorldState_Knowledge", knowledge);
    feed.push("resultWarZoneState", json{{"owner", "players"}, {"meter", 30}, {"filling_side", "monsters"},
                                         {"contested", true}, {"lock_remaining_ms", 0}});
    json members = json::array({{{"id", "c-1001"}, {"name", "Ayla"}, {"zone_id", bench::WorldSceneRig::kZone}}});
    for (int i = 0; i < 3; ++i) {
        members.push_back({{"id", "c-" + std::to_string(i)}, {"name", "Traveller " + std::to_string(i)},
                           {"zone_id", bench::WorldSceneRig::kZone}});
    }
    feed.push("resultPartyUpdate", json{{"party_id", "party-1"}, {"leader_id", "c-1001"}, {"members", members}});
}

struct Client {
    bench::WorldSceneRig rig{"Talmire client frame", fillHud};
    std::string error;
    int notices = 0;

    Client() {
        if (!rig.error.empty()) {
            error = rig.error;
            return;
        }
        app::WorldScene& scene = *rig.scene;
        const app::WorldScene::Widgets w = scene.widgets();
        for (ui::Panel* panel : std::initializer_list<ui::Panel*>{w.inventoryPanel, w.equipmentPanel,
                                                                   w.characterSheetPanel, w.abilitiesPanel,
                                                                   w.journalPanel})
            panel->visible = true;
        w.mainMenu->visible = true;
        scene.targetingModel().selectTarget(scene.gameSession().world, "c-7");
        for (int i = 0; i < kChatLines; ++i) scene.chat().addSystemLine("A line of chat number " + std::to_string(i));
        for (int i = 0; i < 30; ++i) frame();
        if (!w.targetFrame->visible) error = "no target frame";
        else if (!w.partyFrames->visible) error = "no party frames";
        else if (!w.warZoneHud->visible) error = "no war-zone HUD";
    }

    // One frame as the player waits for it; a new notice every two seconds keeps the banner up.
    void frame() {
        if (rig.clock.now() / 2000 != notices) {
            notices = static_cast<int>(rig.clock.now() / 2000);
            rig.scene->widgets().noticeBanner->show("Notice " + std::to_string(notices));
        }
        rig.frame();
        rig.finishDrawing();
    }
};

Client& client() {
    static Client instance;
    return instance;
}

// With TM_BENCH_SCREENSHOT set, saves the finished frame there as a PNG once the client is up.
void saveScreenshot(Client& c) {
    const char* file = std::getenv("TM_BENCH_SCREENSHOT");
    if (file == nullptr || !c.error.empty()) return;
    render::Renderer& r = *c.rig.app->renderer;
    const render::PixelSize size = r.logicalSize();
    if (auto image = r.readPixels(0, 0, size.w, size.h))
        stbi_write_png(file, image->width, image->height, 4, image->pixels.data(), image->width * 4);
}

bool ready(benchmark::State& state) {
    if (!client().error.empty()) state.SkipWithError(client().error.c_str());
    return client().error.empty();
}

// Wall, main-thread and whole-process time per frame, each also as a share of the 60 Hz budget,
// and what the renderer handed SDL per frame (the read-back that finishes each frame is one more
// flush, done by the rig outside the renderer).
class FrameClock {
public:
    explicit FrameClock(render::Renderer& renderer) : renderer(renderer), start(std::chrono::steady_clock::now()) {
        renderer.resetCounters();
    }
    void report(benchmark::State& state) const {
        cpu.report(state);
        const render::RenderCounters& counted = renderer.counters();
        const auto perFrame = [&](int count) {
            return benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
        };
        state.counters["batches"] = perFrame(counted.batches);
        state.counters["state_changes"] = perFrame(counted.stateChanges);
        state.counters["flushes"] = perFrame(counted.flushes + static_cast<int>(state.iterations()));
        state.counters["target_switches"] = perFrame(counted.targetSwitches);
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double frames = static_cast<double>(state.iterations());
        state.counters["wall_budget_pct"] = 100 * wallMs / frames / kBudgetMs;
        state.counters["main_cpu_budget_pct"] = 100 * state.counters["main_cpu_ms"].value / frames / kBudgetMs;
        state.counters["process_cpu_budget_pct"] = 100 * state.counters["process_cpu_ms"].value / frames / kBudgetMs;
    }

private:
    render::Renderer& renderer;
    talmire::bench::CpuCounters cpu;
    std::chrono::steady_clock::time_point start;
};

// The whole client's frame in the world, finished.
void ClientFrame(benchmark::State& state) {
    if (!ready(state)) return;
    Client& c = client();
    saveScreenshot(c);
    const FrameClock clock(*c.rig.app->renderer);
    for (auto _ : state) c.frame();
    clock.report(state);
}
BENCHMARK(ClientFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The world renderer's frame of the same world and camera, finished: the floor the client adds to.
void WorldRendererFrame(benchmark::State& state) {
    if (!ready(state)) return;
    Client& c = client();
    render::DrawStats stats;
    const FrameClock clock(*c.rig.app->renderer);
    for (auto _ : state) {
        stats = c.rig.worldRendererFrame();
        c.rig.finishDrawing();
    }
    clock.report(state);
    state.counters["quads"] = stats.quadsDrawn;
}
BENCHMARK(WorldRendererFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
