#pragma once

#include <cstdint>

#include "render/TextureRegion.h"

namespace talmire::ui {

class Font;

// What widgets draw with: the UI font, the panel frame art and the colours (0xAABBGGRR).
// A default theme has no font and no art; UiAssets fills both in.
struct Theme {
    Font* font = nullptr;  // owned by the UiAssets
    // Where the panel frame art lies (in the UI font's atlas); texture 0 = none: panels draw
    // filled and bordered. Its w and h are the art's size in pixels.
    render::TextureRegion panelArt;
    int sliceBorder = 8;  // nine-slice corner size in art pixels

    std::uint32_t textColor = 0xffdce6eb;
    std::uint32_t panelColor = 0xe6241c1e;
    std::uint32_t panelBorderColor = 0xff548cb0;
    std::uint32_t fieldColor = 0xff100c0c;
    std::uint32_t fieldBorderColor = 0xff645a5a;
    std::uint32_t accentColor = 0xff5abee6;
    std::uint32_t buttonColor = 0xff283846;
    std::uint32_t buttonHoverColor = 0xff364e60;
    std::uint32_t buttonPressedColor = 0xff1c2630;
    std::uint32_t acceptColor = 0xff60c860;
    std::uint32_t rejectColor = 0xff3c48dc;
    std::uint32_t closeColor = 0xff2c34b8;
    std::uint32_t closeHoverColor = 0xff4050e2;
    std::uint32_t closePressedColor = 0xff1c2282;
    std::uint32_t closeRingColor = 0xff0e123c;
};

}  // namespace talmire::ui
