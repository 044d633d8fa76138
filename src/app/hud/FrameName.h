#pragma once

#include <string>
#include <utility>

#include "ui/Label.h"
#include "ui/TextFit.h"

namespace talmire::app {

// A centred, outlined name that shortens itself with "..." to the label's width.
class FrameName : public ui::Label {
public:
    FrameName(std::string text, int align) : ui::Label(std::move(text), align) {}

    void draw(ui::Painter& painter, const ui::Theme& theme) const override;

private:
    mutable ui::FittedText fitted;
};

}  // namespace talmire::app
