/*
 * Tests the character creation form: which defaults it picks from the options, how cycling through
 * appearance choices wraps, the point rules for stats and skills, name validation, and the preview
 * and server payload built from the current choices. Every test starts from sampleOptions, so the
 * expected values follow from those option values.
 */
#include "game/account/CreateForm.h"

#include <gtest/gtest.h>

namespace talmire::game {
namespace {

// Tests pass appearance kinds to cycle, optionCount and selectionLabel as these plain int indices.
constexpr int kBody = static_cast<int>(AppearanceKind::BodyType);
constexpr int kRace = static_cast<int>(AppearanceKind::Race);
constexpr int kSkin = static_cast<int>(AppearanceKind::SkinTone);
constexpr int kHair = static_cast<int>(AppearanceKind::HairStyle);
constexpr int kHairColor = static_cast<int>(AppearanceKind::HairColor);

// Only male and female list hair styles, so "other" has none. The default skin tone "missing" is
// not among the tones, and the "hat" layer has no key for either body.
CreationOptions sampleOptions() {
    CreationOptions options;
    options.pattern = "^[A-Za-z][A-Za-z0-9_ ]*$";
    options.body_types = {"male", "female", "other"};
    options.races = {{"human", "Human", ""}, {"elf", "Elf", ""}};
    options.skin_tones = {{"skin_1", "Tone 1", "#111111"}, {"skin_2", "Tone 2", "#222222"}};
    options.hair_styles = {{"male", {"short", "bald"}}, {"female", {"long", "short"}}};
    options.hair_colors = {{"black", "Black", "#000000"}};
    options.default_body_type = "female";
    options.default_race = "elf";
    options.default_skin_tone = "missing";
    options.default_hair_style = "short";
    options.starter_layers = {{"chest", "shirt_m", "shirt_f", "#fff"}, {"legs", "pants", "", ""}, {"hat", "", "", ""}};
    // Stats take six names with min 8, max 18 and total 75. Skills take two names with min 0, max
    // 5 and total 5, so both skills at 0 leave 5 points.
    options.stats = {{"str", "dex", "sta", "int", "wis", "cha"}, 8, 18, 75};
    options.skills = {{"smithing", "fishing"}, 0, 5, 5};
    return options;
}

TEST(CreateForm, DefaultsAndCycling) {
    CreateForm form(sampleOptions());
    EXPECT_EQ(form.selection(AppearanceKind::BodyType), "female");
    EXPECT_EQ(form.selection(AppearanceKind::Race), "elf");
    EXPECT_EQ(form.selection(AppearanceKind::SkinTone), "skin_1");  // the default is not offered
    EXPECT_EQ(form.selection(AppearanceKind::HairStyle), "short");
    EXPECT_EQ(form.stat_values, std::vector<int>(6, 8));
    // Six minimums of 8 spend 48 of 75, which leaves 27.
    EXPECT_EQ(pointsLeft(form.stat_values, form.options.stats), 27);
    EXPECT_EQ(form.optionCount(kHair), 2u);
    // An index past the last kind reports no options rather than failing.
    EXPECT_EQ(form.optionCount(9), 0u);

    // Races are human then elf, so stepping forward from elf at index 1 wraps to index 0.
    form.cycle(kRace, 1);
    EXPECT_EQ(form.selection(AppearanceKind::Race), "human");  // wraps
    // Stepping back from skin_1 at index 0 wraps to the last tone.
    form.cycle(kSkin, -1);
    EXPECT_EQ(form.selectionLabel(kSkin), "Tone 2");
    // With a single hair color, any step lands on black.
    form.cycle(kHairColor, 5);
    EXPECT_EQ(form.selection(AppearanceKind::HairColor), "black");

    // Body types run male, female, other, so one step from the female default reaches other.
    form.cycle(kBody, 1);  // female -> other: no styles there
    EXPECT_EQ(form.selection(AppearanceKind::BodyType), "other");
    EXPECT_EQ(form.selection(AppearanceKind::HairStyle), "");
    EXPECT_EQ(form.selectionLabel(kHair), "None");
    // Cycling an empty style list keeps the selection empty.
    form.cycle(kHair, 1);
    EXPECT_EQ(form.selection(AppearanceKind::HairStyle), "");
    form.cycle(kBody, 1);  // wraps to male
    EXPECT_EQ(form.selection(AppearanceKind::BodyType), "male");
    EXPECT_EQ(form.selection(AppearanceKind::HairStyle), "short");
    form.cycle(kBody, 1);  // female also lists "short", which stays
    EXPECT_EQ(form.selection(AppearanceKind::BodyType), "female");
    EXPECT_EQ(form.selection(AppearanceKind::HairStyle), "short");
    // Body types have no labels in the options, yet the label is expected capitalized.
    EXPECT_EQ(form.selectionLabel(kBody), "Female");
    EXPECT_EQ(form.selectionLabel(7), "");
}

// The rule here has names a and b, min 1, max 3 and total 4.
TEST(CreateForm, PointRules) {
    const PointRule rule{{"a", "b"}, 1, 3, 4};
    struct Case {
        std::vector<int> values;
        std::size_t index;
        int delta;
        bool accepted;
    };
    const Case cases[] = {
        {{2, 2}, 0, 1, false},   // no points left
        {{1, 2}, 0, 1, true},
        {{1, 2}, 0, -1, false},  // at min
        {{3, 3}, 0, -1, true},   // lowering ignores the negative balance
        {{3, 1}, 0, 1, false},   // above max
        {{1, 1}, 0, 2, true},
        {{1, 1}, 2, 1, false},   // no such value
    };
    // Each case works on a copy, so a refused change can be checked against the original values.
    for (const Case& c : cases) {
        std::vector<int> values = c.values;
        EXPECT_EQ(adjustPoints(values, rule, c.index, c.delta), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(values[c.index], c.values[c.index] + c.delta);
        } else {
            EXPECT_EQ(values, c.values);
        }
    }
    // 3 + 4 spends 7 of 4, and the balance is reported as negative rather than clamped.
    EXPECT_EQ(pointsLeft({3, 4}, rule), -3);
}

TEST(CreateForm, Validation) {
    struct Case {
        std::string name;
        std::string pattern;
        std::string error;
    };
    const std::string bad = "Start with a letter; use letters, numbers, spaces and underscores.";
    // The name is trimmed before its 2 to 24 length check, so "  Ann  " passes. The pattern is
    // applied only after the length check.
    const Case cases[] = {
        {"  Ann  ", "^[A-Za-z][A-Za-z0-9_ ]*$", ""},
        {"A", "^[A-Za-z]+$", "Names are 2 to 24 characters."},
        {std::string(25, 'a'), "", "Names are 2 to 24 characters."},
        {"9lives", "^[A-Za-z][A-Za-z0-9_ ]*$", bad},
        {"Ann", "[A-Z]", bad},         // the whole name must match
        {"Ann", "(unbalanced", ""},    // a pattern that does not compile is skipped
        {"aaaaaaaaaaaaaaaaaaaaaab", "(a*)*(b|c)x", ""},  // a runaway match counts as a failure and is skipped
    };
    // Each case rebuilds the options with its own pattern, so one pattern does not leak into the
    // next case.
    for (const Case& c : cases) {
        CreationOptions options = sampleOptions();
        options.pattern = c.pattern;
        CreateForm form(std::move(options));
        form.name = c.name;
        const CreateFormErrors errors = validateCreateForm(form);
        EXPECT_EQ(errors.name, c.error) << c.name << " / " << c.pattern;
    }
    CreationOptions options = sampleOptions();
    options.stats.total = 45;  // six minimums of 8 are three too many
    // The errors compare as a whole, in the order name, stats, skills. The skills are untouched,
    // so all 5 skill points remain.
    CreateForm form(std::move(options));
    form.name = "Ann";
    EXPECT_EQ(validateCreateForm(form), (CreateFormErrors{"", "Spend all stat points (-3 left).",
                                                          "Spend all skill points (5 left)."}));
}

TEST(CreateForm, PreviewAndPayload) {
    CreateForm form(sampleOptions());
    form.name = " Ann ";
    LayeredAppearance look = form.previewAppearance();
    EXPECT_EQ(look.body, "female");
    // The unknown default skin tone fell back to skin_1, so its tint is used.
    EXPECT_EQ(look.skinTint, "#111111");
    EXPECT_EQ(look.hair, std::optional<std::string>("short"));
    EXPECT_EQ(look.hairTint, "#000000");
    // The hat layer has no key for the female body, so it is dropped, leaving chest and legs.
    ASSERT_EQ(look.layers.size(), 2u);
    // The female body takes the second key of the layer, along with the layer's tint.
    EXPECT_EQ(look.layers[0], (AppearanceLayer{"chest", "shirt_f", "#fff"}));
    // The legs layer has an empty female key, and the male key "pants" is used instead.
    EXPECT_EQ(look.layers[1].key, "pants");

    form.cycle(kBody, 1);
    form.cycle(kBody, 1);  // male, hair "short"
    // Male styles are short then bald, so one step reaches bald, which the preview shows as no
    // hair.
    form.cycle(kHair, 1);  // bald
    look = form.previewAppearance();
    EXPECT_FALSE(look.hair.has_value());
    EXPECT_EQ(look.layers[0].key, "shirt_m");

    form.stat_values = {10, 9, 8, 8, 8, 8};
    form.skill_values = {5, 0};
    // The payload carries the trimmed name and the ids of each selection, with stats and skills
    // keyed by their names.
    const json expected = json::parse(R"({"name": "Ann",
        "appearance": {"body_type": "male", "race": "elf", "skin_tone": "skin_1", "hair_style": "bald",
                       "hair_color": "black"},
        "stats": {"str": 10, "dex": 9, "sta": 8, "int": 8, "wis": 8, "cha": 8},
        "skills": {"smithing": 5, "fishing": 0}})");
    EXPECT_EQ(createCharacterPayload(form), expected);

    form.cycle(kBody, -1);  // other: no hair style at all is sent as bald
    EXPECT_EQ(createCharacterPayload(form)["appearance"]["hair_style"], "bald");
    EXPECT_FALSE(form.previewAppearance().hair.has_value());

    // With a repeated skill name, the later value overwrites the earlier one in the payload
    // object.
    CreationOptions repeated = sampleOptions();
    repeated.skills = {{"a", "a"}, 0, 5, 5};
    CreateForm twice(std::move(repeated));
    twice.skill_values = {1, 4};
    EXPECT_EQ(createCharacterPayload(twice)["skills"], json::parse(R"({"a": 4})"));
}

}  // namespace
}  // namespace talmire::game
