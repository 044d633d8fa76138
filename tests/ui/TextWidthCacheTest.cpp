/*
 * Tests check TextWidthCache against the font's own measure. A change of font empties the cache,
 * and the number of texts held stays within kMaxTexts, dropping the least recently asked first.
 * Long texts are measured and keyed only up to boundedPrefix(text, kMaxLineBytes). widthAt answers
 * for whatever text is asked at a place now. Each test opens its fonts through openUiFont and
 * starts from an empty cache.
 */
#include "ui/TextWidthCache.h"

#include <gtest/gtest.h>

#include <string>

#include "UiTestDrawing.h"
#include "ui/Font.h"
#include "ui/TextFit.h"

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
    // Five texts with "Grey Wolf" twice, asked over two rounds, leave four entries: repeats add
    // nothing, and the empty text is an entry of its own.
    EXPECT_EQ(cache.size(), 4u);

    // Another font forgets the widths of the first.
    EXPECT_EQ(cache.width(*large, "Grey Wolf"), large->measure("Grey Wolf").w);
    EXPECT_GT(large->measure("Grey Wolf").w, small->measure("Grey Wolf").w);
    // One ask in the larger font leaves a single entry, so the four small-font widths were dropped
    // rather than kept beside it.
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.width(*small, "Grey Wolf"), small->measure("Grey Wolf").w);

    // A flood of distinct texts never holds more than the cap.
    for (std::size_t i = 0; i < TextWidthCache::kMaxTexts + 10; ++i) cache.width(*small, "name " + std::to_string(i));
    EXPECT_LE(cache.size(), TextWidthCache::kMaxTexts);
    // "name 7" may have been pushed out by the flood; asked again, it must still come back with
    // the font's true width.
    EXPECT_EQ(cache.width(*small, "name 7"), small->measure("name 7").w);
}

TEST(TextWidthCache, FullForgetsTheLeastRecentlyAskedAndKeepsTheHotOnes) {
    const auto font = openUiFont(18);
    ASSERT_TRUE(font);
    TextWidthCache cache;
    const auto crowd = [](std::size_t i) { return "name " + std::to_string(i); };
    const auto flood = [](std::size_t i) { return "flood " + std::to_string(i); };
    constexpr std::size_t kCrowd = 100;
    std::size_t floods = 0;
    // The crowd goes in first and one-off texts follow until the cache is at its cap, so every
    // frame below runs against a full cache.
    for (std::size_t i = 0; i < kCrowd; ++i) cache.width(*font, crowd(i));
    while (cache.size() < TextWidthCache::kMaxTexts) cache.width(*font, flood(floods++));
    // Each frame asks the crowd again; one-off texts pass through between the frames.
    for (int frame = 0; frame < 5; ++frame) {
        for (std::size_t i = 0; i < kCrowd; ++i) EXPECT_EQ(cache.width(*font, crowd(i)), font->measure(crowd(i)).w);
        // The crowd was asked just before these one-offs, so it outlives them only if a full cache
        // drops the least recently asked texts rather than the oldest inserted.
        for (int k = 0; k < 3000; ++k) cache.width(*font, flood(floods++));
        EXPECT_LE(cache.size(), TextWidthCache::kMaxTexts);
    }
    for (std::size_t i = 0; i < kCrowd; ++i) EXPECT_TRUE(cache.contains(crowd(i))) << crowd(i);
    EXPECT_FALSE(cache.contains(flood(0)));
    EXPECT_TRUE(cache.contains(flood(floods - 1)));

    // Left unasked, the crowd is what goes first.
    for (std::size_t k = 0; k < TextWidthCache::kMaxTexts - kCrowd; ++k) cache.width(*font, flood(floods++));
    for (std::size_t i = 0; i < kCrowd; ++i) EXPECT_FALSE(cache.contains(crowd(i))) << crowd(i);
}

TEST(TextWidthCache, MeasuresAndKeepsOnlyTheDrawnPartOfALongText) {
    const auto font = openUiFont(18);
    ASSERT_TRUE(font);
    TextWidthCache cache;
    const std::string huge(8'000'000, 'w');
    const std::string_view shown = boundedPrefix(huge, kMaxLineBytes);
    EXPECT_EQ(cache.width(*font, huge), font->measure(shown).w);
    EXPECT_EQ(cache.width(*font, shown), font->measure(shown).w);
    // The huge text and its bounded prefix share one entry, so the key is the drawn part, not the
    // whole string.
    EXPECT_EQ(cache.size(), 1u);
}

TEST(TextWidthCache, APlaceAnswersForTheTextAskedThereNow) {
    const auto small = openUiFont(18);
    const auto large = openUiFont(30);
    ASSERT_TRUE(small && large);
    TextWidthCache cache;
    const std::string huge(100'000, 'w');
    struct Ask {
        const Font* font;
        std::size_t place;
        std::string_view text;
    } asks[] = {
        {small.get(), 0, "Grey Wolf"},
        {small.get(), 1, "<TAG>"},
        {small.get(), 0, "Grey Wolf"},
        {small.get(), 0, "Mira"},       // the character at this place changed
        {small.get(), 1, ""},           // the tag went
        {small.get(), 5, "Grey Wolf"},  // places need not come in order
        {large.get(), 0, "Mira"},       // another font forgets what the places held
        {large.get(), 5, "Grey Wolf"},
        {small.get(), 0, "Mira"},
        {small.get(), 2, huge},  // measured as far as it is drawn
        {small.get(), TextWidthCache::kMaxPlaces, "Old Tamsin"},  // past the places: by text only
        {small.get(), static_cast<std::size_t>(-1), "Old Tamsin"},
    };
    for (const Ask& ask : asks) {
        // The expected width always comes from the bounded prefix, which covers the huge text at
        // place 2 as well as the short ones.
        const float want = ask.font->measure(boundedPrefix(ask.text, kMaxLineBytes)).w;
        EXPECT_EQ(cache.widthAt(*ask.font, ask.place, ask.text), want)
            << ask.place << " " << ask.text.substr(0, 20) << " at " << ask.font->pixelHeight();
    }
}

}  // namespace
}  // namespace talmire::ui
