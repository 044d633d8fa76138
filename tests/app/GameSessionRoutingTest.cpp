// The game session on a scripted transport: when it enters the world, what a failed playlist
// save does, and which chat lines it reports as unsent.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "SessionFeed.h"
#include "core/Files.h"
#include "core/SettledPayload.h"
#include "support/AllocationCounter.h"
#include "support/TempDir.h"

namespace talmire::app {
namespace {

using State = net::GameConnection::State;
using testing::SessionFeed;

// The own-character result naming c-1001, kept as JSON text, so it is pushed as a string payload
// the session has to parse.
const json kMine = json{{"character_id", "c-1001"}, {"zone_id", "z"}}.dump();
// A character list that includes the own character c-1001 next to an npc. It is the list that lets
// the entry complete.
const json kWithMe = json::array({{{"id", "c-1001"}, {"type", "player"}}, {{"id", "npc"}, {"type", "npc_monster"}}}).dump();
// The same list without c-1001. The own character is known but missing from the list, so entry
// must not happen.
const json kWithoutMe = json::array({{{"id", "npc"}, {"type", "npc_monster"}}}).dump();

// Keeps only frames starting with "42", the Socket.IO event packet over an Engine.IO message.
// Handshake and ping frames the transport sent therefore never count as sent requests.
std::vector<std::string> sentEvents(SessionFeed& feed) {
    std::vector<std::string> events;
    for (auto& frame : feed.transport().takeSent())
        if (frame.starts_with("42")) events.push_back(frame);
    return events;
}

// Each case pushes its results one frame at a time and then checks whether the session reached
// InWorld. Entry needs both the own-character result and a character list that contains c-1001, in
// either order. An own character alone, or a list without it, keeps the session out of the world.
TEST(GameSessionRouting, EntersTheWorldOnlyWithTheCharacterListAndTheOwnCharacter) {
    // One scenario: a label for failure output, the results to push in order, and whether the
    // session must end up InWorld.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, json>> results;
        bool enters;
    } cases[] = {
        {"own character, then the list", {{"resultWorldState_MyCharacter", kMine}, {"resultWorldState_Characters", kWithMe}}, true},
        {"the list, then the own character", {{"resultWorldState_Characters", kWithMe}, {"resultWorldState_MyCharacter", kMine}}, true},
        {"own character missing from the list", {{"resultWorldState_MyCharacter", kMine}, {"resultWorldState_Characters", kWithoutMe}}, false},
        {"no list", {{"resultWorldState_MyCharacter", kMine}}, false},
    };
    // A fresh feed per case, so a result applied in one case cannot help the next one enter.
    for (const auto& c : cases) {
        SessionFeed feed;
        // An update after each push puts every result in a frame of its own. That is what makes
        // the two orderings differ.
        for (const auto& [name, payload] : c.results) {
            feed.push(name, payload);
            feed.session().update();
        }
        // One more frame after the last result, so anything the previous frame queued is handled
        // before the state is read.
        feed.session().update();
        EXPECT_EQ(feed.session().connection.state() == State::InWorld, c.enters) << c.what;
    }
}

// A character list received while already in the world is applied but not remembered as bootstrap
// input. After a reconnection the session waits in Bootstrapping until a new list comes, even
// though the own character is still known.
TEST(GameSessionRouting, CharacterListOutsideTheBootstrapDoesNotCountForTheNextEntry) {
    SessionFeed feed;
    auto& game = feed.session();
    // Both results in one frame are enough to enter.
    feed.push("resultWorldState_MyCharacter", kMine);
    feed.push("resultWorldState_Characters", kWithMe);
    game.update();
    ASSERT_EQ(game.connection.state(), State::InWorld);
    // In the world, a fresh list is only applied; after a reconnection the entry waits for a new one.
    feed.push("resultWorldState_Characters", kWithMe);
    game.update();
    // The transport reports a close, and the next update moves the connection to
    // WaitingToReconnect.
    feed.transport().closed("reset");
    game.update();
    ASSERT_EQ(game.connection.state(), State::WaitingToReconnect);
    // 1000 ms on the fake clock is enough for the reconnect wait to end, so the next update opens
    // a new link.
    feed.clock.advance(1000);
    game.update();
    // The server side of the new handshake: an Engine.IO open packet with a session id and ping
    // settings, then "40", the Socket.IO connect.
    feed.transport().text(R"(0{"sid":"t","pingInterval":25000,"pingTimeout":20000})");
    feed.transport().text("40");
    // Two frames: one handles the handshake, the next sends or handles whatever the first queued.
    game.update();
    game.update();
    // The old list does not count, so the session stays in Bootstrapping.
    EXPECT_EQ(game.connection.state(), State::Bootstrapping) << "the own character is known, the list is not new";
    // Only a list received on this connection completes the entry.
    feed.push("resultWorldState_Characters", kWithMe);
    game.update();
    EXPECT_EQ(game.connection.state(), State::InWorld);
}

// A reply marked unchanged writes nothing, and a reply with new playlists is saved to the set
// path. When the save fails, one warning is logged and the playlists stay in memory. The save is
// not tried again on later unchanged replies.
TEST(GameSessionRouting, PlaylistsAreSavedWhenTheyChangeAndAFailedSaveIsLogged) {
    auto temp = testsupport::TempDir::create();
    ASSERT_TRUE(temp);
    const json playlists =
        json{{"version", "v2"}, {"playlists", json::array({{{"id", "p"}, {"name", "P"}, {"sounds", json::array()}}})}}
            .dump();
    {
        SessionFeed feed;
        const auto path = temp->path() / "playlists.json";
        feed.session().setPlaylistsPath(path);
        // An unchanged reply carries no playlists, so the file must still not exist afterwards.
        feed.push("resultSoundPlaylists", json{{"unchanged", true}}.dump());
        feed.session().update();
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing changed, nothing written";
        // New playlists with version v2, which the save must write out.
        feed.push("resultSoundPlaylists", playlists);
        feed.session().update();
        const auto saved = core::readFileBytes(path);
        ASSERT_TRUE(saved);
        EXPECT_NE(saved->find("\"v2\""), std::string::npos);
    }
    {
        SessionFeed feed;
        // A regular file named "file" sits where the save path needs a directory, so writing under
        // it fails.
        ASSERT_TRUE(core::writeFileAtomically(temp->path() / "file", "x"));
        feed.session().setPlaylistsPath(temp->path() / "file" / "playlists.json");
        feed.push("resultSoundPlaylists", playlists);
        ::testing::internal::CaptureStderr();
        feed.session().update();
        feed.push("resultSoundPlaylists", json{{"unchanged", true}}.dump());
        feed.session().update();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("[warn] sound playlists: "), std::string::npos) << log;
        // The second search starts one past the first match. Finding nothing there proves exactly
        // one "sound playlists: " line was logged.
        EXPECT_EQ(log.find("sound playlists: ", log.find("sound playlists: ") + 1), std::string::npos)
            << "a failed save is not retried until the playlists change: " << log;
        EXPECT_EQ(feed.session().world.soundPlaylists.version, "v2") << "the playlists stay in memory";
    }
}

// Each payload is parsed once, on whichever thread decoded its frame. Text that parses to an
// object or array reaches listeners as a value. Anything else reaches them as an unparsed payload
// holding the original text, with one warning per result name.
TEST(GameSessionRouting, JsonTextReachesTheListenersParsedOnceWhereTheFrameIsDecoded) {
    const json chat{{"channel", "world"}, {"name", "Bo"}, {"message", "hi"}};
    struct Case {
        const char* name;
        json payload;
        json seen;               // what the listeners see, when it parses
        const char* unparsed;    // else the text they are left with
    } cases[] = {
        {"resultWorldChat", chat.dump(), chat, nullptr},
        {"resultQuestDialogue", "[1,2]", json::array({1, 2}), nullptr},
        {"resultWorldState_WorldTime", R"({"hour":7})", json{{"hour", 7}}, nullptr},
        {"resultWhisper", "not JSON", nullptr, "not JSON"},
        {"resultWorldChat", "{broken", nullptr, "{broken"},
        {"resultWorldChat", R"("a string")", nullptr, "a string"},
        {"resultGuildInfo", R"("{\"name\":\"twice\"}")", nullptr, R"({"name":"twice"})"},
    };
    // Decoded on a thread of its own, as the real transport does, and on the main thread.
    for (const bool decodedWhereRead : {true, false}) {
        SessionFeed feed;
        // When true, the transport parses texts on the thread that reads them, as the network
        // thread does. When false, parsing is left to the main thread's update.
        feed.transport().decodesTexts = decodedWhereRead;
        std::vector<json> seen;
        feed.session().listeners.push_back([&](std::string_view, const json& payload) { seen.push_back(payload); });
        // Frames are pushed from another thread and joined before the update, so every frame is
        // queued when the main thread pumps.
        std::thread reading([&] {
            for (const auto& c : cases) feed.push(c.name, c.payload);
        });
        reading.join();
        ::testing::internal::CaptureStderr();
        // Counts bounded parses done on this thread during the one update. With decoding where
        // read this must be 0; otherwise it is one per case, seven.
        const std::uint64_t parses = core::boundedParsesOnThisThread();
        feed.session().update();
        const std::uint64_t mainThreadParses = core::boundedParsesOnThisThread() - parses;
        const std::string log = ::testing::internal::GetCapturedStderr();
        // Every frame reaches the listeners, including the ones that do not parse.
        ASSERT_EQ(seen.size(), std::size(cases));
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const auto& c = cases[i];
            if (c.unparsed == nullptr) {
                EXPECT_EQ(seen[i], c.seen) << c.name << ", decoded where read: " << decodedWhereRead;
                continue;
            }
            // For "a string" and the double-encoded guild info, the text does parse, but to a
            // string. The listeners get that decoded string as unparsed text rather than a second
            // parse.
            EXPECT_EQ(core::unparsedPayloadText(seen[i]), c.unparsed) << c.name << ", decoded where read: " << decodedWhereRead;
            EXPECT_EQ(core::unparsedPayloadError(seen[i]), "invalid JSON") << c.name;
        }
        // Every frame's payload was parsed once, where it was decoded, and never again.
        EXPECT_EQ(mainThreadParses, decodedWhereRead ? 0u : std::size(cases)) << log;
        // Four of the seven do not yield an object or array: "not JSON", "{broken", and the two
        // texts that decode to plain strings.
        EXPECT_EQ(feed.session().connection.unparsedPayloads(), 4);
        // The warning names the result and the error.
        EXPECT_NE(log.find("[warn] payload of 'resultWhisper' is not JSON (invalid JSON)"), std::string::npos) << log;
        // resultWorldChat fails twice, "{broken" and the quoted string, yet only one warning is
        // logged for that name.
        EXPECT_EQ(log.find("payload of 'resultWorldChat' is not JSON", log.find("payload of 'resultWorldChat' is not JSON") + 1),
                  std::string::npos) << "once a name: " << log;
    }
}

// A long text is read where it lies by every listener; then the result's last reader takes it
// out of the payload: the World for a model result, the taker for any other. What the update
// allocates on this thread shows each copy of the text (the transport decoded the frame before,
// as its network thread does).
TEST(GameSessionRouting, ListenersReadALongTextAndItsLastReaderTakesIt) {
    // One million bytes, so any full copy of the text shows clearly in the allocation count.
    constexpr std::size_t kBytes = 1'000'000;
    const std::string text(kBytes, 'x');
    // Builds a reader that returns the length of the named character's name, or 0 when the World
    // has no such character.
    const auto nameOf = [](const char* id) {
        return [id](SessionFeed& feed) {
            const game::Character* character = feed.session().world.findCharacter(id);
            return character != nullptr ? character->name.size() : 0;
        };
    };
    // Filled by uiResultTaker for the chat case, the one result not kept by the World.
    std::string taken;
    struct Case {
        const char* name;
        json payload;
        const char* member;  // a JSON pointer to the long text
        // Reads back the length of the text as it was finally kept.
        std::function<std::size_t(SessionFeed&)> kept;
        // Full copies the update may make: one for the guild case, where the queued chat line
        // keeps the message of the day as well.
        int copies;  // made where a second record keeps the text
    } cases[] = {
        {"resultAddCharacter", json{{"id", "p-2"}, {"name", text}, {"type", "player"}}, "/name", nameOf("p-2"), 0},
        {"resultWorldState_Characters", json::array({json{{"id", "c-1001"}, {"name", text}, {"type", "player"}}}),
         "/0/name", nameOf("c-1001"), 0},
        // The guild line queued for the chat keeps the message of the day too.
        {"resultGuildInfo", json{{"guild_id", "g-1"}, {"name", "N"}, {"tag", "T"}, {"motd", text}, {"rank_id", 1}}, "/motd",
         [](SessionFeed& feed) { return feed.session().world.guild ? feed.session().world.guild->motd.size() : 0; }, 1},
        {"resultWorldChat", json{{"channel", "world"}, {"name", "Bo"}, {"message", text}}, "/message",
         [&](SessionFeed&) { return taken.size(); }, 0},
    };
    // Each payload is pushed once as a JSON value and once as JSON text. The text form is already
    // parsed by the transport before the measured update.
    for (const bool asText : {false, true}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.name) + (asText ? " as JSON text" : " as a JSON value");
            SessionFeed feed;
            // Parsing happens at push time, outside the allocation measurement.
            feed.transport().decodesTexts = true;
            std::vector<std::size_t> seen;
            const json::json_pointer at(c.member);
            // Two listeners, each recording the length at the JSON pointer. Both must see the
            // whole million bytes, so nothing is moved out before the last listener has read it.
            for (int i = 0; i < 2; ++i)
                feed.session().listeners.push_back([&](std::string_view, const json& payload) {
                    seen.push_back(payload.contains(at) ? payload.at(at).get_ref<const std::string&>().size() : 0);
                });
            taken.clear();
            // Moves the string out of the payload instead of copying it. The chat case's kept
            // length therefore comes from this variable.
            feed.session().uiResultTaker = [&](std::string_view, json& payload) {
                taken = std::move(payload.at(at).get_ref<std::string&>());
            };
            feed.push(c.name, asText ? json(c.payload.dump()) : c.payload);
            // Measures bytes allocated on this thread during the update only.
            const std::int64_t before = testsupport::threadAllocatedBytes();
            feed.session().update();
            const std::int64_t allocated = testsupport::threadAllocatedBytes() - before;
            EXPECT_EQ(seen, (std::vector<std::size_t>{kBytes, kBytes})) << what << ": every listener reads it whole";
            EXPECT_EQ(c.kept(feed), kBytes) << what;
            // The bound is copies × 1,000,000 + 500,000. The guild case may allocate under
            // 1,500,000 bytes; the others under 500,000, so any full copy of the text fails them.
            EXPECT_LT(allocated, static_cast<std::int64_t>(c.copies * kBytes + kBytes / 2)) << what;
        }
    }
}

// A world chat and a whisper still queued when the link drops are returned as unsent, in order,
// and only once. The quest log request carries no message, so it is not reported.
TEST(GameSessionRouting, ChatStillQueuedWhenTheConnectionDropsIsReportedUnsent) {
    SessionFeed feed;
    auto& game = feed.session();
    // Accepted while the feed is connected, so it is queued.
    ASSERT_TRUE(game.requestWorldChat("hello"));
    ASSERT_TRUE(game.requestWhisper("Bo", "psst"));
    ASSERT_TRUE(game.requestQuestLog());
    feed.transport().closed("reset");
    game.update();
    // The whisper is reported by its message text alone, without its target.
    EXPECT_EQ(game.takeUnsentMessages(), (std::vector<std::string>{"hello", "psst"}));
    EXPECT_TRUE(game.takeUnsentMessages().empty()) << "taken once";
    EXPECT_FALSE(game.requestWorldChat("late")) << "not connected";
    // No event packet reached the transport before or after the drop.
    EXPECT_TRUE(sentEvents(feed).empty());
}

// With a backlog of 1,000 or 100,000 frames queued ahead of a close, the session reaches
// WaitingToReconnect within the same number of pumps. The adds and the effects on others are
// dropped, and the listeners get the rest in order.
TEST(GameSessionRouting, AClosedLinkBehindAnyBacklogIsActedOnWithinTheSamePumps) {
    // The world state asked for after the reconnect replaces every character the backlog adds and
    // clears every effect, so the effects on others go too; the effects on the own character (a
    // notice each, one a fear), one whose target does not read, the zone change, the notice and
    // the chat line still reach the listeners, in order.
    int pumpsFor[2] = {0, 0};
    // Two backlog sizes 100 times apart, so a pump count that grew with the backlog would differ
    // between them.
    const int backlogs[2] = {1000, 100000};
    for (int i = 0; i < 2; ++i) {
        SessionFeed feed;
        // Decoded where it is read, as the real transport does, so that the close sees payloads.
        feed.transport().decodesTexts = true;
        // Enter the world first, so the effects have a target and the zone change has a world to
        // apply to.
        feed.push("resultWorldState_MyCharacter", kMine);
        feed.push("resultWorldState_Characters", kWithMe);
        feed.session().update();
        ASSERT_EQ(feed.session().connection.state(), State::InWorld);
        std::vector<std::string> seen;
        // Add-character results are left out of the record, so the expected list holds only what
        // must survive the close.
        feed.session().listeners.push_back([&](std::string_view name, const json&) {
            if (name != "resultAddCharacter") seen.emplace_back(name);
        });
        // Pushes npc characters with ids npc-from up to npc-(to-1).
        const auto addCharacters = [&](int from, int to) {
            for (int n = from; n < to; ++n)
                feed.push("resultAddCharacter", {{"id", "npc-" + std::to_string(n)}, {"type", "npc_monster"}, {"x", 1}, {"y", 2}});
        };
        // Half on the listed npc, half on a character whose id came as a number.
        const auto effectsOnOthers = [&](int count) {
            for (int n = 0; n < count; ++n)
                feed.push("resultApplyEffect", {{"target_id", n % 2 == 0 ? json("npc") : json(17)}, {"type", "fear"}, {"duration", 3000}});
        };
        addCharacters(0, backlogs[i] / 4);
        effectsOnOthers(backlogs[i] / 4);
        feed.push("resultApplyEffect", {{"target_id", "c-1001"}, {"type", "fear"}, {"duration", 3000}});
        feed.push("resultZoneChange", {{"zone_id", "z2"}, {"x", 5}, {"y", 6}, {"Characters", json::array()}});
        effectsOnOthers(backlogs[i] / 4);
        feed.push("resultApplyEffect", {{"target_id", "c-1001"}, {"type", "dot_fire"}, {"duration", 3000}});
        // An effect without target_id, the one whose target does not read. It is still passed to
        // the listeners.
        feed.push("resultApplyEffect", {{"type", "fear"}, {"duration", 3000}});
        addCharacters(backlogs[i] / 4, backlogs[i] / 2);
        feed.push("resultSmithComplete", {{"output_name", "Blade"}, {"quantity", 1}});
        feed.push("resultWorldChat", {{"message", "still shown"}});
        feed.transport().closed("reset");
        // Pumps until the close is acted on, capped at 1000 pumps so a stall ends the loop.
        while (feed.session().connection.state() != State::WaitingToReconnect && pumpsFor[i] < 1000) {
            feed.session().update();
            ++pumpsFor[i];
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"resultApplyEffect", "resultZoneChange", "resultApplyEffect",
                                                  "resultApplyEffect", "resultSmithComplete", "resultWorldChat"}))
            << backlogs[i];
        const game::World& world = feed.session().world;
        EXPECT_EQ(world.currentZoneId, "z2") << backlogs[i];
        // The last npc added before the close, npc-499 for a backlog of 1000, must not exist.
        EXPECT_EQ(world.findCharacter("npc-" + std::to_string(backlogs[i] / 2 - 1)), nullptr) << backlogs[i];
        // Only the fear on the own character counts; the fears on others were dropped.
        EXPECT_EQ(world.fearCount, 1) << backlogs[i];
        ASSERT_EQ(world.effectNotices.size(), 2u) << backlogs[i];
        EXPECT_EQ(world.effectNotices[0].effect.type, "fear");
        EXPECT_EQ(world.effectNotices[1].effect.type, "dot_fire");
        // The fear came before the zone change and was cleared. The dot_fire came after it and
        // remains.
        EXPECT_EQ(world.effects.effectsOf("c-1001").size(), 1u) << "the zone change cleared the fear";
        EXPECT_EQ(feed.session().connection.socketIo().droppedBeforeClose(), backlogs[i]);
    }
    // A single pump handles the whole backlog and the close, whatever the backlog's size.
    EXPECT_EQ(pumpsFor[0], 1);
    EXPECT_EQ(pumpsFor[1], pumpsFor[0]);
}

}  // namespace
}  // namespace talmire::app
