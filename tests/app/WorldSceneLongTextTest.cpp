#include "app/world/WorldScene.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALMIRE_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALMIRE_UNDER_ASAN 1
#endif
#if TALMIRE_UNDER_ASAN
#include <sanitizer/allocator_interface.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "WorldSceneFixture.h"
#include "app/panels/GuildPanel.h"
#include "app/world/GameSession.h"
#include "app/world/ReLoginPrompt.h"
#include "game/combat/AbilityTargeting.h"
#include "game/social/ChatLog.h"
#include "game/world/World.h"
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
// Under the sanitizers, the frame that takes in a 15 MB text still copies it into its record and
// its window, every byte checked: 110 to 290 ms of main-thread CPU on a loaded machine. There the
// frames are watched at 100 kB only, the 15 MB text for memory.
#if TALMIRE_UNDER_ASAN
bool framesWatchedAt(std::int64_t bytes) { return bytes < kHugeTextBytes; }
#else
bool framesWatchedAt(std::int64_t) { return true; }
#endif
// The longest a frame may work on the main thread while a hostile text is handled and drawn;
// met with room under the sanitizers.
constexpr std::int64_t kLongestHandledFrameUs = 250'000;
constexpr std::int64_t kMostAddedResidentBytes = 100'000'000;

std::int64_t mainThreadCpuUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// Resident memory once the allocator has handed back what it holds free; under AddressSanitizer,
// whose quarantine keeps freed blocks resident for a while, the bytes the program holds.
std::int64_t residentBytesNow() {
#if TALMIRE_UNDER_ASAN
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
#endif
}

// Hostile texts and floods through the development server, each watched on the scene's frames:
// the main thread's CPU time of every frame (what the pacing sleeps and a loaded machine's waits
// leave out) while the result is handled and drawn, and resident memory where the case is about
// memory. What the server sent is kept as sent.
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
        const std::int64_t before = mainThreadCpuUs();
        WorldSceneTest::step(app, ms);
        longestFrameUs = std::max(longestFrameUs, mainThreadCpuUs() - before);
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
        longestFrameUs = 0;
        ASSERT_TRUE(stepUntil(done, std::chrono::seconds(180)));
        frames(after);
    }

    void report(const char* what, std::int64_t residentBefore) {
        const double added = static_cast<double>(residentBytesNow() - residentBefore) / 1e6;
        std::printf("[figures] %s: longest frame %.1f ms of main-thread CPU, resident %+.1f MB\n", what,
                    static_cast<double>(longestFrameUs) / 1000.0, added);
        RecordProperty("longest_frame_us", std::to_string(longestFrameUs));
    }

    WorldScene* scene = nullptr;
    std::int64_t longestFrameUs = 0;
};

TEST_F(WorldSceneLongTextTest, AnotherPlayersHugeNameIsKeptButLaidOutOnlyAsFarAsItShows) {
    const game::Character& own = *world().findCharacter(kOwn);
    const double x = own.x, y = own.y;
    const std::string zone = own.zone_id;
    for (const std::int64_t bytes : {kLongTextBytes, kHugeTextBytes}) {
        const std::string id = "p-long-" + std::to_string(bytes);
        const std::int64_t before = residentBytesNow();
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
        report(("name of " + std::to_string(bytes) + " bytes, plate and target frame").c_str(), before);
        if (framesWatchedAt(bytes)) {
            EXPECT_LE(longestFrameUs, kLongestHandledFrameUs);
        }
        if (bytes == kHugeTextBytes) {
            EXPECT_LE(residentBytesNow() - before, kMostAddedResidentBytes);
        }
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
            const std::int64_t before = residentBytesNow();
            const std::size_t lines = scene->chat().tab(0).size();
            emitLong(c.result, c.payload, bytes, "The keep! ");
            watch([&] { return scene->chat().tab(0).size() > lines; });
            const game::ChatMessage& last = scene->chat().tab(0).back();
            EXPECT_EQ(static_cast<std::int64_t>(last.text.size()), bytes) << what;
            report(what.c_str(), before);
            if (framesWatchedAt(bytes)) {
                EXPECT_LE(longestFrameUs, kLongestHandledFrameUs) << what;
            }
            if (bytes == kHugeTextBytes) {
                EXPECT_LE(residentBytesNow() - before, kMostAddedResidentBytes) << what;
            }
        }
    }
}

TEST_F(WorldSceneLongTextTest, AGuildsHugeMessageOfTheDayIsWrappedAsFarAsItShows) {
    pressKey(SDLK_g);
    for (const std::int64_t bytes : {kLongTextBytes, kHugeTextBytes}) {
        const std::string what = "message of the day of " + std::to_string(bytes) + " bytes";
        const std::int64_t before = residentBytesNow();
        emitLong("resultGuildInfo",
                 {{"guild_id", "g-" + std::to_string(bytes)}, {"name", "Night Watch"}, {"tag", "NW"}, {"motd", kMarker},
                  {"rank_id", 1}},
                 bytes, "Hold the gate ");
        watch([&] { return world().guild && world().guild->guild_id == "g-" + std::to_string(bytes); });
        EXPECT_TRUE(scene->widgets().guildPanel->visible);
        EXPECT_EQ(static_cast<std::int64_t>(world().guild->motd.size()), bytes / 14 * 14) << what;
        report(what.c_str(), before);
        if (framesWatchedAt(bytes)) {
            EXPECT_LE(longestFrameUs, kLongestHandledFrameUs) << what;
        }
        if (bytes == kHugeTextBytes) {
            EXPECT_LE(residentBytesNow() - before, kMostAddedResidentBytes) << what;
        }
    }
}

TEST_F(WorldSceneLongTextTest, ALongEndOfSessionMessageWrapsInsideThePrompt) {
    const json reply = control("POST", "redirect",
                               {{"reason", "restart"}, {"message", kMarker},
                                {"expand", {{kMarker, {{"unit", "The realm restarts at https://example.test/ "},
                                                       {"bytes", 100'000}}}}}});
    ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
    ReLoginPrompt& prompt = *scene->widgets().reloginPrompt;
    watch([&] { return prompt.visible && prompt.statusLabel->text.size() > 50'000; });
    EXPECT_LE(longestFrameUs, kLongestHandledFrameUs);
    report("100 kB end-of-session message", residentBytesNow());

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
    ASSERT_TRUE(stepUntil([&] { return world().effects.effectsOf(kWolf).size() == kKinds; },
                          std::chrono::seconds(180)));
    longestFrameUs = 0;
    frames(40);
    report("3,000 effect kinds on one character, drawn", residentBytesNow());
    EXPECT_LE(longestFrameUs, kLongestHandledFrameUs);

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
    ASSERT_TRUE(stepUntil(allGivenUp, std::chrono::seconds(60), 100));
    const auto given = fetches();
    frames(100);
    // The wolf may walk, bringing other icons of its row onto the screen; those that gave up stay given up.
    const auto later = fetches();
    for (const auto& [path, count] : given) {
        EXPECT_EQ(count, kAttemptsOfOneFetch) << path;
        EXPECT_EQ(later.at(path), count) << path << ": failed icons are not fetched again";
    }
    // About 37 icons fit across the screen at once, and the walking wolf brings more into view
    // over the test's frames; every kind fetched would be all 3,000.
    EXPECT_LT(later.size(), static_cast<std::size_t>(kKinds / 5)) << "only the icons on screen are drawn";
}

}  // namespace
}  // namespace talmire::app
