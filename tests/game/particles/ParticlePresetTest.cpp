/*
 * Checks the built-in particle preset table against a designer table kept here as text. Each row
 * is parsed by small local helpers into a ParticlePreset and compared field by field with the
 * preset that buildParticlePresets returns at the same index, so the built table must match both
 * the values and the row order. Further tests check the constructor's defaults, that the 41 names
 * are unique, that findParticlePreset is an exact case- and space-sensitive lookup returning the
 * same pointer each time, and that the faint loading mote equals the plain one apart from alpha
 * and group cap.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/particles/ParticlePreset.h"

namespace talmire::game {
namespace {

// The preset table as the designers wrote it, one row per preset; each row is parsed on its own
// and compared field by field with the built table.
constexpr const char* kRows[] = {
    R"(| hit_spark | 16 | yes | ember | 0.22..0.48 | 100..240 | 4..12 | 255,245,120 -> 255,70,0 | 1 | 0.88 | 40 | - |)",
    R"(| crit_burst | 30 | yes | ember | 0.4..0.85 | 130..320 | 8..22 | 255,210,50 -> 255,50,0 | 1 | 0.87 | 50 | - |)",
    R"(| heal_orbs | 12 | no | soft_circle | 0.6..1.15 | 22..65 | 6..14 | 130,255,130 -> 40,180,80 | 0.9 | 0.97 | -45 | - |)",
    R"(| spell_fire | 20 | yes | soft_circle | 0.28..0.6 | 65..180 | 10..28 | 255,230,80 -> 200,15,0 | 1 | 0.91 | -18 | - |)",
    R"(| spell_ice | 18 | yes | chunk | 0.38..0.75 | 65..180 | 5..14 | 210,245,255 -> 80,155,245 | 0.95 | 0.91 | 18 | rotationSpeed 5.5 |)",
    R"(| spell_arcane | 18 | yes | star | 0.35..0.72 | 50..155 | 7..18 | 230,100,255 -> 100,0,210 | 0.88 | 0.92 | -6 | - |)",
    R"(| death_poof | 24 | no | smoke | 0.45..0.9 | 22..100 | 12..34 | 185,165,140 -> 75,65,55 | 0.75 | 0.94 | -18 | - |)",
    R"(| level_up | 34 | yes | star | 0.5..1.1 | 65..190 | 7..18 | 255,240,70 -> 255,140,0 | 1 | 0.92 | -38 | - |)",
    R"(| forage_gather | 12 | no | leaf | 0.45..1 | 18..65 | 4..10 | 110,215,85 -> 45,135,40 | 0.88 | 0.96 | -28 | - |)",
    R"(| melee_regular | 7 | yes | ember | 0.22..0.32 | 180..320 | 6..9 | 215,255,255 -> 60,170,255 | 1 | 0.9 | 0 | spread 0.6; alignToVelocity; curve K1 |)",
    R"(| melee_power | 28 | yes | ember | 0.3..0.55 | 320..680 | 9..16 | 255,215,90 -> 255,120,10 | 0.8 | 0.92 | 30 | spread 0.75; alignToVelocity; curve K1 |)",
    R"(| melee_power_flash | 1 | yes | soft_circle | 0.18..0.2 | 0..0 | 40..44 | 255,255,240 -> 255,230,150 | 1 | 1 | 0 | curve K2 |)",
    R"(| melee_cleave | 10 | yes | ember | 0.24..0.4 | 230..400 | 6..11 | 235,190,255 -> 130,50,240 | 1 | 0.87 | 0 | spread 0.55; curve K1 |)",
    R"(| melee_cleave_crescent | 3 | yes | soft_circle | 0.24..0.34 | 40..90 | 6..9 | 215,150,255 -> 120,40,235 | 0.6 | 0.85 | 0 | spread 0.5; alignToVelocity; curve K1 |)",
    R"(| melee_stun | 14 | yes | star | 0.24..0.38 | 140..300 | 9..14 | 255,255,215 -> 255,215,60 | 1 | 0.87 | 0 | spread 1.3; rotationSpeed 6; curve K1 |)",
    R"(| melee_stun_crackle | 3 | yes | ember | 0.08..0.14 | 60..140 | 4..7 | 255,255,235 -> 255,230,90 | 1 | 0.8 | 0 | alignToVelocity; area 26 x 40; curve K1 |)",
    R"(| mine_chip | 16 | no | chunk | 0.28..0.6 | 80..210 | 5..12 | 195,175,145 -> 95,82,62 | 1 | 0.89 | 130 | direction -pi/2; spread 13 pi/20; rotationSpeed 7 |)",
    R"(| spell_fire_cast | 10 | yes | ember | 0.45..0.9 | 280..1040 | 4..12 | 255,185,50 -> 200,55,0 | 0.75 | 0.93 | -160 | - |)",
    R"(| spell_arcane_cast | 10 | yes | star | 0.55..1.1 | 240..880 | 5..12 | 220,80,255 -> 90,0,200 | 0.7 | 0.94 | -130 | - |)",
    R"(| spell_ice_cast | 10 | yes | chunk | 0.4..0.85 | 260..960 | 4..11 | 180,235,255 -> 60,130,230 | 0.75 | 0.93 | -100 | rotationSpeed 3 |)",
    R"(| spell_fire_trail | 5 | yes | ember | 0.14..0.32 | 15..60 | 2..7 | 255,200,50 -> 200,30,0 | 0.8 | 0.92 | -10 | - |)",
    R"(| spell_arcane_trail | 5 | yes | star | 0.16..0.36 | 12..45 | 2..6 | 210,80,255 -> 100,0,210 | 0.7 | 0.93 | -4 | - |)",
    R"(| spell_ice_trail | 5 | yes | chunk | 0.14..0.32 | 15..55 | 2..6 | 190,235,255 -> 70,140,245 | 0.7 | 0.92 | 8 | rotationSpeed 4 |)",
    R"(| spell_fire_hit | 10 | yes | soft_circle | 0.45..0.9 | 280..1040 | 4..12 | 255,185,50 -> 200,55,0 | 0.75 | 0.93 | -160 | - |)",
    R"(| spell_arcane_hit | 10 | yes | star | 0.55..1.1 | 240..880 | 5..12 | 220,80,255 -> 90,0,200 | 0.7 | 0.94 | -130 | - |)",
    R"(| spell_ice_hit | 10 | yes | chunk | 0.4..0.85 | 260..960 | 4..11 | 180,235,255 -> 60,130,230 | 0.75 | 0.93 | -100 | rotationSpeed 3 |)",
    R"(| ambient_fire | 6 | yes | soft_circle | 0.35..0.75 | 15..55 | 5..14 | 255,220,60 -> 200,30,0 | 0.85 | 0.94 | -80 | direction -pi/2; spread pi/2 |)",
    R"(| ambient_smoke | 3 | no | smoke | 1..2 | 8..25 | 20..50 | 140,140,140 -> 60,60,60 | 0.35 | 0.98 | -8 | direction -pi/2; spread pi/4 |)",
    R"(| ambient_sparkle | 5 | yes | star | 0.4..1 | 8..35 | 2..8 | 255,240,120 -> 255,180,255 | 0.9 | 0.96 | -20 | - |)",
    R"(| craft_forge_spark | 12 | yes | ember | 0.3..0.65 | 120..300 | 3..7 | 255,240,180 -> 255,90,10 | 1 | 0.93 | 520 | direction -pi/2; spread 4 pi/5 |)",
    R"(| craft_forge_soot | 1 | no | smoke | 0.8..1.3 | 12..28 | 12..22 | 70,62,56 -> 40,36,34 | 0.32 | 0.97 | -10 | direction -pi/2; spread pi/4; accelX 10; curve K3 |)",
    R"(| craft_furnace_smoke | 1 | no | smoke | 2..3.2 | 20..40 | 18..34 | 112,76,52 -> 38,36,36 | 0.7 | 0.98 | -24 | direction -pi/2; spread pi/5; accelX 10; curve K3 |)",
    R"(| craft_furnace_ember | 1 | yes | ember | 0.8..1.5 | 30..70 | 3..6 | 255,190,90 -> 210,60,10 | 0.9 | 0.97 | -30 | direction -pi/2; spread pi/3 |)",
    R"(| craft_cook_wisp | 1 | no | smoke | 1.4..2.4 | 12..26 | 12..22 | 224,212,192 -> 165,155,142 | 0.42 | 0.98 | -18 | direction -pi/2; spread pi/5; accelX 6; curve K3 |)",
    R"(| craft_cook_ember | 1 | yes | ember | 0.6..1.1 | 25..55 | 2.5..5 | 255,200,110 -> 200,70,20 | 0.85 | 0.97 | -25 | direction -pi/2; spread pi/3 |)",
    R"(| loading_mote | 1 | yes | soft_circle | 0.8..1.4 | 6..16 | 1.5..3 | 255,240,190 -> 255,210,150 | 0.85 | 0.98 | -14 | direction -pi/2; spread pi/3; area 16 x 4; curve K4; groupCap 160 |)",
    R"(| loading_mote_faint | 1 | yes | soft_circle | 0.8..1.4 | 6..16 | 1.5..3 | 255,240,190 -> 255,210,150 | 0.45 | 0.98 | -14 | direction -pi/2; spread pi/3; area 16 x 4; curve K4; groupCap 40 |)",
    R"(| weather_rain_drop | 8 | no | rain_drop | 0.44..0.96 | 420..660 | 6..10 | 174,194,224 -> 120,155,200 | 0.9 | 0.995 | 0 | direction pi/2; spread pi/10; accelX -80; area 0 x 0; curve K5; groupCap 150 |)",
    R"(| weather_rain_splash | 4 | no | ember | 0.1..0.2 | 30..90 | 2..3 | 174,194,224 -> 150,175,210 | 0.8 | 0.8 | 120 | direction -pi/2; spread pi; area 0 x 0; groupCap 60 |)",
    R"(| weather_snow_flake | 10 | no | snow_flake | 3.5..7 | 30..80 | 4..7 | 255,255,255 -> 210,230,255 | 1 | 0.993 | 0 | direction pi/2; spread pi/3; accelX -15; area 0 x 0; curve K6; groupCap 900 |)",
    R"(| weather_snow_flake_large | 8 | no | snow_flake | 4..8 | 40..70 | 8..14 | 255,255,255 -> 230,245,255 | 0.95 | 0.994 | 0 | direction pi/2; spread pi/3; accelX -10; area 0 x 0; curve K7; groupCap 200 |)",
};

// Opacity curves named by "curve Kn" in the extras column. Each pair is the fraction of life left,
// from 1 down to 0, and the opacity at that point; the sprite tests interpolate between them.
const std::map<std::string, std::vector<CurvePoint>> kCurves = {
    {"K1", {{1, 1}, {0.45, 1}, {0, 0}}},
    {"K2", {{1, 1}, {0.35, 1}, {0, 0}}},
    {"K3", {{1, 0}, {0.8, 1}, {0.3, 0.7}, {0, 0}}},
    {"K4", {{1, 0}, {0.75, 1}, {0.3, 0.7}, {0, 0}}},
    {"K5", {{1, 0.6}, {0.85, 1}, {0.1, 0.9}, {0, 0}}},
    {"K6", {{1, 0}, {0.9, 0.8}, {0.15, 0.7}, {0, 0}}},
    {"K7", {{1, 0}, {0.9, 0.6}, {0.15, 0.5}, {0, 0}}},
};

// Angle words allowed in the extras column, as radians; angle() reads any other text as a plain
// number.
const std::map<std::string, double> kAngles = {
    {"pi/10", 0.3141592653589793}, {"pi/5", 0.6283185307179586},   {"pi/4", 0.7853981633974483},
    {"pi/3", 1.0471975511965976},  {"pi/2", 1.5707963267948966},   {"13 pi/20", 2.0420352248333655},
    {"4 pi/5", 2.5132741228718345}, {"pi", 3.141592653589793},
};

// Strips only spaces, which is all the table uses around cells and separators.
std::string trim(std::string s) {
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Splits on the whole separator string and trims each piece. There is always at least one piece,
// and adjacent separators give an empty piece: "0.22..0.48" on ".." gives "0.22" and "0.48".
std::vector<std::string> split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size())
        out.push_back(trim(s.substr(start, at - start)));
    out.push_back(trim(s.substr(start)));
    return out;
}

double angle(std::string text) {
    // A leading minus is removed before lookup and put back after, so "-pi/2" finds the "pi/2"
    // entry.
    bool negative = text.front() == '-';
    if (negative) text.erase(text.begin());
    double value = kAngles.count(text) ? kAngles.at(text) : std::stod(text);
    return negative ? -value : value;
}

// Reads "low..high"; parts.at throws if the separator is missing, which fails the test.
void range(const std::string& text, double& low, double& high) {
    auto parts = split(text, "..");
    low = std::stod(parts.at(0));
    high = std::stod(parts.at(1));
}

// "255,245,120" becomes three integers; no range check is done here.
Rgb rgb(const std::string& text) {
    auto parts = split(text, ",");
    return {std::stoi(parts.at(0)), std::stoi(parts.at(1)), std::stoi(parts.at(2))};
}

// The texture index is the name's position in kParticleTextureNames; an unknown name fails the
// test and yields -1.
std::int32_t texture(const std::string& name) {
    for (std::int32_t k = 0; k < kParticleTextureCount; ++k)
        if (kParticleTextureNames[k] == name) return k;
    ADD_FAILURE() << "unknown texture " << name;
    return -1;
}

ParticlePreset parseRow(const std::string& row) {
    // Dropping the first and last characters removes the outer pipes, so the split gives the
    // twelve cells: name, count, additive, texture, life, speed, size, colours, alpha, drag,
    // gravity and extras.
    auto cells = split(row.substr(1, row.size() - 2), "|");
    ParticlePreset p(cells.at(0), std::stoi(cells.at(1)), cells.at(2) == "yes", texture(cells.at(3)));
    range(cells.at(4), p.lifeMin, p.lifeMax);
    range(cells.at(5), p.speedMin, p.speedMax);
    range(cells.at(6), p.sizeMin, p.sizeMax);
    auto colours = split(cells.at(7), "->");
    p.colorStart = rgb(colours.at(0));
    p.colorEnd = rgb(colours.at(1));
    p.alpha = std::stod(cells.at(8));
    p.drag = std::stod(cells.at(9));
    p.gravity = std::stod(cells.at(10));
    // "-" means no extras, so every later field keeps its constructor default.
    if (cells.at(11) == "-") return p;
    for (const auto& field : split(cells.at(11), ";")) {
        // The key runs up to the first space and the value is the rest, so "spread 13 pi/20" gives
        // key "spread" and value "13 pi/20"; a bare flag such as alignToVelocity gets an empty
        // value.
        auto space = field.find(' ');
        std::string key = field.substr(0, space);
        std::string value = space == std::string::npos ? "" : field.substr(space + 1);
        if (key == "spread") {
            p.spread = angle(value);
        } else if (key == "direction") {
            p.hasDirection = true;
            p.direction = angle(value);
        } else if (key == "rotationSpeed") {
            p.rotationSpeed = std::stod(value);
        } else if (key == "alignToVelocity") {
            p.alignToVelocity = true;
        } else if (key == "accelX") {
            p.accelX = std::stod(value);
        } else if (key == "area") {
            // "26 x 40" splits on "x", and trim removes the spaces around each side.
            auto sides = split(value, "x");
            p.hasArea = true;
            p.areaWidth = std::stod(sides.at(0));
            p.areaHeight = std::stod(sides.at(1));
        } else if (key == "curve") {
            // kCurves.at throws on an unknown curve name, which fails the test.
            p.curve = kCurves.at(value);
        } else if (key == "groupCap") {
            // A group cap also marks the preset as grouped; rows without one keep grouped false.
            p.grouped = true;
            p.groupCap = std::stoi(value);
        } else {
            ADD_FAILURE() << "unknown field " << field;
        }
    }
    return p;
}

// Doubles are compared exactly, which holds only because both sides come from the same decimal
// literals. accelY is never set by parseRow, so every built preset must keep its default;
// SCOPED_TRACE names the preset in any failure.
void expectSame(const ParticlePreset& a, const ParticlePreset& e) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(a.name, e.name);
    EXPECT_EQ(a.count, e.count);
    EXPECT_EQ(a.additive, e.additive);
    EXPECT_EQ(a.lifeMin, e.lifeMin);
    EXPECT_EQ(a.lifeMax, e.lifeMax);
    EXPECT_EQ(a.speedMin, e.speedMin);
    EXPECT_EQ(a.speedMax, e.speedMax);
    EXPECT_EQ(a.sizeMin, e.sizeMin);
    EXPECT_EQ(a.sizeMax, e.sizeMax);
    EXPECT_EQ(a.colorStart, e.colorStart);
    EXPECT_EQ(a.colorEnd, e.colorEnd);
    EXPECT_EQ(a.alpha, e.alpha);
    EXPECT_EQ(a.drag, e.drag);
    EXPECT_EQ(a.gravity, e.gravity);
    EXPECT_EQ(a.direction, e.direction);
    EXPECT_EQ(a.hasDirection, e.hasDirection);
    EXPECT_EQ(a.spread, e.spread);
    EXPECT_EQ(a.rotationSpeed, e.rotationSpeed);
    EXPECT_EQ(a.alignToVelocity, e.alignToVelocity);
    EXPECT_EQ(a.textureKind, e.textureKind);
    EXPECT_EQ(a.accelX, e.accelX);
    EXPECT_EQ(a.accelY, e.accelY);
    EXPECT_EQ(a.hasArea, e.hasArea);
    EXPECT_EQ(a.areaWidth, e.areaWidth);
    EXPECT_EQ(a.areaHeight, e.areaHeight);
    EXPECT_EQ(a.curve, e.curve);
    EXPECT_EQ(a.groupCap, e.groupCap);
    EXPECT_EQ(a.grouped, e.grouped);
}

TEST(ParticlePresets, EveryRowMatchesTheTableFieldByField) {
    auto built = buildParticlePresets();
    // Sizes must match before rows are paired by index; a missing or reordered preset shows up as
    // a size or field mismatch.
    ASSERT_EQ(built.size(), std::size(kRows));
    for (std::size_t i = 0; i < built.size(); ++i) expectSame(built[i], parseRow(kRows[i]));
}

// The constructor takes name, count, additive flag and texture index. It leaves white colours,
// alpha 1, drag 0.95, a spread of a full turn, no direction, area, group or alignment, and no
// curve.
TEST(ParticlePresets, ConstructorDefaults) {
    ParticlePreset p("x", 3, true, 4);
    EXPECT_EQ(p.colorStart, (Rgb{255, 255, 255}));
    EXPECT_EQ(p.colorEnd, (Rgb{255, 255, 255}));
    EXPECT_EQ(p.alpha, 1.0);
    EXPECT_EQ(p.drag, 0.95);
    EXPECT_EQ(p.spread, 6.283185307179586);
    EXPECT_FALSE(p.hasDirection || p.hasArea || p.grouped || p.alignToVelocity);
    EXPECT_TRUE(p.curve.empty());
}

TEST(ParticlePresets, NamesAreUniqueAndLookupIsExact) {
    auto built = buildParticlePresets();
    std::set<std::string> names;
    for (const auto& p : built) names.insert(p.name);
    // 41 distinct names across 41 built presets means no name repeats.
    EXPECT_EQ(names.size(), 41u);

    const ParticlePreset* spark = findParticlePreset("hit_spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->count, 16);
    // Repeated lookups return the same address, so callers may keep the pointer.
    EXPECT_EQ(findParticlePreset("hit_spark"), spark);  // the same table every time
    // Case, an empty name and a trailing space all miss, so lookup does no normalising.
    EXPECT_EQ(findParticlePreset("Hit_spark"), nullptr);
    EXPECT_EQ(findParticlePreset(""), nullptr);
    EXPECT_EQ(findParticlePreset("hit_spark "), nullptr);
}

TEST(ParticlePresets, FaintMoteDiffersOnlyInAlphaAndCap) {
    ParticlePreset mote = *findParticlePreset("loading_mote");
    ParticlePreset faint = *findParticlePreset("loading_mote_faint");
    EXPECT_EQ(faint.alpha, 0.45);
    EXPECT_EQ(faint.groupCap, 40);
    // Copying the three differing fields over lets operator== check that every other field is
    // equal.
    faint.name = mote.name;
    faint.alpha = mote.alpha;
    faint.groupCap = mote.groupCap;
    EXPECT_EQ(faint, mote);
}

}  // namespace
}  // namespace talmire::game
