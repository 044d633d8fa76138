/*
 * Keeps per-entity animation and fade-in state between frames, in string-keyed maps the caller
 * owns. frameFor finds or creates an entity's RenderState, restarts it when the animation name
 * changes, advances it by elapsed time or by the shared AnimationTick, and looks up the frame for
 * the resulting step. For fades, call clearFadeMarks before a pass, fadeFor for each drawn sprite,
 * and pruneFades after it to drop entries that no sprite touched.
 */
#include "render/RenderState.h"

#include <algorithm>

namespace talmire::render {

bool AnimationTick::tick(std::int64_t now) {
    if (!started) {
        started = true;
        last = now;
        return false;
    }
    // last is set to now rather than moved on by kTickMs, so leftover time is dropped; with
    // integer milliseconds a tick needs a gap of at least 67.
    if (static_cast<double>(now - last) >= kTickMs) {
        last = now;
        return true;
    }
    return false;
}

void RenderState::setAnimation(std::string_view name, std::int32_t givenStep) {
    // Only the name and step are reset; lastTime and accumulatedMs stay, so time counted under the
    // old animation still feeds the new one's steps.
    if (name == animation) return;
    animation.assign(name);
    step = givenStep;
}

void RenderState::advance(std::int32_t frameCount, std::int64_t frameMs, bool tick, std::int64_t now) {
    if (frameCount <= 0) return;
    if (frameMs > 0) {
        if (!hasTime) {
            lastTime = now;
            hasTime = true;
        }
        accumulatedMs += now - lastTime;
        lastTime = now;
        // A clock that runs backwards leaves accumulatedMs negative, and no step is taken until
        // later calls make up the difference.
        const std::int64_t steps = accumulatedMs / frameMs;
        if (steps >= 1) {
            // Modulo first so that a long pause cannot overflow the step.
            const std::int64_t next = (steps % frameCount + step - 1) % frameCount;
            step = static_cast<std::int32_t>((next + frameCount) % frameCount + 1);
            accumulatedMs %= frameMs;
        }
        return;
    }
    if (tick) step = step >= frameCount ? 1 : step + 1;
}

const game::AnimationFrame* frameOfStep(const game::SpriteAnimation& animation, std::int64_t step) {
    if (animation.steps.empty()) return nullptr;
    for (const game::AnimationFrame& frame : animation.steps) {
        if (frame.step == step) return &frame;
    }
    return &animation.steps.front();
}

const game::AnimationFrame* frameFor(RenderStates& states, const std::string& key,
                                     const game::Spritesheet& sheet, const game::SpriteAnimation& animation,
                                     std::int32_t givenStep, bool tick, std::int64_t now) {
    RenderState& state = states[key];
    state.setAnimation(animation.title, givenStep);
    state.advance(static_cast<std::int32_t>(animation.steps.size()), sheet.frame_ms, tick, now);
    return frameOfStep(animation, state.step);
}

FadeResult fadeFor(SpriteFades& fades, const std::string& key, bool ready, std::int64_t now) {
    // With no fades at all, a ready sprite skips the map lookup.
    if (ready && fades.empty()) return {};
    if (!ready) {
        SpriteFade& fade = fades[key];
        fade.seen = true;
        if (!fade.waiting) {
            fade.waitStart = now;
            fade.waiting = true;
            fade.fadingIn = false;
        }
        return {0.0, now - fade.waitStart, true};
    }
    auto found = fades.find(key);
    if (found == fades.end()) return {};
    SpriteFade& fade = found->second;
    fade.seen = true;
    if (fade.waiting) {
        fade.waiting = false;
        fade.readyAt = now;
        fade.fadingIn = true;
    }
    // Example: 100 ms after the image became ready t is 0.4. The entry is erased once t reaches 1,
    // so a finished fade reads as never late.
    const double t = std::clamp(static_cast<double>(now - fade.readyAt) / kFadeInMs, 0.0, 1.0);
    if (t >= 1.0) fades.erase(found);
    return {t, 0, false};
}

void clearFadeMarks(SpriteFades& fades) {
    for (auto& entry : fades) entry.second.seen = false;
}

void pruneFades(SpriteFades& fades) {
    std::erase_if(fades, [](const auto& entry) { return !entry.second.seen; });
}

void dropFade(SpriteFades& fades, const std::string& key) {
    auto found = fades.find(key);
    if (found != fades.end() && !found->second.waiting) fades.erase(found);
}

}  // namespace talmire::render
