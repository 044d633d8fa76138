#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/social/QuestMarker.h"
#include "ui/Geometry.h"

namespace talmire::ui {

// What the world overlay draws in one frame, in screen pixels. The world presentation
// refills it every frame; the string views point into its data, which must outlive the
// overlay's render call. Colours are 0xAABBGGRR.
struct OverlayItems {
    struct Plate {
        std::string_view name;
        std::uint32_t nameColor = 0xffffffff;  // also the subtitle's colour
        float x = 0;                           // horizontal centre of the texts
        float nameY = 0;                       // vertical centre of the name line
        float nameWidth = 0;                   // measured with WorldOverlay::measure
        Rect nameBox;                          // the builder's: what keeps the plate on screen
        bool showHealth = false;
        bool highlighted = false;  // the target: the health bar gets a frame
        Rect healthBack;
        Rect healthFill;
        bool showSecond = false;
        Rect secondBack;
        Rect secondFill;
        std::string subtitle;  // may be empty
        float subtitleWidth = 0;
        float subtitleY = 0;
    };

    struct FloatingText {
        std::string_view text;
        std::uint32_t color = 0xffffffff;
        float x = 0;  // centre
        float y = 0;  // centre of the line
        float width = 0;
        float alpha = 1;  // 0..1, multiplies the text's and the outline's alpha
    };

    struct EffectIcon {
        std::string_view key;  // the effect type, e.g. "slow_ice"
        float x = 0, y = 0;    // centre
        float progress = 0;    // 0..1, the part of the ring drawn
        bool showRing = false;
    };

    struct MarkerItem {
        game::QuestMarker kind = game::QuestMarker::Available;
        float x = 0, y = 0;  // centre
    };

    struct Point {
        float x = 0, y = 0;
    };

    std::vector<Plate> plates;
    std::vector<FloatingText> texts;
    std::vector<EffectIcon> effects;
    std::vector<MarkerItem> markers;
    std::vector<Point> checks;  // green check marks, centred on the points
};

}  // namespace talmire::ui
