#include "game/records/ReadResult.h"

#include <gtest/gtest.h>

namespace talmire::game {
namespace {

TEST(ReadResult, StringOrTakesTheValueOrTheFallback) {
    EXPECT_EQ(stringOr(ReadResult<std::string>("knight"), "none"), "knight");
    EXPECT_EQ(stringOr(ReadResult<std::string>(""), "none"), "");
    EXPECT_EQ(stringOr(std::unexpected("field 'kind' has the wrong type"), "none"), "none");
}

TEST(ReadResult, ValueAndErrorAreToldApart) {
    // An error text is never mistaken for a value, even when it looks like one.
    const ReadResult<std::string> failed = std::unexpected(std::string("42"));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "42");
    const ReadResult<int> read = 7;
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, 7);
}

}  // namespace
}  // namespace talmire::game
