#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "UiTestEvents.h"
#include "support/TestWindow.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/IconRowList.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/ScrollBar.h"
#include "ui/ScrollList.h"
#include "ui/TextBlock.h"
#include "ui/TextField.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

using namespace talmire::ui;
using namespace talmire::ui::testing;
using talmire::testing::near;
using talmire::testing::pixelAt;
using talmire::testing::Rgba;
using talmire::testing::TestWindow;

namespace {

// Draws small screens of every widget in a real window and reads the pixels back.
struct WidgetPixels : ::testing::Test {
    TestWindow window;
    std::unique_ptr<Font> font;
    Theme theme;

    void SetUp() override {
        ASSERT_TRUE(window.ok()) << SDL_GetError();
        auto opened = Font::open(std::string(TALMIRE_SOURCE_DIR) + "/assets_ui/fonts/Barlow-Regular.ttf", 18);
        ASSERT_TRUE(opened.has_value()) << opened.error();
        font = std::move(*opened);
        ASSERT_TRUE(font->attach(*window.renderer));
        theme.font = font.get();
    }

    talmire::assets::Image frame(UiRoot& root) {
        window.renderer->clear(0xff000000);
        root.render(*window.renderer);
        auto image = window.renderer->readPixels(0, 0, TestWindow::kWidth, TestWindow::kHeight);
        EXPECT_TRUE(image.has_value()) << image.error();
        return image ? std::move(*image) : talmire::assets::Image{};
    }

    // Opaque theme colours, as (r, g, b).
    static Rgba rgb(std::uint32_t c) {
        return {int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff), int(c >> 24)};
    }
    static bool is(const talmire::assets::Image& image, int x, int y, std::uint32_t colour, int tolerance = 3) {
        const Rgba want = rgb(colour);
        return near(pixelAt(image, x, y), want.r, want.g, want.b, tolerance);
    }
    // True when some pixel of the rectangle is close to the colour: text was drawn there.
    // Thin anti-aliased stems rarely reach full coverage, hence the wider tolerance.
    static bool anyPixel(const talmire::assets::Image& image, Rect r, std::uint32_t colour) {
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x)
                if (is(image, x, y, colour, 40)) return true;
        return false;
    }
};

TEST_F(WidgetPixels, PanelLabelButtonAndField) {
    UiRoot root{theme};
    root.setSize(TestWindow::kWidth, TestWindow::kHeight);
    auto* panel = root.rootWidget.add<Panel>();
    panel->offset = {4, 4, 70, 50};
    auto* label = panel->add<Label>("Hi", 1);
    label->offset = {0, 6, 70, 24};
    label->anchor = 1;
    auto* button = root.rootWidget.add<Button>("Go");
    button->offset = {-4, 4, 70, 30};
    button->anchor = 2;
    auto* field = root.rootWidget.add<TextField>();
    field->offset = {4, -4, 152, 30};
    field->anchor = 6;
    field->setText("abc");
    root.setFocus(field);
    root.layout();
    ASSERT_EQ(field->rect, (Rect{4, 86, 152, 30}));

    const auto image = frame(root);
    ASSERT_EQ(image.width, TestWindow::kWidth);
    // Panel: its 2-pixel border, and a fill at 230/255 over black.
    EXPECT_TRUE(is(image, 4, 30, theme.panelBorderColor));
    EXPECT_TRUE(is(image, 5, 30, theme.panelBorderColor));
    EXPECT_TRUE(near(pixelAt(image, 10, 45), 30 * 230 / 255, 28 * 230 / 255, 36 * 230 / 255));
    EXPECT_TRUE(anyPixel(image, label->rect, theme.textColor));
    // Button: 1-pixel border, face and caption.
    EXPECT_TRUE(is(image, 86, 20, theme.panelBorderColor));
    EXPECT_TRUE(is(image, 88, 7, theme.buttonColor));
    EXPECT_TRUE(anyPixel(image, button->rect, theme.textColor));
    // Focused field: accent border, dark fill, text and a caret after it.
    EXPECT_TRUE(is(image, 4, 100, theme.accentColor));
    EXPECT_TRUE(is(image, 5, 100, theme.accentColor));
    EXPECT_TRUE(is(image, 150, 100, theme.fieldColor));
    EXPECT_TRUE(anyPixel(image, {10, 88, 30, 26}, theme.textColor));
    const float caretX = 4 + 6 + font->measure("abc").w + 1;
    EXPECT_TRUE(is(image, int(caretX), 100, theme.textColor));
    EXPECT_TRUE(is(image, int(caretX) + 3, 100, theme.fieldColor));

    // Hover and press change the button face.
    root.handleEvent(motionEvent(140, 30));
    EXPECT_TRUE(is(frame(root), 88, 7, theme.buttonHoverColor));
    root.handleEvent(downEvent(140, 30));
    EXPECT_TRUE(is(frame(root), 88, 7, theme.buttonPressedColor));
}

TEST_F(WidgetPixels, PanelArtIsNineSliced) {
    const int art = window.renderer->createTexture(24, 24, 0);
    ASSERT_NE(art, 0);
    std::vector<std::uint8_t> pixels(24 * 24 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const std::size_t p = i / 4;
        const bool corner = (p % 24 < 8) && (p / 24 < 8);
        pixels[i] = corner ? 255 : 0;      // red top-left corner
        pixels[i + 1] = corner ? 0 : 255;  // green elsewhere
        pixels[i + 3] = 255;
    }
    ASSERT_TRUE(window.renderer->updateTexture(art, 0, 0, 24, 24, pixels.data(), 24 * 4));
    theme.panelArt = {art, 0, 0, 24, 24, 24, 24};
    theme.sliceBorder = 8;
    UiRoot root{theme};
    root.setSize(TestWindow::kWidth, TestWindow::kHeight);
    root.rootWidget.add<Panel>()->offset = {20, 20, 100, 80};
    const auto image = frame(root);
    EXPECT_TRUE(near(pixelAt(image, 23, 23), 255, 0, 0));
    EXPECT_TRUE(near(pixelAt(image, 70, 60), 0, 255, 0));  // the stretched centre
    EXPECT_TRUE(near(pixelAt(image, 10, 10), 0, 0, 0));    // outside
}

TEST_F(WidgetPixels, TextBlockScrollBarAndLists) {
    const int icon = window.renderer->createTexture(2, 2, 0);
    const std::uint8_t blue[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    ASSERT_TRUE(window.renderer->updateTexture(icon, 0, 0, 2, 2, blue, 8));

    UiRoot root{theme};
    root.setSize(TestWindow::kWidth, TestWindow::kHeight);
    auto* block = root.rootWidget.add<TextBlock>();
    block->offset = {0, 0, 70, 44};
    root.layout();
    block->setParagraphs({{"red", 0xff0000ffu}, {"green", 0xff00ff00u}});
    auto* bar = root.rootWidget.add<ScrollBar>();
    bar->offset = {0, 0, 10, 120};
    bar->anchor = 2;
    ScrollState s{100, 10, 0};
    bar->setState(s);
    auto* list = root.rootWidget.add<ScrollList>(26.0f);
    list->offset = {0, 50, 70, 52};
    list->setItems({"one", "two", "three"});
    auto* icons = root.rootWidget.add<IconRowList>(24.0f);
    icons->offset = {75, 10, 70, 48};
    icons->setRows({{"a", icon, 0, 0, 1, 1, "A", false}, {"b", 0, 0, 0, 1, 1, "B", false}});
    icons->setSelectedId("b");
    root.handleEvent(motionEvent(60, 80));  // over the list's second row

    const auto image = frame(root);
    EXPECT_TRUE(anyPixel(image, {6, 0, 58, 22}, 0xff0000ffu));
    EXPECT_TRUE(anyPixel(image, {6, 22, 58, 22}, 0xff00ff00u));
    // Scroll bar: track border, thumb at the top (16 high), then the track.
    EXPECT_TRUE(is(image, 155, 8, theme.panelBorderColor));
    EXPECT_TRUE(is(image, 155, 60, theme.fieldColor));
    EXPECT_TRUE(is(image, 150, 60, theme.fieldBorderColor));
    // The hovered list row, with its text on top.
    EXPECT_TRUE(is(image, 66, 78, theme.buttonHoverColor));
    EXPECT_TRUE(near(pixelAt(image, 66, 60), 0, 0, 0));
    EXPECT_TRUE(anyPixel(image, {6, 76, 60, 26}, theme.textColor));
    // Icon rows: the icon, and the selected second row with its accent border.
    EXPECT_TRUE(near(pixelAt(image, 85, 20), 0, 0, 255));
    EXPECT_TRUE(is(image, 140, 40, theme.buttonColor));
    EXPECT_TRUE(is(image, 75, 40, theme.accentColor));
}

// Fills, panel art and text come from one atlas: a screen of widgets is one batch, and fills
// drawn through the atlas's white texel keep their exact colour.
TEST_F(WidgetPixels, WidgetsDrawFromOneAtlasInOneBatch) {
    std::vector<std::uint8_t> art(24 * 24 * 4, 0);
    for (std::size_t i = 0; i < art.size(); i += 4) {
        art[i + 1] = 200;  // green frame art
        art[i + 3] = 255;
    }
    const auto region = font->addImage(24, 24, art.data());
    ASSERT_TRUE(region);
    EXPECT_EQ(region->texture, font->texture());
    EXPECT_FALSE(font->addImage(Font::kAtlasSize, 4, art.data()));  // wider than the atlas
    theme.panelArt = *region;
    theme.sliceBorder = 8;
    UiRoot root{theme};
    root.setSize(TestWindow::kWidth, TestWindow::kHeight);
    auto* panel = root.rootWidget.add<Panel>();
    panel->offset = {4, 4, 150, 110};
    for (int i = 0; i < 3; ++i) {
        panel->add<Label>("Label " + std::to_string(i), 0)->offset = {10, 10.0f + 30 * i, 60, 20};
        panel->add<Button>("B")->offset = {80, 10.0f + 30 * i, 30, 20};
        panel->add<TextField>()->offset = {115, 10.0f + 30 * i, 30, 20};
    }
    talmire::render::DrawList list;
    root.drawInto(list);
    list.build(TestWindow::kWidth, TestWindow::kHeight);
    EXPECT_EQ(list.stats().batches, 1);
    EXPECT_EQ(list.stats().textureSwitches, 0);

    const auto image = frame(root);
    EXPECT_TRUE(is(image, 30, 100, 0xff00c800));  // the panel art
    EXPECT_TRUE(is(image, 88, 50, theme.buttonColor, 0));  // a button face, exact
    EXPECT_TRUE(is(image, 130, 50, theme.fieldColor, 0));  // a field, exact
}

// One grown glyph under each glyph looks like the eight shifted copies it replaces.
TEST_F(WidgetPixels, OutlinedTextMatchesEightShiftedCopies) {
    const auto draw = [&](bool shifted) {
        talmire::render::DrawList list;
        Painter painter(list);
        if (shifted) {
            talmire::render::DrawList glyphList;
            Painter(glyphList).drawText(*font, 20, 40, "Wolf &g", 0xffeeeeee);
            const auto glyphs = glyphList.quads();
            static constexpr int kShifts[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                 {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
            for (const auto& shift : kShifts)
                for (auto q : glyphs) {
                    q.x += static_cast<float>(shift[0]);
                    q.y += static_cast<float>(shift[1]);
                    q.colour = 0xff000000;
                    list.add(q);
                }
            for (const auto& q : glyphs) list.add(q);
        } else {
            painter.drawTextOutlined(*font, 20, 40, "Wolf &g", 0xffeeeeee, 0xff000000);
            EXPECT_EQ(list.quads().size(), 12u);  // six glyphs, each with one outline quad
        }
        window.renderer->clear(0xff608060);
        list.build(TestWindow::kWidth, TestWindow::kHeight);
        window.renderer->submit(list);
        auto image = window.renderer->readPixels(0, 0, TestWindow::kWidth, TestWindow::kHeight);
        EXPECT_TRUE(image.has_value());
        return image ? std::move(*image) : talmire::assets::Image{};
    };
    const auto grown = draw(false);
    const auto copies = draw(true);
    ASSERT_EQ(grown.pixels.size(), copies.pixels.size());
    int worst = 0, dark = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 10; x < 100; ++x) {
            const Rgba a = pixelAt(grown, x, y), b = pixelAt(copies, x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            dark += a.r < 20 && a.g < 20;
        }
    // SDL's software renderer (the sanitized build's) maps texels onto triangles only roughly,
    // so the two forms match texel for texel on the GL renderer alone.
    if (window.renderer->name() != "software") {
        EXPECT_LE(worst, 2);
    }
    EXPECT_GT(dark, 40);  // the outline is there
}

}  // namespace
