#pragma once

#include <string>

#include "ui/Geometry.h"

#include "ui/Button.h"
#include "ui/Panel.h"

namespace talmire::app {

// The cells of the anchor grid (ui::Widget::anchor) the front-end screens place widgets in.
inline constexpr int kTopLeft = 0, kTopCentre = 1, kBottomLeft = 6, kBottomCentre = 7, kBottomRight = 8;

// Gives a widget its anchor and its offset from that anchor, and hands it back.
template <class T>
T* placed(T* widget, int anchor, ui::Rect offset) {
    widget->anchor = anchor;
    widget->offset = offset;
    return widget;
}

// Empties text that may hold a password, overwriting its bytes first.
void wipeSecret(std::string& text);

// The parent of a front-end screen's card widgets: lays them out inside the card and keeps
// pointer input over the card from falling through. The presentation paints the card itself.
class LoginCard : public ui::Panel {
public:
    LoginCard() = default;
    void draw(ui::Painter&, const ui::Theme&) const override {}
};

// The front end's dark olive action button.
class LoginAction : public ui::Button {
public:
    explicit LoginAction(std::string label) : ui::Button(std::move(label)) {}
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;
};

// A button drawn as a text link; outlined while it has the focus.
class LoginLink : public ui::Button {
public:
    explicit LoginLink(std::string label) : ui::Button(std::move(label)) {}
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;
};

}  // namespace talmire::app
