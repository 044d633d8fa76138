#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/sprites/Spritesheet.h"

namespace talmire::render {

// The shared tick of sheets without a frame time: 15 steps a second.
struct AnimationTick {
    std::int64_t last = 0;
    bool started = false;

    // The first call only starts the clock; afterwards true (and restarting) once a tick passed.
    bool tick(std::int64_t now);
};

inline constexpr double kTickMs = 66.66666666666667;

// The animation a drawn entity shows and the step it is at, counted from 1.
struct RenderState {
    std::string animation;
    std::int32_t step = 1;
    std::int64_t lastTime = 0;
    bool hasTime = false;
    std::int64_t accumulatedMs = 0;

    // A new name restarts at the given step; the same name changes nothing.
    void setAnimation(std::string_view name, std::int32_t givenStep);
    // Steps at the sheet's frame time, or once per tick when the sheet has none.
    void advance(std::int32_t frameCount, std::int64_t frameMs, bool tick, std::int64_t now);
};

// A sprite whose image was late: it waits transparent, then fades in over 250 ms.
struct SpriteFade {
    std::int64_t waitStart = 0;
    bool waiting = false;
    std::int64_t readyAt = 0;
    bool fadingIn = false;
    bool seen = false;  // handled in the current pass
};

struct FadeResult {
    double alpha = 1.0;
    std::int64_t waitedMs = 0;
    bool waiting = false;
};

inline constexpr double kFadeInMs = 250.0;

using RenderStates = std::unordered_map<std::string, RenderState>;
using SpriteFades = std::unordered_map<std::string, SpriteFade>;

// The frame of `animation` a keyed entity shows now, its state created at step 1 when missing;
// null when the animation has no frames.
const game::AnimationFrame* frameFor(RenderStates& states, const std::string& key,
                                     const game::Spritesheet& sheet, const game::SpriteAnimation& animation,
                                     std::int32_t givenStep, bool tick, std::int64_t now);
// The animation's frame of that step, else its first frame, else null.
const game::AnimationFrame* frameOfStep(const game::SpriteAnimation& animation, std::int64_t step);

// One entity's fade for this pass. An entity that was never late never gets an entry.
FadeResult fadeFor(SpriteFades& fades, const std::string& key, bool ready, std::int64_t now);
void clearFadeMarks(SpriteFades& fades);
// Erases the fades not handled in this pass.
void pruneFades(SpriteFades& fades);
// Erases the fade of the key unless it is waiting.
void dropFade(SpriteFades& fades, const std::string& key);

}  // namespace talmire::render
