#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "ui/OverlayItems.h"

namespace talmire::game {
class World;
class FloatingTexts;
struct Character;
struct Spritesheet;
struct Station;
}  // namespace talmire::game

// The overlay builder reads the world model and the camera (render) and fills the overlay's items
// (ui), so it sits in ui/ while keeping the world presentation's namespace.
namespace talmire::render {

struct Camera;

// The width of a text in the overlay's font. The builder numbers the texts it asks every frame,
// a character's name at twice its place in the walk and its guild tag one after, so that a cache
// can keep a crowd's widths by place (WorldOverlay::measureAt); other texts come at kAnyPlace.
using MeasureText = std::function<float(std::string_view text, std::size_t place)>;
inline constexpr std::size_t kAnyPlace = static_cast<std::size_t>(-1);
// A station's image size in world units; (0, 0) when unknown.
struct ImageSize {
    double w = 0;
    double h = 0;
};
using StationImageSize = std::function<ImageSize(const game::Station&)>;

// Name colours (0xAABBGGRR) by the character's state, party and kind.
inline constexpr std::uint32_t kPlateDead = 0xff7a7a7a;
inline constexpr std::uint32_t kPlatePlayer = 0xfff5c89c;
inline constexpr std::uint32_t kPlateParty = 0xff4cc9f2;
inline constexpr std::uint32_t kPlateNeutral = 0xffbdbdbd;
inline constexpr std::uint32_t kPlateMonster = 0xff606eff;
inline constexpr std::uint32_t kPlateFriendly = 0xff7cd97c;

// The colour of a floating text's kind.
std::uint32_t floatingTextColor(std::int32_t kind);

// One character's plate: name, health bar, cast bar and guild tag, in screen pixels. The tag's
// width is left 0 for the caller to measure.
ui::OverlayItems::Plate buildNamePlate(const game::Character& character, const game::Spritesheet* sheet,
                                       const Camera& camera, float nameWidth, std::int64_t now, bool target,
                                       bool inParty, const game::Spritesheet* mountSheet, bool showGuildTags);

// Refills `items` for one frame with what can touch the screen: plates, effect icons, quest
// markers, ready-station checks and floating texts. Text views point into the world's and the
// floating texts' strings and are valid until those change.
void buildWorldOverlay(const game::World& world, const Camera& camera, const game::FloatingTexts& texts,
                       const MeasureText& measure, std::optional<std::string_view> targetId, std::int64_t now,
                       ui::OverlayItems& items, const StationImageSize& stationImageSize, bool showGuildTags);

}  // namespace talmire::render
