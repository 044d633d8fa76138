/*
 * Checks that parseQuestMarker turns each of five status texts into its QuestMarker and gives no
 * value for any other text: a shorter word, other letter case, a trailing space, an empty text, or
 * a text that matches only up to an embedded null byte.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "game/social/QuestMarker.h"

using talmire::game::parseQuestMarker;
using talmire::game::QuestMarker;

TEST(QuestMarker, StatusTextsMatchWholeTextsExactly) {
    struct Case {
        std::string_view text;
        std::optional<QuestMarker> marker;
    } cases[] = {
        {"turn_in", QuestMarker::TurnIn},
        {"available", QuestMarker::Available},
        {"interact", QuestMarker::Interact},
        {"in_progress", QuestMarker::InProgress},
        {"completed", QuestMarker::Completed},
        {"complete", std::nullopt},
        {"Completed", std::nullopt},
        {"completed ", std::nullopt},
        {"", std::nullopt},
        {std::string_view("available\0x", 11), std::nullopt},
    };
    // The 11-character case is "available", a null byte and "x", so a match must cover the view's
    // full length and cannot stop at the null. The streamed text names the failing case.
    for (const auto& c : cases) EXPECT_EQ(parseQuestMarker(c.text), c.marker) << c.text;
}
