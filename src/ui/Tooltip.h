#pragma once

#include <string>
#include <vector>

#include "ui/Widget.h"

namespace talmire::ui {

// A box of text lines next to the pointer; the first line is the title. It takes no
// pointer input. Add it to the root widget so that its offset is in screen units.
class Tooltip : public Widget {
public:
    std::vector<std::string> lines;

    // Places the box 16 pixels right of and below (x, y), flipping to the left or above
    // where it would leave the root, and shows it. The owner hides it by clearing visible.
    void show(std::vector<std::string> newLines, float x, float y);

    void draw(Painter& painter, const Theme& theme) const override;
};

}  // namespace talmire::ui
