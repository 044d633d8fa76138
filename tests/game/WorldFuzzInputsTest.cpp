// Replays the world fuzzer's seeds and every input it ever found failing: each result applies with
// a code, counts as malformed exactly when it reports so, and the world still ticks.
#include <filesystem>

#include <gtest/gtest.h>

#include "WorldTestSupport.h"
#include "core/Files.h"

namespace talmire::game {
namespace {

TEST(WorldFuzzInputs, ReplayKeptInputs) {
    const std::filesystem::path folder = std::filesystem::path(TALMIRE_TEST_DATA) / "fuzz" / "game_world_fuzz";
    int replayed = 0;
    ::testing::internal::CaptureStderr();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto bytes = core::readFileBytes(entry.path());
        ASSERT_TRUE(bytes) << entry.path();
        const std::size_t newline = bytes->find('\n');
        if (newline == std::string::npos) continue;
        const std::string name = bytes->substr(0, newline);
        const std::string text = bytes->substr(newline + 1);
        testing::BootstrappedWorld fixture;
        std::vector<json> payloads{json(text)};
        if (auto parsed = core::parseJson(text)) payloads.push_back(*parsed);
        for (const json& payload : payloads) {
            const std::int32_t malformed = fixture.world.malformedCount;
            const ApplyCode code = fixture.world.apply(name, payload);
            EXPECT_EQ(code == ApplyCode::Malformed, fixture.world.malformedCount == malformed + 1) << entry.path();
        }
        fixture.world.tick();
        ++replayed;
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_GE(replayed, 93);
}

}  // namespace
}  // namespace talmire::game
