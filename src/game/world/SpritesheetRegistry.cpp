/*
 * Keeps spritesheets by id and resolves animation names against a sheet. A diagonal direction
 * falls back to its two straight ones. findAnimation tries the exact title first, then the names
 * animationFallbacks gives, in that order.
 */
#include "game/world/SpritesheetRegistry.h"

namespace talmire::game {
namespace {

struct Fallback {
    std::string_view suffix;
    std::string_view first;
    std::string_view second;
};

// Horizontal first, then vertical: "walk_downright" tries "walk_right" before "walk_down".
constexpr Fallback kFallbacks[] = {
    {"downright", "right", "down"},
    {"downleft", "left", "down"},
    {"upright", "right", "up"},
    {"upleft", "left", "up"},
};

// Linear search in sheet order; with duplicate titles the first wins.
const SpriteAnimation* titled(const Spritesheet& sheet, std::string_view name) {
    for (const SpriteAnimation& animation : sheet.animations) {
        if (animation.title == name) return &animation;
    }
    return nullptr;
}

}  // namespace

void SpritesheetRegistry::merge(const std::vector<Spritesheet>& sheets) {
    // A later sheet of the same id in the list overwrites an earlier one.
    for (const Spritesheet& sheet : sheets) m_sheets[sheet.id] = sheet;
}

SpriteLookup SpritesheetRegistry::lookup(const SpriteState& state) const {
    return {find(state.spritesheetId), state.animation, state.step};
}

const Spritesheet* SpritesheetRegistry::find(std::string_view id) const {
    const auto it = m_sheets.find(id);
    return it == m_sheets.end() ? nullptr : &it->second;
}

const SpriteAnimation* findAnimation(const Spritesheet& sheet, std::string_view name) {
    if (const SpriteAnimation* exact = titled(sheet, name)) return exact;
    for (const std::string& fallback : animationFallbacks(name)) {
        if (const SpriteAnimation* found = titled(sheet, fallback)) return found;
    }
    return nullptr;
}

std::vector<std::string> animationFallbacks(std::string_view name) {
    // Only the text after the last underscore counts as the direction. "attack_upleft" splits into
    // "attack_" and "upleft", giving "attack_left" then "attack_up". A name with no underscore, or
    // an unlisted suffix, gets none.
    const auto underscore = name.rfind('_');
    if (name.empty() || underscore == std::string_view::npos) return {};
    const std::string_view prefix = name.substr(0, underscore + 1);
    const std::string_view suffix = name.substr(underscore + 1);
    for (const Fallback& row : kFallbacks) {
        if (row.suffix == suffix) return {std::string(prefix).append(row.first), std::string(prefix).append(row.second)};
    }
    return {};
}

}  // namespace talmire::game
