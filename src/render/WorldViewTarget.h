#pragma once

#include <cstdint>

#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/DrawStats.h"

namespace talmire::render {

class Renderer;

// The offscreen target the world is drawn into at the view size, then scaled into the
// window's viewport in pieces of about 256 output pixels.
class WorldViewTarget {
public:
    explicit WorldViewTarget(Renderer& renderer);
    ~WorldViewTarget();
    WorldViewTarget(const WorldViewTarget&) = delete;
    WorldViewTarget& operator=(const WorldViewTarget&) = delete;

    // Makes the target current, cleared to opaque black; false (and nothing changed) when the
    // size is empty or no target texture can be had.
    bool begin(std::int32_t width, std::int32_t height);
    // Restores the target that was current at begin.
    void end();
    // Draws the view into the rectangle, in output pixels.
    DrawStats present(const OutputRect& viewport);

    std::int32_t texture() const { return m_texture; }

private:
    Renderer& m_renderer;
    std::int32_t m_texture = 0;
    std::int32_t m_previousTarget = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    OutputRect m_stripsFor;
    DrawList m_strips;
};

}  // namespace talmire::render
