/*
 * Tiles the first animation of a background sheet over the camera's screen. The frame index and
 * time kept between calls step it by elapsed time, and the tiles line up with where the world
 * origin falls on screen.
 */
#include "render/BackgroundLayer.h"

#include <cmath>

namespace talmire::render {

void BackgroundLayer::draw(const game::Spritesheet& sheet, const TextureRegion& region, const Camera& camera,
                           std::int64_t now, DrawList& list) {
    if (sheet.animations.empty() || sheet.animations.front().steps.empty()) return;
    const auto& frames = sheet.animations.front().steps;
    const auto count = static_cast<std::int64_t>(frames.size());
    // A new sheet restarts at step 0, and its first call counts no time.
    if (sheet.id != m_sheetId) {
        m_sheetId = sheet.id;
        m_frame = 0;
        m_accumulatedMs = 0;
        m_started = false;
    }
    const std::int64_t elapsed = m_started ? now - m_lastTime : 0;
    m_accumulatedMs += elapsed;
    m_lastTime = now;
    m_started = true;
    if (m_accumulatedMs >= kFrameMs) {
        // A long pause steps once per 80 ms all the same, without walking every step.
        m_frame = (m_frame + (m_accumulatedMs / kFrameMs) % count) % count;
        m_accumulatedMs %= kFrameMs;
    }
    if (m_frame < 0 || m_frame >= count) m_frame = 0;

    const game::AnimationFrame& frame = frames[static_cast<std::size_t>(m_frame)];
    const double w = frame.width;
    const double h = frame.height;
    // Also rejects NaN, and a zero size would never end the loops below.
    if (!(w > 0) || !(h > 0)) return;
    const Camera::Point o = camera.worldToScreen(0, 0);
    const double x0 = std::fmod(std::fmod(o.x, w) + w, w);
    const double y0 = std::fmod(std::fmod(o.y, h) + h, h);
    const double left = x0 - std::ceil(x0 / w) * w;
    const double top = y0 - std::ceil(y0 / h) * h;
    for (double y = top; y < camera.screenHeight; y += h) {
        for (double x = left; x < camera.screenWidth; x += w) {
            list.addInLayer(0, {}, region.quad(frame.x, frame.y, w, h, x, y));
        }
    }
}

}  // namespace talmire::render
