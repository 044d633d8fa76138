#pragma once

#include <memory>
#include <string_view>

#include "ui/Geometry.h"
#include "ui/Theme.h"

namespace talmire::render {
class Renderer;
}
namespace talmire::ui {
class Font;
class UiRoot;
}

namespace talmire::app {

class App;

// Where a card of w x h goes inside the area: at the right with a margin of 5 % of the width on
// wide areas (1050 and more), centred on narrower ones, never closer than 12 to the top-left.
// The area's own x and y are not added.
ui::Rect cardRect(const ui::Rect& area, float w, float h);

// The front-end screens' theme: the base's font, no panel art, the front end's light colours.
ui::Theme loginTheme(const ui::Theme& base);

// Paints what every front-end screen shares: the background image covering the window, the
// drifting mist and sparks over it, the title column on the left and the card on the right.
// A scene owns one from its onEnter on and drives its animation clock (seconds) with advance.
class LoginPresentation {
public:
    explicit LoginPresentation(App& app);
    ~LoginPresentation();
    LoginPresentation(const LoginPresentation&) = delete;
    LoginPresentation& operator=(const LoginPresentation&) = delete;

    // Clears the frame and paints everything; the full card with the body text (the scene's
    // status, wrapped near the card's foot) only when showCard is set.
    void draw(const ui::Rect& card, bool showCard, std::string_view body, double seconds);
    // A compact card with a title and a subtitle, painted over what draw left.
    void drawCard(const ui::Rect& card, std::string_view title, std::string_view subtitle);

    // Adds the step (clamped to 0..100 ms) to the clock, unless the window is hidden or minimised.
    static void advance(App& app, double& seconds, double stepMs);

    int backgroundTexture() const { return background; }
    int mistTexture() const { return mist; }
    bool hasTitleFont() const { return titleFont != nullptr; }
    bool hasSubtitleFont() const { return subtitleFont != nullptr; }

private:
    std::unique_ptr<ui::Font> loadTitleFont(int pixels);

    render::Renderer* renderer;
    App* app;
    int background = 0;
    int imageW = 1, imageH = 1;
    int mist = 0;
    std::unique_ptr<ui::Font> titleFont;
    std::unique_ptr<ui::Font> subtitleFont;
    const ui::Font* uiFont = nullptr;
};

// Gives a front-end screen's UI root the login theme, the window and the window's size, and
// returns the presentation to paint behind it; for the screen's onEnter.
std::unique_ptr<LoginPresentation> applyLoginLook(App& app, ui::UiRoot& root);
// The login theme music, when the app has a music director.
void playLoginTheme(App& app);

// Paints a screen whose card holds only widgets: the presentation with a compact card showing the
// title and subtitle, or the front end's plain dark fill when there is no presentation.
void drawCardScreen(LoginPresentation* presentation, render::Renderer& renderer, const ui::Rect& card,
                    double seconds, std::string_view title, std::string_view subtitle);

}  // namespace talmire::app
