/*
 * Builds the fixed table of named particle presets and looks presets up by name. make fills a
 * preset's count, additive flag, texture, life, speed and size ranges, start and end colors,
 * opacity, drag and gravity; direction, area and cap switch on optional traits and return the same
 * preset, so calls can wrap around add. buildParticlePresets appends 41 presets in order,
 * adjusting some after creation, and findParticlePreset builds that table once and searches it
 * linearly.
 */
#include "game/particles/ParticlePreset.h"

#include <numbers>

namespace talmire::game {

namespace {

using T = ParticleTexture;

constexpr double kPi = std::numbers::pi;

// Min and max bounds of life, speed and size, given in that order as six braced numbers in each
// make call.
struct Ranges {
    double lifeMin, lifeMax;
    double speedMin, speedMax;
    double sizeMin, sizeMax;
};

// The texture enum is stored as its int32 value, and the name is moved into the preset.
ParticlePreset make(std::string name, std::int32_t count, bool additive, T texture, Ranges r, Rgb from, Rgb to,
                    double alpha, double drag, double gravity) {
    ParticlePreset p(std::move(name), count, additive, static_cast<std::int32_t>(texture));
    p.lifeMin = r.lifeMin;
    p.lifeMax = r.lifeMax;
    p.speedMin = r.speedMin;
    p.speedMax = r.speedMax;
    p.sizeMin = r.sizeMin;
    p.sizeMax = r.sizeMax;
    p.colorStart = from;
    p.colorEnd = to;
    p.alpha = alpha;
    p.drag = drag;
    p.gravity = gravity;
    return p;
}

// Sets hasDirection with the angle and spread; the table passes multiples of π, and a preset
// without this call has no fixed direction.
ParticlePreset& direction(ParticlePreset& p, double angle, double spread) {
    p.hasDirection = true;
    p.direction = angle;
    p.spread = spread;
    return p;
}

// hasArea is set even for a 0 x 0 area.
ParticlePreset& area(ParticlePreset& p, double w, double h) {
    p.hasArea = true;
    p.areaWidth = w;
    p.areaHeight = h;
    return p;
}

// Marks the preset grouped and stores its cap; the table uses caps from 40 to 900.
ParticlePreset& cap(ParticlePreset& p, std::int32_t groupCap) {
    p.grouped = true;
    p.groupCap = groupCap;
    return p;
}

// Opacity curves over the remaining-life fraction.
const std::vector<CurvePoint> kSwingFade = {{1, 1}, {0.45, 1}, {0, 0}};
// Same shape as the swing fade, but full opacity holds only down to 0.35 of life left.
const std::vector<CurvePoint> kFlashFade = {{1, 1}, {0.35, 1}, {0, 0}};
// Smoke starts invisible, peaks at 0.8 of life left and thins to 0.7 before vanishing.
const std::vector<CurvePoint> kSmokeCurve = {{1, 0}, {0.8, 1}, {0.3, 0.7}, {0, 0}};
const std::vector<CurvePoint> kMoteCurve = {{1, 0}, {0.75, 1}, {0.3, 0.7}, {0, 0}};
// Rain starts at 0.6 rather than 0, so drops show at once.
const std::vector<CurvePoint> kRainCurve = {{1, 0.6}, {0.85, 1}, {0.1, 0.9}, {0, 0}};
const std::vector<CurvePoint> kSnowCurve = {{1, 0}, {0.9, 0.8}, {0.15, 0.7}, {0, 0}};
// Follows the snow curve's timing with lower peaks: 0.6 and 0.5 instead of 0.8 and 0.7.
const std::vector<CurvePoint> kLargeSnowCurve = {{1, 0}, {0.9, 0.6}, {0.15, 0.5}, {0, 0}};

}  // namespace

std::vector<ParticlePreset> buildParticlePresets() {
    std::vector<ParticlePreset> t;
    // 41 is the exact count added below; with it reserved, no add reallocates, so the references
    // add returns stay valid.
    t.reserve(41);
    // Returns a reference into t, so a preset can be adjusted right after it is appended.
    auto add = [&t](ParticlePreset p) -> ParticlePreset& { return t.emplace_back(std::move(p)); };

    // Arguments follow make's order: name, count, additive, texture, the six range bounds, start
    // color, end color, alpha, drag, gravity.
    add(make("hit_spark", 16, true, T::Ember, {0.22, 0.48, 100, 240, 4, 12}, {255, 245, 120}, {255, 70, 0}, 1, 0.88, 40));
    add(make("crit_burst", 30, true, T::Ember, {0.4, 0.85, 130, 320, 8, 22}, {255, 210, 50}, {255, 50, 0}, 1, 0.87, 50));
    add(make("heal_orbs", 12, false, T::SoftCircle, {0.6, 1.15, 22, 65, 6, 14}, {130, 255, 130}, {40, 180, 80}, 0.9,
             0.97, -45));
    add(make("spell_fire", 20, true, T::SoftCircle, {0.28, 0.6, 65, 180, 10, 28}, {255, 230, 80}, {200, 15, 0}, 1,
             0.91, -18));
    add(make("spell_ice", 18, true, T::Chunk, {0.38, 0.75, 65, 180, 5, 14}, {210, 245, 255}, {80, 155, 245}, 0.95, 0.91,
             18))
        .rotationSpeed = 5.5;
    add(make("spell_arcane", 18, true, T::Star, {0.35, 0.72, 50, 155, 7, 18}, {230, 100, 255}, {100, 0, 210}, 0.88,
             0.92, -6));
    add(make("death_poof", 24, false, T::Smoke, {0.45, 0.9, 22, 100, 12, 34}, {185, 165, 140}, {75, 65, 55}, 0.75, 0.94,
             -18));
    add(make("level_up", 34, true, T::Star, {0.5, 1.1, 65, 190, 7, 18}, {255, 240, 70}, {255, 140, 0}, 1, 0.92, -38));
    add(make("forage_gather", 12, false, T::Leaf, {0.45, 1, 18, 65, 4, 10}, {110, 215, 85}, {45, 135, 40}, 0.88, 0.96,
             -28));

    // The melee presets carry a spread but no direction: each hit sets its own direction.
    {
        auto& p = add(make("melee_regular", 7, true, T::Ember, {0.22, 0.32, 180, 320, 6, 9}, {215, 255, 255},
                           {60, 170, 255}, 1, 0.9, 0));
        p.spread = 0.6;
        p.alignToVelocity = true;
        p.curve = kSwingFade;
    }
    {
        auto& p = add(make("melee_power", 28, true, T::Ember, {0.3, 0.55, 320, 680, 9, 16}, {255, 215, 90},
                           {255, 120, 10}, 0.8, 0.92, 30));
        p.spread = 0.75;
        p.alignToVelocity = true;
        p.curve = kSwingFade;
    }
    // One large particle with zero speed and drag 1, so it stays where it is emitted while
    // kFlashFade fades it.
    add(make("melee_power_flash", 1, true, T::SoftCircle, {0.18, 0.2, 0, 0, 40, 44}, {255, 255, 240}, {255, 230, 150}, 1,
             1, 0))
        .curve = kFlashFade;
    {
        auto& p = add(make("melee_cleave", 10, true, T::Ember, {0.24, 0.4, 230, 400, 6, 11}, {235, 190, 255},
                           {130, 50, 240}, 1, 0.87, 0));
        p.spread = 0.55;
        p.curve = kSwingFade;
    }
    {
        auto& p = add(make("melee_cleave_crescent", 3, true, T::SoftCircle, {0.24, 0.34, 40, 90, 6, 9},
                           {215, 150, 255}, {120, 40, 235}, 0.6, 0.85, 0));
        p.spread = 0.5;
        p.alignToVelocity = true;
        p.curve = kSwingFade;
    }
    {
        auto& p = add(make("melee_stun", 14, true, T::Star, {0.24, 0.38, 140, 300, 9, 14}, {255, 255, 215},
                           {255, 215, 60}, 1, 0.87, 0));
        p.spread = 1.3;
        p.rotationSpeed = 6;
        p.curve = kSwingFade;
    }
    {
        auto& p = add(make("melee_stun_crackle", 3, true, T::Ember, {0.08, 0.14, 60, 140, 4, 7}, {255, 255, 235},
                           {255, 230, 90}, 1, 0.8, 0));
        // Sets no spread, unlike the other melee presets; particles start inside a 26 x 40 area
        // instead.
        p.alignToVelocity = true;
        area(p, 26, 40);
        p.curve = kSwingFade;
    }
    {
        auto& p = add(make("mine_chip", 16, false, T::Chunk, {0.28, 0.6, 80, 210, 5, 12}, {195, 175, 145},
                           {95, 82, 62}, 1, 0.89, 130));
        // A spread of 13π/20 is 117 degrees, around the -π/2 angle.
        direction(p, -kPi / 2, 13 * kPi / 20);
        p.rotationSpeed = 7;
    }

    // Cast presets pair wide speed ranges, up to 1040, with strong negative gravity.
    add(make("spell_fire_cast", 10, true, T::Ember, {0.45, 0.9, 280, 1040, 4, 12}, {255, 185, 50}, {200, 55, 0}, 0.75,
             0.93, -160));
    add(make("spell_arcane_cast", 10, true, T::Star, {0.55, 1.1, 240, 880, 5, 12}, {220, 80, 255}, {90, 0, 200}, 0.7,
             0.94, -130));
    add(make("spell_ice_cast", 10, true, T::Chunk, {0.4, 0.85, 260, 960, 4, 11}, {180, 235, 255}, {60, 130, 230}, 0.75,
             0.93, -100))
        .rotationSpeed = 3;
    add(make("spell_fire_trail", 5, true, T::Ember, {0.14, 0.32, 15, 60, 2, 7}, {255, 200, 50}, {200, 30, 0}, 0.8, 0.92,
             -10));
    add(make("spell_arcane_trail", 5, true, T::Star, {0.16, 0.36, 12, 45, 2, 6}, {210, 80, 255}, {100, 0, 210}, 0.7,
             0.93, -4));
    add(make("spell_ice_trail", 5, true, T::Chunk, {0.14, 0.32, 15, 55, 2, 6}, {190, 235, 255}, {70, 140, 245}, 0.7,
             0.92, 8))
        .rotationSpeed = 4;
    // Same numbers as spell_fire_cast apart from the SoftCircle texture; the arcane and ice hit
    // presets copy their cast presets exactly.
    add(make("spell_fire_hit", 10, true, T::SoftCircle, {0.45, 0.9, 280, 1040, 4, 12}, {255, 185, 50}, {200, 55, 0},
             0.75, 0.93, -160));
    add(make("spell_arcane_hit", 10, true, T::Star, {0.55, 1.1, 240, 880, 5, 12}, {220, 80, 255}, {90, 0, 200}, 0.7,
             0.94, -130));
    add(make("spell_ice_hit", 10, true, T::Chunk, {0.4, 0.85, 260, 960, 4, 11}, {180, 235, 255}, {60, 130, 230}, 0.75,
             0.93, -100))
        .rotationSpeed = 3;

    // direction can wrap add directly because both return the same preset reference.
    direction(add(make("ambient_fire", 6, true, T::SoftCircle, {0.35, 0.75, 15, 55, 5, 14}, {255, 220, 60},
                       {200, 30, 0}, 0.85, 0.94, -80)),
              -kPi / 2, kPi / 2);
    direction(add(make("ambient_smoke", 3, false, T::Smoke, {1, 2, 8, 25, 20, 50}, {140, 140, 140}, {60, 60, 60}, 0.35,
                       0.98, -8)),
              -kPi / 2, kPi / 4);
    add(make("ambient_sparkle", 5, true, T::Star, {0.4, 1, 8, 35, 2, 8}, {255, 240, 120}, {255, 180, 255}, 0.9, 0.96,
             -20));

    // Gravity 520 is the strongest in the table, against launch speeds of at most 300.
    direction(add(make("craft_forge_spark", 12, true, T::Ember, {0.3, 0.65, 120, 300, 3, 7}, {255, 240, 180},
                       {255, 90, 10}, 1, 0.93, 520)),
              -kPi / 2, 4 * kPi / 5);
    {
        auto& p = add(make("craft_forge_soot", 1, false, T::Smoke, {0.8, 1.3, 12, 28, 12, 22}, {70, 62, 56},
                           {40, 36, 34}, 0.32, 0.97, -10));
        direction(p, -kPi / 2, kPi / 4);
        // Forge soot and furnace smoke share accelX 10 and kSmokeCurve, differing in colors, life
        // and spread.
        p.accelX = 10;
        p.curve = kSmokeCurve;
    }
    {
        auto& p = add(make("craft_furnace_smoke", 1, false, T::Smoke, {2, 3.2, 20, 40, 18, 34}, {112, 76, 52},
                           {38, 36, 36}, 0.7, 0.98, -24));
        direction(p, -kPi / 2, kPi / 5);
        p.accelX = 10;
        p.curve = kSmokeCurve;
    }
    direction(add(make("craft_furnace_ember", 1, true, T::Ember, {0.8, 1.5, 30, 70, 3, 6}, {255, 190, 90},
                       {210, 60, 10}, 0.9, 0.97, -30)),
              -kPi / 2, kPi / 3);
    {
        auto& p = add(make("craft_cook_wisp", 1, false, T::Smoke, {1.4, 2.4, 12, 26, 12, 22}, {224, 212, 192},
                           {165, 155, 142}, 0.42, 0.98, -18));
        direction(p, -kPi / 2, kPi / 5);
        p.accelX = 6;
        p.curve = kSmokeCurve;
    }
    direction(add(make("craft_cook_ember", 1, true, T::Ember, {0.6, 1.1, 25, 55, 2.5, 5}, {255, 200, 110},
                       {200, 70, 20}, 0.85, 0.97, -25)),
              -kPi / 2, kPi / 3);

    {
        auto& p = add(make("loading_mote", 1, true, T::SoftCircle, {0.8, 1.4, 6, 16, 1.5, 3}, {255, 240, 190},
                           {255, 210, 150}, 0.85, 0.98, -14));
        direction(p, -kPi / 2, kPi / 3);
        area(p, 16, 4);
        p.curve = kMoteCurve;
        cap(p, 160);
    }
    {
        // Copies the loading_mote just added, keeping its direction, area and curve, then lowers
        // its opacity and cap.
        ParticlePreset faint = t.back();
        faint.name = "loading_mote_faint";
        faint.alpha = 0.45;
        cap(faint, 40);
        add(std::move(faint));
    }

    // An area of 0 x 0 emits from one point; the weather spawner sizes its own copies to the view.
    {
        auto& p = add(make("weather_rain_drop", 8, false, T::RainDrop, {0.44, 0.96, 420, 660, 6, 10}, {174, 194, 224},
                           {120, 155, 200}, 0.9, 0.995, 0));
        direction(p, kPi / 2, kPi / 10);
        p.accelX = -80;
        area(p, 0, 0);
        p.curve = kRainCurve;
        cap(p, 150);
    }
    {
        auto& p = add(make("weather_rain_splash", 4, false, T::Ember, {0.1, 0.2, 30, 90, 2, 3}, {174, 194, 224},
                           {150, 175, 210}, 0.8, 0.8, 120));
        // A spread of π around -π/2 is 180 degrees.
        direction(p, -kPi / 2, kPi);
        area(p, 0, 0);
        cap(p, 60);
    }
    {
        auto& p = add(make("weather_snow_flake", 10, false, T::SnowFlake, {3.5, 7, 30, 80, 4, 7}, {255, 255, 255},
                           {210, 230, 255}, 1, 0.993, 0));
        direction(p, kPi / 2, kPi / 3);
        p.accelX = -15;
        area(p, 0, 0);
        p.curve = kSnowCurve;
        // The largest cap in the table, matching the long 3.5 to 7 life range.
        cap(p, 900);
    }
    {
        auto& p = add(make("weather_snow_flake_large", 8, false, T::SnowFlake, {4, 8, 40, 70, 8, 14}, {255, 255, 255},
                           {230, 245, 255}, 0.95, 0.994, 0));
        direction(p, kPi / 2, kPi / 3);
        p.accelX = -10;
        area(p, 0, 0);
        p.curve = kLargeSnowCurve;
        cap(p, 200);
    }
    return t;
}

const ParticlePreset* findParticlePreset(std::string_view name) {
    // Built on the first call and kept for the rest of the program, so returned pointers stay
    // valid; C++ runs this initialization only once, even across threads.
    static const std::vector<ParticlePreset> table = buildParticlePresets();
    // Linear scan: the first preset with a matching name wins, and an unknown name gives nullptr.
    for (const auto& preset : table)
        if (preset.name == name) return &preset;
    return nullptr;
}

}  // namespace talmire::game
