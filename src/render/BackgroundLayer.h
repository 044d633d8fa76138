#pragma once

#include <cstdint>
#include <string>

#include "game/sprites/Spritesheet.h"
#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/TextureRegion.h"

namespace talmire::render {

// A zone's background sheet tiled over the whole view, aligned to the world origin; its first
// animation advances one frame every 80 ms.
class BackgroundLayer {
public:
    static constexpr std::int64_t kFrameMs = 80;

    void draw(const game::Spritesheet& sheet, const TextureRegion& region, const Camera& camera, std::int64_t now,
              DrawList& list);

    std::int64_t frameIndex() const { return m_frame; }

private:
    std::string m_sheetId;
    std::int64_t m_frame = 0;
    std::int64_t m_lastTime = 0;
    bool m_started = false;
    std::int64_t m_accumulatedMs = 0;
};

}  // namespace talmire::render
