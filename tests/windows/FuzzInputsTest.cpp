// Replays the update feed fuzzer's seeds and every input it ever found failing: each must give
// a release, an empty feed or an error, never a crash.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/Files.h"
#include "windows/UpdateFeed.h"

namespace talmire::windows {
namespace {

TEST(FuzzInputs, UpdateFeed) {
    const auto dir = std::filesystem::path(TALMIRE_TEST_DATA) / "fuzz" / "windows_update_feed_fuzz";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        auto bytes = core::readFileBytes(entry.path());
        ASSERT_TRUE(bytes) << entry.path();
        const auto release = parseUpdateFeed(*bytes, "https://play.talmire.example/downloads/linux/");
        if (release && *release) {
            EXPECT_TRUE(isPackageFileName((*release)->fileName)) << entry.path();
        }
        ++count;
    }
    EXPECT_GE(count, 3);
}

}  // namespace
}  // namespace talmire::windows
