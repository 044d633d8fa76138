#pragma once

#include "app/ImageUpload.h"

namespace talmire::app {

// The nine brass pictures of the HUD frames, bars and buttons, in the order their files are
// loaded. A picture with texture 0 is missing; whatever draws it falls back to plain drawing.
struct HudFrameArt {
    HudTexture housing;
    HudTexture capsule;
    HudTexture divider;
    HudTexture track;
    HudTexture fillHp;
    HudTexture fillMp;
    HudTexture fillSp;
    HudTexture chip;
    HudTexture button;
};

}  // namespace talmire::app
