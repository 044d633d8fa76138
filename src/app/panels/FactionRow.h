#pragma once

#include <cstdint>
#include <string>

namespace talmire::game {
enum class Attitude : std::int32_t;
}

namespace talmire::app {

// One line of the factions window, ready to draw.
struct FactionRow {
    std::string name;
    std::string attitude;  // the attitude's name
    std::string standing;  // decimal, with "-" when negative
    std::uint32_t colour = 0;  // by attitude, 0xAABBGGRR
    double fill = 0;           // the standing's place on the scale, 0..1
};

// The colour an attitude's name and bar are drawn in.
std::uint32_t attitudeColour(game::Attitude attitude);

}  // namespace talmire::app
