#pragma once

#include <functional>

#include "ui/Widget.h"

namespace talmire::ui {

// The round close button in a panel's top-right corner (see Panel::addCloseDot).
class CloseDot : public Widget {
public:
    std::function<void()> onClose;

    bool hitTestable() const override { return true; }
    void onClick() override;
    // A 14-pixel ring around a 12-pixel face that shows hover and press.
    void draw(Painter& painter, const Theme& theme) const override;
};

}  // namespace talmire::ui
