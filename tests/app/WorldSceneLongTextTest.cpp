#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "WorldSceneFixture.h"
#include "app/panels/GuildPanel.h"
#include "app/session/GameSession.h"
#include "app/world/ReLoginPrompt.h"
#include "core/JsonFields.h"
#include "game/play/AbilityTargeting.h"
#include "game/social/ChatLog.h"
#include "game/world/World.h"
#include "support/AllocationCounter.h"
#include "support/ResidentMemory.h"
#include "ui/Label.h"

namespace talmire::app {
namespace {

using json = nlohmann::json;

// The server grows every string equal to this into the text asked for.
constexpr const char* kMarker = "@@long@@";
// Texts of 100 kB (laid out whole, one took seconds a frame) and of 15 MB, each watched for
// frames; the 15 MB one for memory too. The transport parses a result's JSON on its network
// thread, so no frame waits for it.
constexpr std::int64_t kLongTextBytes = 100'000;
constexpr std::int64_t kHugeTextBytes = 15'000'000;
// What the main thread may allocate in one frame while a text is taken in and drawn: the first
// record that keeps the text takes it out of the decoded message, so a copy is made only for each
// further record (the chat log keeps a line twice, in All and in its own tab), and beside them
// what a frame of this scene allocates anyway (at most 0.8 MB measured, the 100 kB copies
// included). A window that kept or laid out the whole text, or a reader that copied the payload
// or the text, would add a copy of 15 MB.
constexpr std::int64_t kFrameAllocationBytes = 2'000'000;
std::int64_t mostAllocatedInAFrameFor(std::int64_t bytes, int copies) { return copies * bytes + kFrameAllocationBytes; }
// What taking in a 15 MB text may add to the process's memory: 101 to 106 MB measured in the
// plain build, the transfer's buffers, the decoded message and the records' copies together
// (the allocator keeps what is freed for reuse, so this is the most held on the way), with a
// quarter for headroom. Under AddressSanitizer the bytes held are measured, which are fewer.
constexpr std::int64_t kMostAddedResidentBytes = 130'000'000;
// Hostile texts and floods through the development server, each watched on the scene's frames:
// the bytes the main thread allocates in each frame while the result is handled and drawn (a copy
// of the text, or a layout of all of it, shows there whatever the machine's speed), and resident
// memory where the case is about memory. What the server sent is kept as sent.
class WorldSceneLongTextTest : public WorldSceneTest {
protected:
    static constexpr const char* kOwn = "c-1001";
    static constexpr const char* kWolf = "npc-wolf-1";

    void SetUp() override {
        WorldSceneTest::SetUp();
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(stepUntil([&] { return world().findCharacter(kOwn) && world().findCharacter(kWolf); }));
        frames(10);
    }

    void step(App& app, std::int64_t ms = 40) override {
        const std::int64_t before = testsupport::threadAllocatedBytes();
        WorldSceneTest::step(app, ms);
        mostAllocatedInAFrame = std::max(mostAllocatedInAFrame, testsupport::threadAllocatedBytes() - before);
    }

    game::World& world() const { return scene->gameSession().world; }

    // The result with every kMarker grown to `bytes` of `unit`.
    void emitLong(const std::string& name, const json& payload, std::int64_t bytes, const std::string& unit = "Wolf ") {
        const json reply = control("POST", "emit",
                                   {{"name", name}, {"payload", payload},
                                    {"expand", {{kMarker, {{"unit", unit}, {"bytes", bytes}}}}}});
        ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
    }

    // Frames until `done`, then `after` more with the result on screen, from a fresh watch.
    void watch(const std::function<bool()>& done, int after = 25) {
        mostAllocatedInAFrame = 0;
        ASSERT_TRUE(stepUntil(done));
        frames(after);
    }

    void report(const std::string& what, std::int64_t residentBefore) {
        const double added = static_cast<double>(testsupport::residentBytes() - residentBefore) / 1e6;
        std::printf("[figures] %s: at most %.3f MB allocated by the main thread in a frame, resident %+.1f MB\n",
                    what.c_str(), static_cast<double>(mostAllocatedInAFrame) / 1e6, added);
        RecordProperty("most_allocated_in_a_frame", std::to_string(mostAllocatedInAFrame));
    }

    // The figures of a text of `bytes` taken in and drawn, checked against their bounds;
    // `copies` is how many records keep a copy of the text beside the one that took it.
    void check(const std::string& what, std::int64_t bytes, int copies, std::int64_t residentBefore) {
        report(what, residentBefore);
        EXPECT_LE(mostAllocatedInAFrame, mostAllocatedInAFrameFor(bytes, copies)) << what;
        if (bytes == kHugeTextBytes) {
            EXPECT_LE(testsupport::residentBytes() - residentBefore, kMostAddedResidentBytes) << what;
        }
    }

    WorldScene* scene = nullptr;
    std::int64_t mostAllocatedInAFrame = 0;
};

TEST_F(WorldSceneLongTextTest, AnotherPlayersHugeNameIsKeptButLaidOutOnlyAsFarAsItShows) {
    const game::Character& own = *world().findCharacter(kOwn);
    const double x = own.x, y = own.y;
    const std::string zone = own.zone_id;
    for (const std::int64_t bytes : {kLongTextBytes, kHugeTextBytes}) {
        const std::string id = "p-long-" + std::to_string(bytes);
        const std::int64_t before = testsupport::residentBytes();
        emitLong("resultAddCharacter",
                 {{"id", id}, {"name", kMarker}, {"type", "player"}, {"zone_id", zone}, {"x", x + 40}, {"y", y},
                  {"vital_hp", 30}, {"vital_hp_max", 30}},
                 bytes);
        watch([&] { return world().findCharacter(id) != nullptr; });
        const game::Character* longName = world().findCharacter(id);
        ASSERT_NE(longName, nullptr);
        EXPECT_EQ(static_cast<std::int64_t>(longName->name.size()), bytes);
        EXPECT_TRUE(longName->name.starts_with("Wolf Wolf "));

        // Selected, it fills the target frame's name too.
        ASSERT_EQ(scene->targetingModel().selectTarget(world(), id), 0);
        frames(25);
        check("name of " + std::to_string(bytes) + " bytes, plate and target frame", bytes, 0, before);
    }
}

TEST_F(WorldSceneLongTextTest, HugeChatLinesAndWarZoneNoticesAreKeptAndWrappedAsFarAsTheyShow) {
    const struct Case {
        const char* result;
        json payload;
    } cases[] = {
        {"resultSendMessage", {{"channel", "world"}, {"name", "Bo"}, {"message", kMarker}}},
        {"resultWarZoneAnnounce", {{"message", kMarker}}},
    };
    for (const Case& c : cases) {
        for (const std::int64_t bytes : {kLongTextBytes, kHugeTextBytes}) {
            const std::string what = std::string(c.result) + " of " + std::to_string(bytes) + " bytes";
            const std::int64_t before = testsupport::residentBytes();
            const std::size_t lines = scene->chat().tab(0).size();
            emitLong(c.result, c.payload, bytes, "The keep! ");
            watch([&] { return scene->chat().tab(0).size() > lines; });
            const game::ChatMessage& last = scene->chat().tab(0).back();
            EXPECT_EQ(static_cast<std::int64_t>(last.text.size()), bytes) << what;
            check(what, bytes, 1, before);
        }
    }
}

TEST_F(WorldSceneLongTextTest, HugeJsonTextsAreParsedWhereTheyAreDecodedAndNeverOnTheMainThread) {
    const struct Case {
        const char* what;
        const char* result;
        json payload;  // kMarker grown to 15 MB of `unit`
        bool asText;
        const char* unit;
    } cases[] = {
        {"valid text", "resultSendMessage", {{"channel", "world"}, {"name", "Bo"}, {"message", kMarker}}, true, "The keep! "},
        {"invalid text", "resultWarZoneAnnounce", kMarker, false, "[1],"},
        {"text of a string", "resultQuestDialogue", kMarker, true, "Hold the gate "},
    };
    net::GameConnection& connection = scene->gameSession().connection;
    for (const Case& c : cases) {
        const std::size_t lines = scene->chat().tab(0).size();
        const std::int64_t unparsed = connection.unparsedPayloads();
        const std::uint64_t parses = core::boundedParsesOnThisThread();
        const json reply = control("POST", "emit",
                                   {{"name", c.result}, {"payload", c.payload}, {"asText", c.asText},
                                    {"expand", {{kMarker, {{"unit", c.unit}, {"bytes", kHugeTextBytes}}}}}});
        ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
        watch([&] { return scene->chat().tab(0).size() > lines || connection.unparsedPayloads() > unparsed; }, 5);
        EXPECT_EQ(core::boundedParsesOnThisThread() - parses, 0u) << c.what;
        EXPECT_EQ(connection.unparsedPayloads() - unparsed, c.asText && c.payload.is_object() ? 0 : 1) << c.what;
    }
}

// An ability's particle configuration is JSON text that the main thread parses where the ability
// is read: one of megabytes is left out unparsed, with one warning for the result that carries
// it; a use that carries its definition is read once for the world, the sounds and the visuals.
TEST_F(WorldSceneLongTextTest, AHugeParticleConfigurationCostsTheMainThreadNoParse) {
    constexpr std::int64_t kConfigBytes = 3'000'000;
    const game::Character& own = *world().findCharacter(kOwn);
    const auto ability = [](const char* config) {
        return json{{"id", "hostile"}, {"name", "Hostile Bolt"}, {"is_spell", true},
                    {"spell_particle_type", "arcane"}, {"spell_particle_config", config}};
    };
    const auto use = [&](const char* config) {
        json payload = ability(config);
        payload.update({{"character_id", kOwn}, {"ability_id", "hostile"}, {"target_x", own.x + 40}, {"target_y", own.y}});
        return payload;
    };
    const auto known = [&](std::int32_t) { return world().findAbility("hostile") != nullptr; };
    const auto used = [&](std::int32_t usesBefore) { return world().abilityUseCount > usesBefore; };
    const struct Case {
        const char* result;
        json payload;
        std::function<bool(std::int32_t usesBefore)> applied;
        std::uint64_t parses;  // on the main thread
    } cases[] = {
        {"resultWorldState_Abilities", json::array({ability(kMarker)}), known, 0},
        {"resultUseAbility", use(kMarker), used, 0},
        {"resultUseAbility", use(R"({"count": 5})"), used, 1},
    };
    for (const Case& c : cases) {
        const std::string what = c.result + std::string(c.parses == 0 ? " with a huge configuration" : "");
        const std::int32_t uses = world().abilityUseCount;
        ::testing::internal::CaptureStderr();
        const std::uint64_t parses = core::boundedParsesOnThisThread();
        emitLong(c.result, c.payload, kConfigBytes, " ");
        watch([&] { return c.applied(uses); }, 5);
        EXPECT_EQ(core::boundedParsesOnThisThread() - parses, c.parses) << what;
        const std::string log = ::testing::internal::GetCapturedStderr();
        const std::string warning = std::string(c.result) + ": 1 ability particle configuration(s) of " +
                                    std::to_string(kConfigBytes) + " bytes left out";
        const std::size_t first = log.find(warning);
        EXPECT_EQ(first != std::string::npos, c.parses == 0) << what << ": " << log;
        if (first != std::string::npos) {
            EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << what << ": read once: " << log;
        }
    }
    ASSERT_NE(world().findAbility("hostile"), nullptr);
    EXPECT_FALSE(world().findAbility("hostile")->spell_particle_config.has_value());
}

// A result's particle texts together cost the main thread no more than one text within the
// bound: a list of many texts each just under it has the first parsed and the rest left out
// unparsed, with one warning for the list.
TEST_F(WorldSceneLongTextTest, ManyParticleTextsInOneListCostTheMainThreadOneTextsParse) {
    constexpr int kAbilities = 64;
    constexpr std::int64_t kConfigBytes = 60'000;
    json list = json::array();
    for (int i = 0; i < kAbilities; ++i)
        list.push_back({{"id", "many-" + std::to_string(i)}, {"name", "Bolt " + std::to_string(i)}, {"is_spell", true},
                        {"spell_particle_type", "arcane"}, {"spell_particle_config", kMarker}});
    const std::string last = "many-" + std::to_string(kAbilities - 1);
    ::testing::internal::CaptureStderr();
    const std::uint64_t parses = core::boundedParsesOnThisThread();
    emitLong("resultWorldState_Abilities", list, kConfigBytes, " ");
    watch([&] { return world().findAbility(last) != nullptr; }, 5);
    EXPECT_EQ(core::boundedParsesOnThisThread() - parses, 1u);
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string warning = "resultWorldState_Abilities: " + std::to_string(kAbilities - 1) +
                                " ability particle configuration(s) of " +
                                std::to_string((kAbilities - 1) * kConfigBytes) + " bytes left out";
    const std::size_t first = log.find(warning);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("particle configuration", first + warning.size()), std::string::npos) << "one warning: " << log;
}

// A server that sends uses with oversized particle texts again and again has the first warned of
// whole and the repeats summed, however fast they come.
TEST_F(WorldSceneLongTextTest, RepeatedUsesWithOversizedParticleTextsWriteOneWarningAndASum) {
    constexpr int kUses = 20;
    constexpr std::int64_t kConfigBytes = 70'000;
    const game::Character& own = *world().findCharacter(kOwn);
    const json use = {{"id", "hostile"}, {"name", "Hostile Bolt"}, {"is_spell", true},
                      {"spell_particle_type", "arcane"}, {"spell_particle_config", kMarker},
                      {"character_id", kOwn}, {"ability_id", "hostile"}, {"target_x", own.x + 40}, {"target_y", own.y}};
    const std::int32_t uses = world().abilityUseCount;
    ::testing::internal::CaptureStderr();
    const json reply = control("POST", "emit",
                               {{"name", "resultUseAbility"}, {"payload", use}, {"times", kUses},
                                {"expand", {{kMarker, {{"unit", " "}, {"bytes", kConfigBytes}}}}}});
    ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
    watch([&] { return world().abilityUseCount >= uses + kUses; }, 0);
    // The summary of the last repeats is written within a second of the scene's clock.
    frames(30);
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::size_t whole = 0;
    for (auto at = log.find("bytes left out"); at != std::string::npos; at = log.find("bytes left out", at + 1)) ++whole;
    EXPECT_EQ(whole, 1u) << log;
    std::int64_t summed = 0;
    const std::string part = "left out the ability particle configurations of ";
    for (auto at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
        summed += std::stoll(log.substr(at + part.size()));
    EXPECT_EQ(summed, kUses - 1) << log;
}

TEST_F(WorldSceneLongTextTest, AGuildsHugeMessageOfTheDayIsWrappedAsFarAsItShows) {
    pressKey(SDLK_g);
    for (const std::int64_t bytes : {kLongTextBytes, kHugeTextBytes}) {
        const std::string what = "message of the day of " + std::to_string(bytes) + " bytes";
        const std::int64_t before = testsupport::residentBytes();
        emitLong("resultGuildInfo",
                 {{"guild_id", "g-" + std::to_string(bytes)}, {"name", "Night Watch"}, {"tag", "NW"}, {"motd", kMarker},
                  {"rank_id", 1}},
                 bytes, "Hold the gate ");
        watch([&] { return world().guild && world().guild->guild_id == "g-" + std::to_string(bytes); });
        EXPECT_TRUE(scene->widgets().guildPanel->visible);
        EXPECT_EQ(static_cast<std::int64_t>(world().guild->motd.size()), bytes / 14 * 14) << what;
        // The guild's record takes it; the guild line queued for the chat and its second tab copy it.
        check(what, bytes, 2, before);
    }
}

TEST_F(WorldSceneLongTextTest, ALongEndOfSessionMessageWrapsInsideThePrompt) {
    const json reply = control("POST", "redirect",
                               {{"reason", "restart"}, {"message", kMarker},
                                {"expand", {{kMarker, {{"unit", "The realm restarts at https://example.test/ "},
                                                       {"bytes", kLongTextBytes}}}}}});
    ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
    ReLoginPrompt& prompt = *scene->widgets().reloginPrompt;
    watch([&] { return prompt.visible && prompt.statusLabel->text.size() > 50'000; });
    check("100 kB end-of-session message", kLongTextBytes, 1, testsupport::residentBytes());

    const ui::Rect box = prompt.statusLabel->rect;
    EXPECT_TRUE(prompt.statusLabel->wrap);
    EXPECT_GE(box.x, prompt.rect.x);
    EXPECT_LE(box.x + box.w, prompt.rect.x + prompt.rect.w);
    keepPicture(drawnFrame(), "long-session-end-message.png");
}

TEST_F(WorldSceneLongTextTest, AFloodOfEffectKindsFetchesEachIconOnceAndDrawsOnlyTheIconsOnScreen) {
    constexpr int kKinds = 3000;
    const json reply = control("POST", "emit",
                               {{"name", "resultApplyEffect"},
                                {"payload", {{"target_id", kWolf}, {"type", "flood-{n}"}, {"duration", 0}}},
                                {"numbered", true},
                                {"times", kKinds}});
    ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
    ASSERT_TRUE(stepUntil([&] { return world().effects.effectsOf(kWolf).size() == kKinds; }));
    mostAllocatedInAFrame = 0;
    frames(40);
    report("3,000 effect kinds on one character, drawn", testsupport::residentBytes());

    // No kind has an icon on the server: each drawn kind is asked for once (a missing file is
    // not asked for again), and a failed one is not asked for again.
    constexpr int kAttemptsOfOneFetch = 1;
    const auto fetches = [&] {
        std::map<std::string, int> byPath;
        const auto requests = server->devServer().requests();
        EXPECT_TRUE(requests.has_value()) << requests.error();
        if (!requests) return byPath;
        for (const json& request : *requests) {
            const std::string url = request.value("url", "");
            if (const auto at = url.find("img/ui/effects/flood-"); at != std::string::npos) ++byPath[url.substr(at)];
        }
        return byPath;
    };
    const auto allGivenUp = [&] {
        const auto byPath = fetches();
        return !byPath.empty() && std::ranges::all_of(byPath, [](const auto& e) { return e.second >= kAttemptsOfOneFetch; });
    };
    ASSERT_TRUE(stepUntil(allGivenUp, 100));
    const auto given = fetches();
    frames(100);
    // The wolf may walk, bringing other icons of its row onto the screen; those that gave up stay given up.
    const auto later = fetches();
    for (const auto& [path, count] : given) {
        EXPECT_EQ(count, kAttemptsOfOneFetch) << path;
        EXPECT_EQ(later.at(path), count) << path << ": failed icons are not fetched again";
    }
    // The row is centred on the wolf and about 37 icons fit across the screen. While the kinds
    // arrive the row grows from its middle, so each frame shows the icons around the middle of
    // what has arrived: how many frames the arrival takes (the machine's speed) decides how many
    // of those are seen, but never more than the first half of the row and a screen's width
    // beyond it. Every kind fetched would be all 3,000.
    constexpr std::size_t kIconsAcrossTheScreen = 40;
    EXPECT_LE(later.size(), static_cast<std::size_t>(kKinds / 2) + kIconsAcrossTheScreen)
        << "only the icons on screen are drawn";
}

}  // namespace
}  // namespace talmire::app
