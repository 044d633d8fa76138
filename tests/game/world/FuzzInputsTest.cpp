// Replays the readers fuzzer's seeds and every input it ever found failing: each must give a
// record or an error, as a JSON value and as JSON text, never a crash.
#include <filesystem>

#include <gtest/gtest.h>

#include "game/FuzzReplay.h"
#include "core/Files.h"
#include "fuzz/GameReadersInput.h"

namespace talmire::game {
namespace {

TEST(FuzzInputs, GameReaders) {
    const int replayed = testing::replayKeptInputs(
        "game_readers_fuzz", [](std::string_view bytes, const std::filesystem::path&) { feedReadersInput(bytes); });
    EXPECT_GT(replayed, 0);
}

TEST(FuzzInputs, SeedsReadAsTheyShould) {
    const auto dir = std::filesystem::path(TALMIRE_TEST_DATA) / "fuzz" / "game_readers_fuzz";
    const auto text = [&](const char* name) { return *core::readFileBytes(dir / name); };
    EXPECT_TRUE(readZoneChange(json::parse(text("seed-zone-change.json"))).has_value());
    EXPECT_TRUE(readWorldStateArray(json::parse(text("seed-world-state.json"))).has_value());
    EXPECT_TRUE(readCharacterList(json::parse(text("seed-characters.json"))).has_value());
    EXPECT_TRUE(readSpritesheetList(json::parse(text("seed-spritesheets.json"))).has_value());
    const auto wrapped = readPayloadJson(json::parse(text("seed-text-payload.json")));
    ASSERT_TRUE(wrapped.has_value());
    EXPECT_TRUE(readZoneChange(*wrapped).has_value());
}

}  // namespace
}  // namespace talmire::game
