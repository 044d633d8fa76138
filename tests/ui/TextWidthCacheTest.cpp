#include "ui/TextWidthCache.h"

#include <gtest/gtest.h>

#include <string>

#include "UiTestDrawing.h"
#include "ui/Font.h"

namespace talmire::ui {
namespace {

using testing::openUiFont;

TEST(TextWidthCache, KeepsOneWidthPerTextUntilTheFontChanges) {
    const auto small = openUiFont(18);
    const auto large = openUiFont(30);
    ASSERT_TRUE(small && large);
    TextWidthCache cache;
    const std::string texts[] = {"Grey Wolf", "", "Ærin Þorvald", "<TAG>", "Grey Wolf"};
    for (int round = 0; round < 2; ++round)
        for (const std::string& text : texts) EXPECT_EQ(cache.width(*small, text), small->measure(text).w) << text;
    EXPECT_EQ(cache.size(), 4u);

    // Another font forgets the widths of the first.
    EXPECT_EQ(cache.width(*large, "Grey Wolf"), large->measure("Grey Wolf").w);
    EXPECT_GT(large->measure("Grey Wolf").w, small->measure("Grey Wolf").w);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.width(*small, "Grey Wolf"), small->measure("Grey Wolf").w);

    // A flood of distinct texts never holds more than the cap.
    for (std::size_t i = 0; i < TextWidthCache::kMaxTexts + 10; ++i) cache.width(*small, "name " + std::to_string(i));
    EXPECT_LE(cache.size(), TextWidthCache::kMaxTexts);
    EXPECT_EQ(cache.width(*small, "name 7"), small->measure("name 7").w);
}

}  // namespace
}  // namespace talmire::ui
