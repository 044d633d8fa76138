/*
 * Holds the state of the character creation form and turns it into a create request. The
 * constructor picks starting selections from the service's defaults, falling back to the first
 * offered option, and sets every stat and skill to its minimum. cycle then steps the selections
 * through the offered lists. Hair styles depend on the chosen body type, so any change of body
 * type re-checks the hair style. validateCreateForm and createCharacterPayload both work on the
 * trimmed name, so the name that is checked and the name that is sent agree.
 */
#include "game/account/CreateForm.h"

#include <boost/regex.hpp>

#include <cstdint>
#include <numeric>

#include "game/account/KeyedLists.h"
#include "game/records/TextRules.h"

namespace talmire::game {
namespace {

// Key accessor passed to the KeyedLists templates for AppearanceOption lists.
const std::string& keyOfOption(const AppearanceOption& option) { return option.key; }

// Returns a writable reference into the selections array; the AppearanceKind values 0 to 4 index
// its five entries.
std::string& slot(std::array<std::string, 5>& selections, AppearanceKind kind) {
    return selections[static_cast<std::size_t>(kind)];
}

// Keeps the wanted key only if the list offers it, otherwise takes the first key, and gives empty
// text for an empty list.
std::string defaultOrFirst(const std::vector<AppearanceOption>& list, const std::string& wanted) {
    if (indexOfOption(list, wanted, keyOfOption) >= 0) return wanted;
    return list.empty() ? std::string() : list.front().key;
}

// The colour of the option with this key, or empty text when the key is not offered.
std::string colorOf(const std::vector<AppearanceOption>& list, const std::string& key) {
    const std::int32_t index = indexOfOption(list, key, keyOfOption);
    return index >= 0 ? list[static_cast<std::size_t>(index)].color : std::string();
}

// The regular-expression engine reports runaway matching as an error; such a pattern is
// treated like one that does not compile and the name counts as fine.
bool matchesWholly(const std::string& pattern, const std::string& text) {
    try {
        const boost::regex expression(pattern, boost::regex::ECMAScript);
        // regex_match succeeds only when the pattern covers the entire name, not just a part of
        // it.
        return boost::regex_match(text, expression);
    } catch (const std::runtime_error&) {
        return true;
    }
}

// Pairs keys with values by position up to the shorter list; a repeated key keeps the later value.
json pointObject(const PointRule& rule, const std::vector<int>& values) {
    json object = json::object();
    for (std::size_t i = 0; i < rule.keys.size() && i < values.size(); ++i) object[rule.keys[i]] = values[i];
    return object;
}

}  // namespace

// Sums in 64 bits so that many large values cannot overflow before the subtraction; for example,
// total 20 with values {5,5,4} gives 6.
int pointsLeft(const std::vector<int>& values, const PointRule& rule) {
    const std::int64_t spent = std::accumulate(values.begin(), values.end(), std::int64_t{0});
    return saturateInt32(std::int64_t{rule.total} - spent);
}

// The 64-bit next cannot overflow on value plus delta. Lowering is bounded only by min, while
// raising must also stay within the points left: with 2 left, a raise of 3 is refused. A delta of
// 0 inside the range succeeds without changing anything.
bool adjustPoints(std::vector<int>& values, const PointRule& rule, std::size_t index, int delta) {
    if (index >= values.size()) return false;
    const std::int64_t next = std::int64_t{values[index]} + delta;
    if (next < rule.min || next > rule.max) return false;
    if (delta >= 1 && pointsLeft(values, rule) < delta) return false;
    values[index] = static_cast<int>(next);
    return true;
}

// Body type is chosen first because hairStylesForBody reads that selection to pick the starting
// hair style.
CreateForm::CreateForm(CreationOptions&& moved) : options(std::move(moved)) {
    const auto& bodies = options.body_types;
    if (indexOfString(bodies, options.default_body_type) >= 0) {
        slot(selections, AppearanceKind::BodyType) = options.default_body_type;
    } else if (!bodies.empty()) {
        slot(selections, AppearanceKind::BodyType) = bodies.front();
    }
    slot(selections, AppearanceKind::Race) = defaultOrFirst(options.races, options.default_race);
    slot(selections, AppearanceKind::SkinTone) = defaultOrFirst(options.skin_tones, options.default_skin_tone);
    slot(selections, AppearanceKind::HairColor) = defaultOrFirst(options.hair_colors, options.default_hair_color);
    const auto& styles = hairStylesForBody();
    if (indexOfString(styles, options.default_hair_style) >= 0) {
        slot(selections, AppearanceKind::HairStyle) = options.default_hair_style;
    } else if (!styles.empty()) {
        slot(selections, AppearanceKind::HairStyle) = styles.front();
    }
    // Every value starts at the rule's minimum, so the points left at the start are total minus
    // the number of keys times min.
    stat_values.assign(options.stats.keys.size(), options.stats.min);
    skill_values.assign(options.skills.keys.size(), options.skills.min);
}

// A body type with no style list returns a static empty list, so the returned reference stays
// valid.
const std::vector<std::string>& CreateForm::hairStylesForBody() const {
    static const std::vector<std::string> none;
    const auto it = options.hair_styles.find(selection(AppearanceKind::BodyType));
    return it != options.hair_styles.end() ? it->second : none;
}

// A kind outside the enum's five values matches no case and gives 0.
unsigned CreateForm::optionCount(int kind) const {
    switch (static_cast<AppearanceKind>(kind)) {
    case AppearanceKind::BodyType: return static_cast<unsigned>(options.body_types.size());
    case AppearanceKind::Race: return static_cast<unsigned>(options.races.size());
    case AppearanceKind::SkinTone: return static_cast<unsigned>(options.skin_tones.size());
    case AppearanceKind::HairStyle: return static_cast<unsigned>(hairStylesForBody().size());
    case AppearanceKind::HairColor: return static_cast<unsigned>(options.hair_colors.size());
    }
    return 0;
}

void CreateForm::cycle(int kind, int step) {
    switch (static_cast<AppearanceKind>(kind)) {
    case AppearanceKind::BodyType: {
        // After the body changes, a hair style not offered for the new body is replaced by that
        // body's first style, or cleared when it has none.
        stepString(options.body_types, slot(selections, AppearanceKind::BodyType), step);
        const auto& styles = hairStylesForBody();
        std::string& hair = slot(selections, AppearanceKind::HairStyle);
        if (indexOfString(styles, hair) < 0) hair = styles.empty() ? std::string() : styles.front();
        return;
    }
    case AppearanceKind::Race: stepOption(options.races, slot(selections, AppearanceKind::Race), step, keyOfOption); return;
    case AppearanceKind::SkinTone:
        stepOption(options.skin_tones, slot(selections, AppearanceKind::SkinTone), step, keyOfOption);
        return;
    // Steps through the style list of the currently selected body type.
    case AppearanceKind::HairStyle: stepString(hairStylesForBody(), slot(selections, AppearanceKind::HairStyle), step); return;
    case AppearanceKind::HairColor:
        stepOption(options.hair_colors, slot(selections, AppearanceKind::HairColor), step, keyOfOption);
        return;
    }
}

std::string CreateForm::selectionLabel(int kind) const {
    switch (static_cast<AppearanceKind>(kind)) {
    case AppearanceKind::BodyType: return labelFromKey(selection(AppearanceKind::BodyType));
    case AppearanceKind::Race: return optionLabel(options.races, selection(AppearanceKind::Race));
    case AppearanceKind::SkinTone: return optionLabel(options.skin_tones, selection(AppearanceKind::SkinTone));
    case AppearanceKind::HairStyle: {
        const std::string& hair = selection(AppearanceKind::HairStyle);
        // An empty hair style means no hair and is shown as "None".
        return hair.empty() ? std::string("None") : labelFromKey(hair);
    }
    case AppearanceKind::HairColor: return optionLabel(options.hair_colors, selection(AppearanceKind::HairColor));
    }
    return {};
}

// Tints come from the colours of the chosen options, and an empty or "bald" hair style adds no
// hair.
LayeredAppearance CreateForm::previewAppearance() const {
    LayeredAppearance look;
    look.body = selection(AppearanceKind::BodyType);
    look.race = selection(AppearanceKind::Race);
    look.skin = selection(AppearanceKind::SkinTone);
    look.skinTint = colorOf(options.skin_tones, look.skin);
    const std::string& hair = selection(AppearanceKind::HairStyle);
    if (!hair.empty() && hair != "bald") look.hair = hair;
    look.hairColor = selection(AppearanceKind::HairColor);
    look.hairTint = colorOf(options.hair_colors, look.hairColor);
    // A starter layer uses key_female only for the "female" body and only when key_female is set;
    // a layer that still has an empty key is skipped.
    const bool female = look.body == "female";
    for (const StarterLayer& layer : options.starter_layers) {
        const std::string& key = female && !layer.key_female.empty() ? layer.key_female : layer.key;
        if (key.empty()) continue;
        look.layers.push_back(AppearanceLayer{layer.slot, key, layer.tint});
    }
    return look;
}

// Each field gets at most one message, and the pattern is only tried once the length is in range.
CreateFormErrors validateCreateForm(const CreateForm& form) {
    CreateFormErrors errors;
    const CreationOptions& options = form.options;
    const std::string name = trimmed(form.name);
    // Length is counted in bytes of the trimmed name.
    const auto length = static_cast<std::int64_t>(name.size());
    if (length < options.min_length || length > options.max_length) {
        errors.name = "Names are " + std::to_string(options.min_length) + " to " + std::to_string(options.max_length) +
                      " characters.";
    } else if (!options.pattern.empty() && !matchesWholly(options.pattern, name)) {
        errors.name = "Start with a letter; use letters, numbers, spaces and underscores.";
    }
    // Any nonzero remainder is an error, whether points are unspent or overspent.
    if (const int left = pointsLeft(form.stat_values, options.stats); left != 0) {
        errors.stats = "Spend all stat points (" + std::to_string(left) + " left).";
    }
    if (const int left = pointsLeft(form.skill_values, options.skills); left != 0) {
        errors.skills = "Spend all skill points (" + std::to_string(left) + " left).";
    }
    return errors;
}

json createCharacterPayload(const CreateForm& form) {
    // An empty hair style is sent as "bald", matching the preview, which treats both as no hair.
    const std::string& hair = form.selection(AppearanceKind::HairStyle);
    return json{
        {"name", trimmed(form.name)},
        {"appearance",
         {{"body_type", form.selection(AppearanceKind::BodyType)},
          {"race", form.selection(AppearanceKind::Race)},
          {"skin_tone", form.selection(AppearanceKind::SkinTone)},
          {"hair_style", hair.empty() ? std::string("bald") : hair},
          {"hair_color", form.selection(AppearanceKind::HairColor)}}},
        {"stats", pointObject(form.options.stats, form.stat_values)},
        {"skills", pointObject(form.options.skills, form.skill_values)},
    };
}

}  // namespace talmire::game
