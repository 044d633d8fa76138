#pragma once
// Game-server payloads the game benchmarks build: a full character record and an object's
// inline spritesheet, shaped as the server sends them.
#include <string>

#include "game/world/Character.h"

namespace talmire::bench {

using game::json;

inline std::string named(const char* prefix, int i) {
    std::string name = prefix;
    name += std::to_string(i);
    return name;
}

// A layered player or NPC with every stat and skill, at (x, y).
inline json characterRecord(int i, const char* type, double x, double y) {
    json c = {{"id", named("c", i)}, {"name", named("Character ", i)}, {"type", type},
              {"zone_id", "meadow"}, {"zone_channel", 1}, {"x", x}, {"y", y},
              {"vital_hp", 80}, {"vital_hp_max", 100}, {"vital_mp", 20}, {"vital_mp_max", 40},
              {"spritesheet", {{"id", "human"}, {"selected", "idle_down"}, {"animation_step", 1}}},
              {"is_layered", true},
              {"layered_appearance", {{"body", "body_a"}, {"race", "human"}, {"skin", "skin_2"},
                                      {"hair", "short"}, {"hairColor", "brown"},
                                      {"layers", {{{"slot", "chest"}, {"key", "tunic"}, {"tint", "#aa8844"}},
                                                  {{"slot", "legs"}, {"key", "trousers"}}}},
                                      {"hides", {{"hair", false}, {"ears", false}}}}},
              {"equipment_bonuses", {{"stat_str", 2}, {"armor", 5}, {"weapon_power", 3}}},
              {"equipment", {{"main_hand", {{"hit_sound_playlist_id", "swords"}}}}},
              {"guild_tag", "TM"}, {"character_speed", 7}};
    for (const char* stat : game::kStatKeys) {
        c[stat] = 10 + i % 5;
        c[std::string("effective_") + stat] = 12 + i % 5;
    }
    for (const char* skill : game::kSkillKeys) c[skill] = i % 100;
    return c;
}

// An 8 x 8 sheet (eight animations of eight frames) with the first `colliders` of a rect, a
// circle, a polygon and an ellipse.
inline json inlineSheet(int i, int colliders) {
    json animations = json::array();
    for (int a = 0; a < 8; ++a) {
        json steps = json::array();
        for (int s = 0; s < 8; ++s)
            steps.push_back({{"step", s + 1}, {"x", s * 32}, {"y", a * 32}, {"width", 32}, {"height", 32}});
        animations.push_back({{"title", named("anim_", a)}, {"image_path", "sheets/o.png"}, {"steps", steps}});
    }
    const json shapes = {{{"type", "rect"}, {"x", -8}, {"y", -4}, {"width", 16}, {"height", 8}},
                         {{"type", "circle"}, {"x", 0}, {"y", 0}, {"radius", 6}},
                         {{"type", "polygon"}, {"x", 0}, {"y", 0},
                          {"vertices", {{{"x", 0}, {"y", 0}}, {{"x", 8}, {"y", 0}}, {{"x", 8}, {"y", 8}}}}},
                         {{"type", "ellipse"}, {"x", 0}, {"y", 0}, {"rx", 10}, {"ry", 5}}};
    json chosen = json::array();
    for (int c = 0; c < colliders && c < static_cast<int>(shapes.size()); ++c) chosen.push_back(shapes[c]);
    return {{"id", named("sheet_", i)}, {"title", "Object"}, {"image_path", "sheets/o.png"},
            {"colliders", chosen}, {"animations", animations}, {"frame_ms", 120}};
}

}  // namespace talmire::bench
