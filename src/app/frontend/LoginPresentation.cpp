/*
 * Paints the shared front-end backdrop and cards, and holds the helpers the front-end screens use
 * to place and theme them. A LoginPresentation loads the background image, two title fonts and a
 * generated mist texture once, then keeps them until destruction. Each frame, draw clears the
 * window, covers it with the background, layers moving mist, a pulsing glow and flickering sparks
 * into a draw list driven by the caller's seconds clock, adds the title column and optionally the
 * full card, and submits the list. drawCard can follow with a compact card in a second list, which
 * is what drawCardScreen does for screens whose cards hold only widgets.
 */
#include "app/frontend/LoginPresentation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/ImageUpload.h"
#include "assets/Image.h"
#include "core/Log.h"
#include "render/DrawList.h"
#include "render/Renderer.h"
#include "ui/Font.h"
#include "ui/Painter.h"
#include "ui/TextFit.h"
#include "ui/UiAssets.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

constexpr int kMistW = 256, kMistH = 64;
constexpr std::uint32_t kRuleColour = 0x8c7aa8be;

// Packs red into the lowest byte and alpha into the highest, so rgba(1, 2, 3, 4) is 0x04030201.
constexpr std::uint32_t rgba(int r, int g, int b, int a) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(a) << 24;
}

void setLinear(render::Renderer& renderer, int texture) { renderer.setTextureLinear(texture); }

// The soft, slightly uneven blob the mist bands are drawn from.
assets::Image mistImage() {
    assets::Image image;
    image.width = kMistW;
    image.height = kMistH;
    image.pixels.resize(static_cast<std::size_t>(kMistW) * kMistH * 4);
    for (int j = 0; j < kMistH; ++j) {
        for (int k = 0; k < kMistW; ++k) {
            // dx and dy run from -1 at the image's first column or row to 1 at its last, so m is
            // an ellipse that is 1 at the centre and 0 at and beyond the edge.
            const double dx = (k - 127.5) / 127.5, dy = (j - 31.5) / 31.5;
            const double m = std::max(0.0, 1 - dx * dx - dy * dy);
            // The two waves keep the factor between 0.4 and 1.0, so alpha stays between 0 and 100
            // and peaks near the centre.
            const double alpha = (0.7 + 0.15 * std::sin(0.07 * k + 0.13 * j) + 0.15 * std::cos(0.13 * k - 0.19 * j)) *
                                 m * m * 100;
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(j) * kMistW + k) * 4];
            // Every pixel has the same colour; only its alpha varies.
            p[0] = 192;
            p[1] = 207;
            p[2] = 212;
            p[3] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(alpha), 0, 255));
        }
    }
    return image;
}

// One line centred on [x, x + w) with its top at y.
void centredText(ui::Painter& painter, const ui::Font* font, float x, float w, float y, std::string_view text,
                 std::uint32_t colour) {
    if (font == nullptr) return;
    // Centring uses the measured width: text 100 wide in an area 300 wide starting at x = 40 is
    // drawn from x = 140.
    painter.drawText(*font, x + (w - static_cast<float>(font->measure(text).w)) / 2, y, text, colour);
}

// Shadow, frame and the banded inner box every card has; the full card fills the box first.
void paintCardFrame(ui::Painter& painter, const ui::Rect& card, bool solidInner) {
    // The shadow is the card's own size moved 8 right and 10 down, and is painted first so the
    // card covers most of it.
    painter.fillRect({card.x + 8, card.y + 10, card.w, card.h}, 0x64000000);
    painter.fillRect(card, 0xff202b30);
    painter.strokeRect(card, 0xff5895b1, 1);
    const ui::Rect inner{card.x + 12, card.y + 12, card.w - 24, card.h - 24};
    if (solidInner) painter.fillRect(inner, 0xffcfe5ee);
    // The 24 bands darken by one step every third band, eight steps in all, from 246, 238, 217
    // down to 239, 231, 210.
    for (int i = 0; i < 24; ++i) {
        const int q = i / 3;
        // Each band is one unit taller than its share of the height, so neighbours overlap and
        // leave no gaps.
        painter.fillRect({inner.x, inner.y + static_cast<float>(i) / 24 * inner.h, inner.w, inner.h / 24 + 1},
                         rgba(246 - q, 238 - q, 217 - q, 255));
    }
    painter.strokeRect({inner.x + 7, inner.y + 7, inner.w - 14, inner.h - 14}, 0x827fabc0, 1);
}

}  // namespace

ui::Rect cardRect(const ui::Rect& area, float w, float h) {
    // With area.w = 1200 and w = 400, x = 1200 - 400 - 60 = 740; with area.w = 800, x = (800 -
    // 400) / 2 = 200.
    float x = area.w >= 1050 ? area.w - w - 0.05f * area.w : (area.w - w) / 2;
    x = std::max(x, 12.0f);
    // A card taller than the area is pinned 12 from the top: h = 650 in an area 600 high gives y =
    // 12, not -25.
    const float y = std::max((area.h - h) / 2, 12.0f);
    return {x, y, w, h};
}

ui::Theme loginTheme(const ui::Theme& base) {
    ui::Theme theme = base;
    // Panel art is cleared so panels are drawn with the plain colours set below rather than the
    // base theme's art.
    theme.panelArt = {};
    theme.textColor = 0xff2f3730;
    theme.panelColor = 0xffd0e6ef;
    theme.panelBorderColor = 0xff588da7;
    theme.fieldColor = 0xffd8ecf4;
    theme.fieldBorderColor = 0xff809da8;
    theme.accentColor = 0xff627034;
    theme.buttonColor = 0xffc5dde7;
    theme.buttonHoverColor = 0xffb7d2da;
    theme.buttonPressedColor = 0xffabc7ce;
    return theme;
}

std::unique_ptr<LoginPresentation> applyLoginLook(App& app, ui::UiRoot& root) {
    root.theme = loginTheme(app.uiAssets ? app.uiAssets->theme() : ui::Theme{});
    root.window = app.window;
    const render::PixelSize size = app.renderer->logicalSize();
    root.setSize(static_cast<float>(size.w), static_cast<float>(size.h));
    return std::make_unique<LoginPresentation>(app);
}

void playLoginTheme(App& app) {
    if (app.music) app.music->playLoginTheme(app.assetsDir / "audio" / "login_theme.ogg");
}

// Each texture id stays 0 and each title font stays null when loading fails; draw checks these and
// falls back to the UI font or skips that layer.
LoginPresentation::LoginPresentation(App& owner) : renderer(owner.renderer.get()), app(&owner) {
    if (owner.uiAssets) uiFont = &owner.uiAssets->font();

    auto image = assets::loadImageFile(owner.assetsDir / "login" / "background-placeholder.png");
    if (!image) {
        core::log(core::kWarn, image.error());
    } else {
        // The size is kept only after a successful load; otherwise imageW and imageH keep their
        // defaults of 1, so the scale division in draw stays finite.
        imageW = image->width;
        imageH = image->height;
        background = uploadImage(*renderer, *image);
        if (background == 0)
            core::log(core::kWarn, "Login background upload failed");
        else
            setLinear(*renderer, background);
    }

    titleFont = loadTitleFont(66);
    subtitleFont = loadTitleFont(34);

    mist = uploadImage(*renderer, mistImage());
    if (mist != 0) setLinear(*renderer, mist);
}

LoginPresentation::~LoginPresentation() {
    if (background != 0) renderer->destroyTexture(background);
    if (mist != 0) renderer->destroyTexture(mist);
}

std::unique_ptr<ui::Font> LoginPresentation::loadTitleFont(int pixels) {
    // Both title sizes are opened from the same font file; a file that fails to open or attach
    // yields null.
    auto font = ui::Font::open(app->assetsDir / "fonts" / "CormorantGaramond.ttf", static_cast<float>(pixels));
    if (!font) return nullptr;
    if (!(*font)->attach(*renderer)) return nullptr;
    return std::move(*font);
}

void LoginPresentation::advance(App& app, double& seconds, double stepMs) {
    if (app.windowHidden) return;
    // A stall adds at most 0.1 s to the clock, so the mist and sparks do not jump after a long
    // frame.
    seconds += std::clamp(stepMs, 0.0, 100.0) / 1000;
}

void LoginPresentation::draw(const ui::Rect& card, bool showCard, std::string_view body, double t) {
    const render::PixelSize size = renderer->logicalSize();
    const float W = static_cast<float>(size.w), H = static_cast<float>(size.h);
    renderer->clear(0xff2a2012);

    // Taking the larger ratio makes the image cover the window, cropping the axis that overflows.
    const float scale = std::max(H / static_cast<float>(imageH), W / static_cast<float>(imageW));
    const float bw = static_cast<float>(imageW) * scale, bh = static_cast<float>(imageH) * scale;
    // Horizontal overflow is cropped 35 % from the left and 65 % from the right: a 2000 x 1000
    // image in a 1000 x 800 window scales by 0.8 to 1600 x 800 and sits at bx = -210, by = 0.
    const float bx = (W - bw) * 0.35f, by = (H - bh) * 0.5f;
    if (background != 0) {
        if (const auto drawn = renderer->copyTexture(background, bx, by, bw, bh); !drawn)
            core::log(core::kWarn, "Login background render: " + drawn.error());
    }

    render::DrawList list;
    list.beginLayer(0, "login");
    ui::Painter painter(list);

    if (mist != 0) {
        for (int i = 0; i < 5; ++i) {
            // Each of the five bands starts at a different phase and moves right at 0.009 of a
            // cycle per second, wrapping about every 111 s across a span from 0.26 of the image
            // width left of the image to 0.69 of the way across it.
            const double x = bx + bw * (0.95 * std::fmod(0.19 * i + 0.009 * t, 1.0) - 0.26);
            const double y = by + bh * (0.22 + 0.04 * (i % 3));
            painter.drawImage(mist, {static_cast<float>(x), static_cast<float>(y), 0.35f * bw, 0.06f * bh}, 0, 0, 1,
                              1, 0x73e6dcd2);
        }
        for (int i = 0; i < 3; ++i) {
            // These three bands sway around fixed positions instead of wrapping.
            const double x = bx + bw * (0.12 + 0.13 * i + 0.04 * std::sin(i + 0.06 * t));
            const double y = by + bh * (0.43 + 0.055 * i);
            painter.drawImage(mist, {static_cast<float>(x), static_cast<float>(y), 0.28f * bw, 0.045f * bh}, 0, 0, 1,
                              1, 0x6edcd8c8);
        }
        // The glow's alpha wavers between 52 and 98 from two sine waves of different speeds.
        const int glow = static_cast<int>(75 + 15 * std::sin(3.7 * t) + 8 * std::sin(6.1 * t));
        painter.drawImage(mist, {bx + 0.01f * bw, by + 0.63f * bh, 0.19f * bw, 0.2f * bh}, 0, 0, 1, 1,
                          rgba(0xff, 0xb4, 0x55, std::clamp(glow, 0, 255)));
    }

    for (int i = 0; i < 32; ++i) {
        // k % 27 spreads the 32 sparks over 27 horizontal slots and i % 9 over 9 rows; each
        // spark's alpha lies between 2 and 16.
        const int k = 17 * i;
        const int alpha = static_cast<int>(9 + 7 * std::sin(i + 0.8 * t));
        painter.fillRect({bx + bw * (0.21f + 0.009f * static_cast<float>(k % 27)),
                          by + bh * (0.61f + 0.006f * static_cast<float>(i % 9)), 0.008f * bw, 1},
                         rgba(0xeb, 0xcd, 0x96, std::clamp(alpha, 0, 255)));
    }

    // The title column left of the card; a card too wide to leave it room would cover it.
    constexpr float kColumn = 300;
    // The column needs the card to start at least 340 from the left; a card at x = 740 gives the
    // column width 660, centred on [40, 700).
    if (card.x >= 40 + kColumn) {
        const float cw = std::max(card.x - 80, kColumn);
        centredText(painter, uiFont, 40, cw, 0.12f * H, "A WORLD WAITING TO BE DISCOVERED", 0xffb4cfd7);
        centredText(painter, titleFont ? titleFont.get() : uiFont, 40, cw, 0.16f * H, "Talmire", 0xffb5e0f1);
        painter.fillRect({40 + 0.22f * cw, 0.28f * H, 0.56f * cw, 1}, 0xb46097b1);
    }

    if (showCard) {
        paintCardFrame(painter, card, true);
        const ui::Font* subtitle = subtitleFont ? subtitleFont.get() : uiFont;
        centredText(painter, uiFont, card.x, card.w, card.y + 39, "YOUR NEXT CHAPTER", 0xff4b768f);
        centredText(painter, subtitle, card.x, card.w, card.y + 68, "Welcome, traveler.", 0xff2b332e);
        centredText(painter, uiFont, card.x, card.w, card.y + 111, "The road brings you home.", 0xff5c717a);
        painter.fillRect({card.x + 38, card.y + 151, card.w - 76, 1}, kRuleColour);
        if (uiFont != nullptr) {
            const ui::Font& font = *uiFont;
            // Only the lines the card has room for are wrapped.
            const float lineHeight = static_cast<float>(std::max(font.lineHeight(), 1));
            // The body lives between y + 531 and y + 582 on the card: with a line height of 20,
            // floor(41 / 20) + 1 = 3 lines fit, and any text beyond them is not wrapped.
            const auto room = static_cast<std::size_t>(std::floor((572 - 531) / lineHeight)) + 1;
            const auto lines = ui::wrapText(
                body, card.w - 72, [&font](std::string_view text) { return static_cast<float>(font.measure(text).w); },
                room);
            float y = card.y + 531;
            for (const auto& line : lines) {
                centredText(painter, uiFont, card.x + 36, card.w - 72, y, line, 0xff2e4670);
                // The raw line height is used to step down here, while only the room count above
                // guards against a zero height.
                y += static_cast<float>(font.lineHeight());
            }
        }
        // The closing rule sits just under the last body line that fits.
        painter.fillRect({card.x + 38, card.y + 582, card.w - 76, 1}, kRuleColour);
    }

    // The list is built for the window's logical size and submitted after the background copy, so
    // every shape lands over the image.
    list.build(W, H);
    renderer->submit(list);
}

void LoginPresentation::drawCard(const ui::Rect& card, std::string_view title, std::string_view subtitle) {
    const render::PixelSize size = renderer->logicalSize();
    render::DrawList list;
    list.beginLayer(0, "card");
    ui::Painter painter(list);
    paintCardFrame(painter, card, false);
    if (uiFont != nullptr) centredText(painter, uiFont, card.x, card.w, card.y + 30, title, 0xff4b768f);
    centredText(painter, subtitleFont ? subtitleFont.get() : uiFont, card.x, card.w, card.y + 54, subtitle,
                0xff2b332e);
    painter.fillRect({card.x + 38, card.y + 102, card.w - 76, 1}, kRuleColour);
    // drawCard builds and submits its own list, so it paints over whatever draw submitted earlier
    // in the frame.
    list.build(static_cast<float>(size.w), static_cast<float>(size.h));
    renderer->submit(list);
}

void drawCardScreen(LoginPresentation* presentation, render::Renderer& renderer, const ui::Rect& card,
                    double seconds, std::string_view title, std::string_view subtitle) {
    // Without a presentation, no card is painted, only the plain fill.
    if (presentation == nullptr) {
        renderer.clear(0xff181012);
        return;
    }
    // The full backdrop is painted without the full card, then the compact card goes over it.
    presentation->draw(card, false, {}, seconds);
    presentation->drawCard(card, title, subtitle);
}

}  // namespace talmire::app
