#pragma once

#include <cstdint>
#include <vector>

#include "ui/Geometry.h"

namespace talmire::app {

// Stacks floating panels in columns that grow leftwards from a right-hand limit, clear of the
// radar at the top right and, where they can, of the chat at the bottom left. Positions are UI
// pixels of the root (origin top left). Pure: nothing survives a call.
class PanelPacker {
public:
    struct Item {
        std::int32_t index = 0;  // position in the list handed over
        float width = 0;
        float height = 0;  // the packing height, whatever the panel's current height
        bool resizable = false;
    };

    struct Area {
        float W = 0;
        float H = 0;
        float top = 124;  // top of the panel area
        bool radarVisible = false;
        ui::Rect radar;
        ui::Rect chat;
        float bottomLimit = 0;  // lowest bottom edge of a panel
    };

    // One per item, in the items' order.
    struct Placement {
        std::int32_t index = 0;
        float x = 0;  // the panel's top-left corner
        float y = 0;
        float height = 0;  // the stretched height of a resizable item; 0 for the others
        // The column it went into, counted from the first one made; -1 when it cascaded.
        std::int32_t column = -1;
    };

    struct Column {
        float right = 0;
        float left = 0;
        float top = 0;
        float nextY = 0;
        bool overChat = false;
        std::vector<std::size_t> items;  // positions in the item list, top to bottom
        std::vector<float> limits;       // the bottom edge that applied when each was placed
    };

    static std::vector<Placement> pack(float rightLimit, const Area& area, const std::vector<Item>& items);
};

}  // namespace talmire::app
