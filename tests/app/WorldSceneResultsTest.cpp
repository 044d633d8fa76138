#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "WorldSceneFixture.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/NoticeBanner.h"
#include "app/session/GameSession.h"
#include "game/social/ChatLog.h"
#include "game/combat/ConsumableCooldowns.h"
#include "game/hud/FloatingTexts.h"
#include "game/items/LootState.h"
#include "game/particles/ParticlePreset.h"
#include "game/particles/ParticleSystem.h"
#include "net/SocketIoClient.h"
#include "support/Patience.h"
#include "ui/Button.h"

namespace talmire::app {
namespace {

using json = nlohmann::json;

constexpr const char* kOwn = "c-1001";
constexpr const char* kWolf = "npc-wolf-1";

// Results through the development server into the world scene's listener, each checked on what
// the scene shows. A result is known to be handled once a later marker result has reached the chat.
class WorldSceneResultsTest : public WorldSceneTest {
protected:
    void SetUp() override {
        WorldSceneTest::SetUp();
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(stepUntil([&] { return world().findCharacter(kOwn) && world().findCharacter(kWolf); }));
    }

    const game::World& world() const { return scene->gameSession().world; }
    const game::ChatLog& chat() const { return scene->chat(); }
    const game::FloatingTexts& texts() const { return scene->floatingTextStore(); }
    game::Vec2 anchorOf(const char* id) const { return world().characterAnchor(*world().findCharacter(id)); }

    // Emits the result and then a marker, and runs frames until the marker is in the chat.
    void deliver(const std::string& name, const json& payload, bool asText = false) {
        emit(name, payload, asText);
        const std::string marker = emitMarker();
        ASSERT_TRUE(stepUntil([&] { return chatCount(marker) == 1; })) << name;
    }
    // The same for results as texts, with no frame run until the client has read them all: the
    // scene handles them a few fixed steps apart at most on its clock, however long the server
    // and the network thread take to bring them.
    void deliverTogether(const std::vector<std::pair<std::string, json>>& results) {
        for (const auto& [name, payload] : results) emit(name, payload, true);
        const std::string marker = emitMarker();
        const net::SocketIoClient& socket = scene->gameSession().connection.socketIo();
        ASSERT_TRUE(testsupport::waitUntil([&] { return socket.holdsEvent("resultStudyItem"); }));
        ASSERT_TRUE(stepUntil([&] { return chatCount(marker) == 1; }));
    }
    // A result that shows its text in the chat, so that the results before it are known to be
    // handled once it is there; returns the text.
    std::string emitMarker() {
        const std::string marker = "marker " + std::to_string(++markers);
        emit("resultStudyItem", {{"success", true}, {"message", marker}});
        return marker;
    }
    int chatCount(const std::string& text) const {
        int count = 0;
        for (const game::ChatMessage& line : chat().tab(0))
            if (line.text == text) ++count;
        return count;
    }
    // The newest floating text of that text, or null.
    const game::FloatingTexts::Entry* floating(const std::string& text) const {
        const auto& entries = texts().entries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->text == text) return &*it;
        return nullptr;
    }
    void expectFloating(const std::string& text, int kind, game::Vec2 at, const std::string& context) const {
        const game::FloatingTexts::Entry* entry = floating(text);
        ASSERT_NE(entry, nullptr) << context << ": no floating text \"" << text << "\"";
        EXPECT_EQ(entry->kind, kind) << context;
        EXPECT_DOUBLE_EQ(entry->x, at.x) << context;
        EXPECT_DOUBLE_EQ(entry->y, at.y) << context;
    }
    // Live particles of the named built-in effect (told apart by its colours and texture) within
    // `radius` of a point.
    int particlesNear(const std::string& effect, game::Vec2 at, double radius = 40) const {
        const game::ParticlePreset* preset = game::findParticlePreset(effect);
        if (!preset) {
            ADD_FAILURE() << "no effect " << effect;
            return 0;
        }
        const auto same = [](const game::Rgb& a, const game::Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
        int count = 0;
        for (const game::Particle& p : scene->particleSystem().pool()) {
            if (!p.alive || p.textureKind != preset->textureKind) continue;
            if (!same(p.colorStart, preset->colorStart) || !same(p.colorEnd, preset->colorEnd)) continue;
            if (std::abs(p.x - at.x) < radius && std::abs(p.y - at.y) < radius) ++count;
        }
        return count;
    }

    WorldScene* scene = nullptr;
    int markers = 0;
};

// Mining the sample server's copper vein puts one ore into the bag and raises one "+1 Copper Ore"
// over the miner: every result of the mine is held before a frame handles any, so that all the
// lines it makes are still rising when they are counted.
TEST_F(WorldSceneResultsTest, MiningOneOreRaisesOneLineForIt) {
    const auto carried = [&] {
        std::int64_t quantity = 0;
        for (const auto& entry : world().inventory.items())
            if (entry.item_id == "copper_ore") quantity += entry.quantity;
        return quantity;
    };
    const std::int64_t before = carried();
    ASSERT_TRUE(scene->gameSession().requestHarvestMiningNode("zi-node-1"));
    ASSERT_TRUE(stepUntilReceived("requestHarvestMiningNode"));
    const net::SocketIoClient& socket = scene->gameSession().connection.socketIo();
    ASSERT_TRUE(testsupport::waitUntil([&] { return socket.holdsEvent("resultSkillGain"); }));
    ASSERT_TRUE(stepUntil([&] { return carried() == before + 1; }));
    frames(2);
    EXPECT_EQ(std::ranges::count(texts().entries(), std::string("+1 Copper Ore"), &game::FloatingTexts::Entry::text), 1);
    expectFloating("+1 Copper Ore", 6, anchorOf(kOwn), "the mined ore");
}

TEST_F(WorldSceneResultsTest, ChatLinesFloatingTextsAndNoticesInBothPayloadForms) {
    const game::Vec2 own = anchorOf(kOwn);
    struct Case {
        const char* name;
        const char* payload;
        std::vector<std::string> lines;  // new chat lines
        const char* floating = nullptr;  // a text over the own character
        int kind = 0;
        const char* notice = nullptr;
    } cases[] = {
        {"resultStudyItem", R"({"success":true,"message":"You study the scroll."})", {"You study the scroll."}},
        {"resultWarZoneAnnounce", R"({"message":"The keep is under attack!"})", {"The keep is under attack!"}},
        {"resultsV1", R"([{"action":"noticeMessage","message":"Server restarts soon."},{"action":"noticeMessage","message":{"x":1}},
                          {"action":"somethingElse","message":"ignored"}])",
         {"Server restarts soon."}},
        {"resultAcceptQuest", R"({"quest_state":{"quest_id":"q1"},"quest_def":{"id":"q1","title":"Wolves"},"message":"Quest accepted."})",
         {"Quest accepted."}, "Quest accepted: Wolves", 7},
        {"resultQuestMarkerUpdate", R"({"type":"quest_complete","quest_id":"q1","quest_title":"Wolves"})",
         {"Quest complete: Wolves \u2014 return to NPC to turn in."}},
        {"resultQuestMarkerUpdate", R"({"type":"markers","markers":{}})", {}},
        {"resultSmeltComplete", R"({"output_name":"Iron Bar","quantity":2,"batch_total":5,"batch_remaining":2})",
         {"You smelted 2x Iron Bar. (3/5)"}, "+2 Iron Bar", 8},
        // The server's numbers pass through JavaScript: both are exact there, their difference saturates.
        {"resultSmithComplete",
         R"({"output_name":"Blade","quantity":1,"batch_total":9007199254740991,"batch_remaining":-9223372036854775000})",
         {"You forged 1x Blade. (9223372036854775807/9007199254740991)"}},
        {"resultCookComplete", R"({"output_name":"","quantity":0,"batch_total":1})", {"You cooked 1x item."}, "+1 item", 8},
        {"resultCraftCancelled", R"({"character_id":"c-1001","action":"smelting"})", {"Your smelting was cancelled."},
         "Cancelled", 9},
        {"resultCraftCancelled", R"({"character_id":"someone-else","action":"smelting"})", {}},
        {"resultCollectionNewEntry", R"({"entry_type":"recipe","entry_id":"r1","entry_name":"Iron Bar","is_new":true})",
         {"Recipe unlocked: Iron Bar"}, nullptr, 0, "Recipe unlocked: Iron Bar"},
        {"resultCollectionNewEntry", R"({"entry_type":"quest","entry_id":"q2","entry_name":"Old","is_new":false})", {}},
        {"resultWorldChat", R"({"type":"error","message":"You cannot do that."})", {"You cannot do that."},
         "You cannot do that.", 2},
        {"resultSendMessage", R"({"channel":"world","name":"Bo","message":"hello world"})", {"hello world"}},
        {"resultWhisper", R"({"channel":"whisper","name":"Bo","message":"psst","direction":"received"})", {"psst"}},
        {"resultGuildChat", R"({"channel":"guild","name":"Bo","message":"hi guild"})", {"hi guild"}},
        {"resultMountFailed", R"({"action":"mount","reason":"combat","message":"Not while fighting."})", {}, nullptr, 0,
         "Not while fighting."},
        {"resultMountFailed", R"({"action":"ability","reason":"mounted","message":"Dismount first."})", {}},
        {"resultsV1", R"([{"action":"resultEquipmentAction","message":{"status":"error","message":""}}])", {}, nullptr, 0,
         "Equipment error."},
        {"resultSaveAbilityBar", R"({"success":false,"error":"That slot is locked."})", {}, "That slot is locked.", 2},
        {"resultSkillGain", R"({"skill_name":"skill_animal_handling","skill_value":1230})", {},
         "+0.1 Animal handling (12.3)", 10},
        {"resultCreateCharacterInventoryItem",
         R"([{"inventory_item":{"id":"inv-9","quantity":25,"item":{"id":"gold","name":"Gold","type":"currency"}}}])", {},
         "+25g", 7},
        {"resultMineHit", R"({"item_name":"Copper Ore","quantity":2})", {}, "+2 Copper Ore", 6},
        {"resultFarmCropMatured", R"({})", {}, "Crop Ready", 8},
    };
    std::string lastNotice, lastSaid;
    for (const Case& c : cases) {
        for (bool asText : {false, true}) {
            const std::string context = std::string(c.name) + (asText ? " as text " : " as value ") + c.payload;
            std::vector<int> before;
            for (const std::string& line : c.lines) before.push_back(chatCount(line));
            const std::size_t chatBefore = chat().tab(0).size();
            const std::int32_t noticesBefore = scene->notice().showCount;
            // The banner ignores the same notice again within 2 s, and a text said twice within
            // 800 ms floats once: let the earlier one age where a delivery repeats it.
            if (c.notice && lastNotice == c.notice) frames(55);
            if (c.kind == 2 && lastSaid == c.floating) frames(25);
            deliver(c.name, json::parse(c.payload), asText);
            if (c.notice) lastNotice = c.notice;
            if (c.kind == 2) lastSaid = c.floating;
            for (std::size_t i = 0; i < c.lines.size(); ++i)
                EXPECT_EQ(chatCount(c.lines[i]), before[i] + 1) << context << ": " << c.lines[i];
            EXPECT_EQ(chat().tab(0).size(), chatBefore + c.lines.size() + 1) << context;
            if (c.floating) expectFloating(c.floating, c.kind, own, context);
            if (c.notice) {
                EXPECT_EQ(scene->notice().text, c.notice) << context;
                EXPECT_TRUE(scene->notice().visible) << context;
            } else {
                EXPECT_EQ(scene->notice().showCount, noticesBefore) << context;
            }
        }
    }
}

TEST_F(WorldSceneResultsTest, TurnInShowsItsFloatingLinesAndItsChatLines) {
    const json payload = json::parse(R"({"quest_id":"q1","quest_title":"Wolves","message":"Well done.","rewards":[
        {"type":"gold","amount":5},{"type":"knowledge","id":"strike"},{"type":"knowledge","id":"secret"},
        {"type":"item","item_id":"pelt","amount":2,"item_name":"Wolf Pelt"},{"type":"item","item_id":"fang","amount":1},
        {"type":"gold","amount":7}]})");
    const std::vector<std::string> lines = {"Well done.",     "+5 Gold", "Learned: Strike", "Learned: secret",
                                            "+2 Wolf Pelt", "+1 fang", "+7 Gold"};
    for (bool asText : {false, true}) {
        const std::size_t first = chat().tab(0).size();
        deliver("resultTurnInQuest", payload, asText);
        const auto& all = chat().tab(0);
        ASSERT_EQ(all.size(), first + lines.size() + 1);
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(all[first + i].text, lines[i]);

        // Over the own character, one time and point for all, stacked upwards.
        const auto& entries = texts().entries();
        ASSERT_GE(entries.size(), 3u);
        const auto* title = &entries[entries.size() - 3];
        EXPECT_EQ(title->text, "Quest complete: Wolves");
        EXPECT_EQ(entries[entries.size() - 2].text, "+5g");
        EXPECT_EQ(entries.back().text, "+7g");
        for (const auto* e : {title, &entries[entries.size() - 2], &entries.back()}) {
            EXPECT_EQ(e->kind, 7);
            EXPECT_EQ(e->startMs, title->startMs);
            EXPECT_DOUBLE_EQ(e->x, anchorOf(kOwn).x);
        }
        EXPECT_EQ(entries.back().yOffset - title->yOffset, -44);
        frames(25);  // the next round starts at the bottom again
    }
}

TEST_F(WorldSceneResultsTest, CombatResultsShowOverTheirCharactersWithTheirEffects) {
    const game::Vec2 wolf = anchorOf(kWolf);
    const game::Vec2 own = anchorOf(kOwn);
    for (bool asText : {false, true}) {
        const std::string form = asText ? "as text" : "as value";
        // Wolf at 30 hp: a plain loss, a regeneration tick that shows nothing, then a heal.
        deliver("resultUpdateCharacterVitalsById", json::parse(R"([{"character_id":"npc-wolf-1","vital_hp":20}])"), asText);
        expectFloating("10", 0, wolf, form);
        EXPECT_GT(particlesNear("hit_spark", wolf), 0) << form;
        const std::size_t shown = texts().entries().size();
        deliver("resultUpdateCharacterVitalsById",
                json::parse(R"([{"character_id":"npc-wolf-1","vital_hp":25,"regen":true},{"character_id":"nobody","vital_hp":1}])"),
                asText);
        EXPECT_EQ(texts().entries().size(), shown) << form;
        EXPECT_EQ(particlesNear("heal_orbs", wolf), 0) << form;
        deliver("resultUpdateCharacterVitalsById", json::parse(R"([{"character_id":"npc-wolf-1","vital_hp":30}])"), asText);
        expectFloating("+5", 1, wolf, form);
        EXPECT_GT(particlesNear("heal_orbs", wolf), 0) << form;

        deliver("resultCombatText", json::parse(R"({"character_id":"npc-wolf-1","kind":"evade"})"), asText);
        expectFloating("Evade", 11, wolf, form);

        // Enraged twice shows once; calmed and enraged again shows again; so does an enrage after
        // the wolf was removed and added again.
        const auto lastEnraged = [&] {
            const game::FloatingTexts::Entry* entry = floating("Enraged!");
            return entry ? entry->startMs : -1;
        };
        frames(40);  // earlier texts fade out
        deliver("resultNpcEnrage", json::parse(R"({"character_id":"npc-wolf-1","enraged":true})"), asText);
        expectFloating("Enraged!", 12, wolf, form);
        const std::int64_t first = lastEnraged();
        deliver("resultNpcEnrage", json::parse(R"({"character_id":"npc-wolf-1","enraged":true})"), asText);
        EXPECT_EQ(lastEnraged(), first) << form;
        deliver("resultNpcEnrage", json::parse(R"({"character_id":"npc-wolf-1","enraged":false})"), asText);
        deliver("resultNpcEnrage", json::parse(R"({"character_id":"npc-wolf-1","enraged":true})"), asText);
        const std::int64_t second = lastEnraged();
        EXPECT_GT(second, first) << form;
        deliver("resultRemoveCharacter", json::parse(R"({"character_id":"npc-wolf-1"})"), asText);
        deliver("resultAddCharacter",
                json::parse(R"({"id":"npc-wolf-1","name":"Grey Wolf","type":"npc_monster","zone_id":"mistvale","x":560,)"
                            R"("y":320,"vital_hp":30,"spritesheet_id":"wolf_grey"})"),
                asText);
        deliver("resultNpcEnrage", json::parse(R"({"character_id":"npc-wolf-1","enraged":true})"), asText);
        EXPECT_GT(lastEnraged(), second) << form;
        deliver("resultNpcEnrage", json::parse(R"({"character_id":"npc-wolf-1","enraged":false})"), asText);

        // Skill points: a particle burst only on a tenth; mining and foraging starts.
        deliver("resultSkillGain", json::parse(R"({"skill_name":"skill_mining","skill_value":25})"), asText);
        EXPECT_EQ(particlesNear("level_up", own), 0) << form;
        deliver("resultSkillGain", json::parse(R"({"skill_name":"skill_mining","skill_value":30})"), asText);
        EXPECT_GT(particlesNear("level_up", own), 0) << form;
        deliver("resultMineStart", json::parse(R"({"character_id":"c-1001","zone_item_id":"zi-1","duration":3000})"), asText);
        EXPECT_GT(particlesNear("mine_chip", {500, 340}, 30), 0) << form;
        deliver("resultHarvestStart", json::parse(R"({"character_id":"c-1001","station_id":"s"})"), asText);
        EXPECT_GT(particlesNear("forage_gather", own), 0) << form;
        frames(40);
    }
}

TEST_F(WorldSceneResultsTest, MeleeHitsStunsAndDeaths) {
    // A stun ability makes a later stagger crackle; a stagger without a stun hit does nothing.
    deliver("resultWorldState_Abilities", json::parse(R"([{"id":"strike","name":"Strike","is_melee":true},
        {"id":"bash","name":"Bash","is_melee":true,"spell_particle_type":"melee_stun"}])"));
    const game::Vec2 wolf = anchorOf(kWolf);
    deliver("resultApplyEffect", json::parse(R"({"target_id":"npc-wolf-1","type":"stagger","duration":800})"));
    frames(3);
    EXPECT_EQ(particlesNear("melee_stun_crackle", wolf, 80), 0);

    // A stagger counts as following the stun hit within a second of the scene's clock.
    deliverTogether({
        {"resultUpdateCharacterVitalsById",
         json::parse(R"([{"character_id":"npc-wolf-1","vital_hp":24,"attacker_id":"c-1001","ability_id":"bash"}])")},
        {"resultApplyEffect", json::parse(R"({"target_id":"npc-wolf-1","type":"stagger","duration":800})")},
    });
    expectFloating("6", 0, wolf, "stun hit");
    EXPECT_GT(particlesNear("melee_stun", wolf), 0);
    // It crackles while it runs, 800 ms of the scene's clock.
    int crackles = particlesNear("melee_stun_crackle", wolf, 80);
    for (const std::int64_t end = clock.now() + 800; crackles == 0 && clock.now() < end;) {
        step(*app);
        crackles = particlesNear("melee_stun_crackle", wolf, 80);
    }
    EXPECT_GT(crackles, 0);

    // The killing blow: the melee burst and then the death puff.
    deliver("resultUpdateCharacterVitalsById",
            json::parse(R"([{"character_id":"npc-wolf-1","vital_hp":0,"attacker_id":"c-1001","ability_id":"strike"}])"));
    expectFloating("24", 0, wolf, "killing blow");
    EXPECT_GT(particlesNear("melee_regular", wolf), 0);
    EXPECT_GT(particlesNear("death_poof", wolf), 0);
}

TEST_F(WorldSceneResultsTest, ReplacePromptAndConsumableCooldowns) {
    ConfirmPrompt& prompt = *scene->widgets().confirmPrompt;
    const json occupied = json::parse(R"([{"action":"resultEquipmentAction","message":{"status":"slot_occupied",
        "current_item":{"name":"Old Sword"},"new_item":{"name":"New Sword"},"inventory_item_id":"inv-1"}}])");
    deliver("resultsV1", occupied, true);
    ASSERT_TRUE(prompt.visible);
    EXPECT_EQ(prompt.purpose, ConfirmPurpose::ReplaceEquipped);
    EXPECT_EQ(prompt.message, "Replace Old Sword with New Sword?");
    EXPECT_EQ(prompt.subjectId, "inv-1");
    const ui::Rect button = prompt.confirmButton->rect;
    mouseClick(button.x + button.w / 2, button.y + button.h / 2);
    ASSERT_TRUE(stepUntilReceived("requestEquipItem"));
    const json sent = json::parse(receivedNamed("requestEquipItem").back()[0].get<std::string>());
    EXPECT_EQ(sent, json::parse(R"({"inventory_item_id":"inv-1","force":true})"));
    EXPECT_FALSE(prompt.visible);

    // A prompt open for something else is left alone.
    prompt.show(ConfirmPurpose::StudyItem, "Study it?", "Study", "inv-2", [](const std::string&) {});
    deliver("resultsV1", occupied);
    EXPECT_EQ(prompt.purpose, ConfirmPurpose::StudyItem);
    EXPECT_EQ(prompt.subjectId, "inv-2");
    prompt.dismiss();

    // The sample world answers drinking its health potion with a 12 s potion cooldown.
    ASSERT_TRUE(scene->gameSession().requestUseConsumable("inv-2"));
    ASSERT_TRUE(stepUntil([&] { return chatCount("You use the Health Potion.") == 1; }));
    const std::int64_t left = scene->consumableCooldowns().secondsLeft(game::ConsumableKind::Potion, clock.now());
    EXPECT_TRUE(left == 11 || left == 12) << left;
    EXPECT_EQ(scene->consumableCooldowns().secondsLeft(game::ConsumableKind::Food, clock.now()), 0);
}

// The server hits and heals the wolf, enrages it, and the own character evades: each text rises
// over its character in its kind's colour. Each result is sent once and its text looked at in its
// first frame: results repeated on the server's timers pile up on a slow machine, whose scene clock
// falls behind them, until the stack climbs out of view.
TEST_F(WorldSceneResultsTest, FloatingTextsAreDrawnInTheirKindsColoursOverTheCharacters) {
    frames(5);
    const assets::Image before = drawnFrame();
    struct Colour {
        int r, g, b;
    };
    auto matching = [](const assets::Image& image, Colour c, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, static_cast<int>(image.height)); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, static_cast<int>(image.width)); ++x) {
                const Rgb p = pixel(image, x, y);
                if (std::abs(p.r - c.r) <= 20 && std::abs(p.g - c.g) <= 20 && std::abs(p.b - c.b) <= 20) ++count;
            }
        }
        return count;
    };
    const struct Case {
        const char* what;
        const char* result;
        const char* payload;
        int kind;
        Colour colour;
    } cases[] = {
        {"a hit on the wolf", "resultUpdateCharacterVitalsById", R"([{"character_id":"npc-wolf-1","vital_hp":12}])", 0,
         {255, 68, 68}},
        {"a heal of the wolf", "resultUpdateCharacterVitalsById", R"([{"character_id":"npc-wolf-1","vital_hp":27}])", 1,
         {68, 170, 255}},
        {"an Evade over the own character", "resultCombatText", R"({"character_id":"c-1001","kind":"evade"})", 11,
         {224, 224, 224}},
        {"Enraged! over the wolf", "resultNpcEnrage", R"({"character_id":"npc-wolf-1","enraged":true})", 12,
         {232, 32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t seen = std::ranges::count(texts().entries(), c.kind, &game::FloatingTexts::Entry::kind);
        emit(c.result, json::parse(c.payload), true);
        ASSERT_TRUE(stepUntil([&] {
            return static_cast<std::size_t>(std::ranges::count(texts().entries(), c.kind,
                                                               &game::FloatingTexts::Entry::kind)) > seen;
        }));
        // The newest text of the kind, fully opaque in its first 900 ms.
        const game::FloatingTexts::Entry* entry = nullptr;
        for (const auto& e : texts().entries())
            if (e.kind == c.kind) entry = &e;
        ASSERT_NE(entry, nullptr);
        const auto motion = game::FloatingTexts::motion(*entry, clock.now());
        ASSERT_TRUE(motion.visible);
        EXPECT_GE(motion.alpha, 1);
        const assets::Image after = drawnFrame();
        keepPicture(after, "world-scene-floating-text-" + std::to_string(c.kind) + ".png");
        const auto at = scene->overlayCamera().worldToScreen(entry->x + entry->xJitter, entry->y);
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y - motion.rise + entry->yOffset);
        const int shown = matching(after, c.colour, x - 40, y - 16, x + 40, y + 24);
        const int behind = matching(before, c.colour, x - 40, y - 16, x + 40, y + 24);
        EXPECT_GE(shown - behind, 4) << '"' << entry->text << "\" at " << x << "," << y;
    }
}

TEST_F(WorldSceneResultsTest, UnreadablePayloadsChangeNothing) {
    const char* names[] = {
        "resultSaveAbilityBar", "resultMountFailed", "resultStudyItem", "resultUseConsumable", "resultMoveInventoryItem",
        "resultsV1", "resultWorldChat", "resultGuildChat", "resultWarZoneAnnounce", "resultUpdateCharacterVitalsById",
        "resultCombatText", "resultNpcEnrage", "resultApplyEffect", "resultSkillGain", "resultAcceptQuest",
        "resultTurnInQuest", "resultQuestMarkerUpdate", "resultCollectionNewEntry", "resultSmeltComplete",
        "resultMineStart", "resultHarvestStart", "resultCraftCancelled", "resultMineHit",
        "resultCreateCharacterInventoryItem"};
    const char* effects[] = {"hit_spark", "crit_burst", "heal_orbs", "death_poof", "melee_regular",
                             "level_up",  "mine_chip",  "forage_gather"};
    const auto effectShown = [&] {
        for (const char* effect : effects)
            if (particlesNear(effect, anchorOf(kOwn), 500) > 0) return true;
        return false;
    };
    for (const char* name : names) {
        const std::size_t chatBefore = chat().tab(0).size();
        const std::int64_t since = clock.now();
        const std::int32_t notices = scene->notice().showCount;
        emit(name, "{not json");
        emit(name, 42);
        deliver(name, json::array({"x"}));
        EXPECT_EQ(chat().tab(0).size(), chatBefore + 1) << name << ": only the marker";
        for (const auto& entry : texts().entries()) EXPECT_LT(entry.startMs, since) << name << ": " << entry.text;
        EXPECT_EQ(scene->notice().showCount, notices) << name;
        EXPECT_FALSE(effectShown()) << name;
    }
    EXPECT_FALSE(scene->widgets().confirmPrompt->visible);
    EXPECT_EQ(scene->consumableCooldowns().potionReadyAt, 0);
}

// JSON text of JSON text is parsed once for every row, the loot rows too: what is left is a
// string, which opens, changes and closes nothing.
TEST_F(WorldSceneResultsTest, DoublyEncodedLootPayloadsAreIgnored) {
    const auto twice = [](const char* text) { return json(std::string(text)); };  // sent as text once more
    const game::LootState& loot = scene->lootState();
    deliver("resultLootCorpse", twice(R"({"corpse_id":"npc-wolf-2","corpse_name":"Old Wolf","inventory_items":[]})"),
            true);
    EXPECT_FALSE(loot.isOpen());

    ASSERT_TRUE(scene->gameSession().requestLootCorpse("npc-wolf-2"));
    ASSERT_TRUE(stepUntil([&] { return loot.isOpen(); }));
    ASSERT_EQ(loot.corpse()->items.size(), 2u);
    const std::int32_t changes = loot.changeCount();
    deliver("resultLootCorpseItemTaken", twice(R"({"corpse_id":"npc-wolf-2","inventory_item_id":"loot-1"})"), true);
    deliver("resultRemoveCharacter", twice(R"({"character_id":"npc-wolf-2"})"), true);
    EXPECT_TRUE(loot.isOpen());
    EXPECT_EQ(loot.changeCount(), changes);

    // Encoded once, the same payloads take effect.
    deliver("resultLootCorpseItemTaken", json::parse(R"({"corpse_id":"npc-wolf-2","inventory_item_id":"loot-1"})"),
            true);
    EXPECT_EQ(loot.corpse()->items.size(), 1u);
    deliver("resultRemoveCharacter", json::parse(R"({"character_id":"npc-wolf-2"})"), true);
    EXPECT_FALSE(loot.isOpen());
}

// A zone change takes every enrage glow along, whatever its payload.
TEST_F(WorldSceneResultsTest, AZoneChangeThatDoesNotParseStillClearsTheEnrageGlows) {
    deliver("resultNpcEnrage", json::parse(R"({"character_id":"npc-wolf-1","enraged":true})"));
    ASSERT_TRUE(scene->enrageGlowing());
    deliver("resultZoneChange", "{not json");
    EXPECT_FALSE(scene->enrageGlowing());
}

}  // namespace
}  // namespace talmire::app
