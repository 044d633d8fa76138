/*
 * Checks the small controls: a slider with a value track and a percentage, a panel's close dot, a
 * resize handle, the RowResizer row-count arithmetic and a tooltip that flips away from the root's
 * edges. Pointer tests send down, motion and up events through UiRoot and check the recorded
 * callbacks in order, including releases caused by losing window focus. Several tests use a theme
 * without a font, where text takes no quads and the tooltip measures 8 pixels per character and 18
 * per line. The FontFixture tests repeat these checks with real glyph measurements.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "UiTestDrawing.h"
#include "UiTestEvents.h"
#include "ui/CloseDot.h"
#include "ui/Panel.h"
#include "ui/ResizeHandle.h"
#include "ui/RowResizer.h"
#include "ui/Slider.h"
#include "ui/Tooltip.h"
#include "ui/UiRoot.h"

using namespace talmire::ui;
using namespace talmire::ui::testing;
using talmire::render::Quad;

namespace {

// Key codes sent as the left and right arrow keys in the keyboard test.
constexpr SDL_Keycode kLeft = 0x40000050;
constexpr SDL_Keycode kRight = 0x4000004F;

// One onChange call, so whole sequences of calls compare with ==; the value is compared exactly.
struct Report {
    float value;
    bool committed;
    bool operator==(const Report&) const = default;
};

// A slider whose track is 100 wide at x 10, recording what it reports.
struct SliderFixture : ::testing::Test {
    UiRoot root{Theme{}};
    Slider* slider = nullptr;
    std::vector<Report> reports;

    void SetUp() override {
        root.setSize(800, 600);
        slider = root.rootWidget.add<Slider>();
        // 148 wide: a 100-pixel track from x 10 and a 48-pixel percentage area after it, with
        // value = (x - 10) / 100 clamped to 0..1.
        slider->offset = {10, 20, 148, 24};
        slider->onChange = [this](float v, bool committed) { reports.push_back({v, committed}); };
    }
};

TEST_F(SliderFixture, DragReportsEveryChangeUncommittedAndTheReleaseCommitted) {
    // The press at x 60 gives 0.5, reported uncommitted, and motion to 35 gives 0.25.
    root.handleEvent(downEvent(60, 30));
    root.handleEvent(motionEvent(35, 30));
    root.handleEvent(motionEvent(35, 31));  // no change, no report
    root.handleEvent(motionEvent(-40, 30));  // captured past the left end
    // The release reports the final value again as committed, and the press leaves keyboard focus
    // on the slider.
    root.handleEvent(upEvent(-40, 30));
    EXPECT_EQ(reports, (std::vector<Report>{{0.5f, false}, {0.25f, false}, {0.0f, false}, {0.0f, true}}));
    EXPECT_FALSE(slider->dragging);
    EXPECT_TRUE(slider->hasFocus());
}

TEST_F(SliderFixture, PressAtTheTrackEndGivesOneAndItsReleaseReportsOneAgain) {
    root.handleEvent(downEvent(110, 30));  // in the percentage area, right of the track
    root.handleEvent(upEvent(110, 30));
    // x 110 is past the track end, so it clamps to 1, and the release commits 1 even though
    // nothing changed.
    EXPECT_EQ(reports, (std::vector<Report>{{1.0f, false}, {1.0f, true}}));
}

TEST_F(SliderFixture, ALostWindowFocusEndsTheDragLikeARelease) {
    root.handleEvent(downEvent(30, 30));
    // The press at 30 gives 0.2, and losing focus commits it just as a release would.
    root.handleEvent(focusLostEvent());
    EXPECT_EQ(reports, (std::vector<Report>{{0.2f, false}, {0.2f, true}}));
    EXPECT_FALSE(slider->dragging);
}

TEST_F(SliderFixture, ArrowKeysStepByAFiveHundredthAndCommitWithinTheEnds) {
    root.setFocus(slider);
    slider->setValue(0.98f);
    // 0.98 plus one step of 0.05 clamps to 1, reported committed at once; keys give no uncommitted
    // report.
    EXPECT_TRUE(root.handleEvent(keyEvent(kRight)));
    EXPECT_TRUE(root.handleEvent(keyEvent(kRight)));  // at 1 already: no report
    slider->setValue(0);
    // At 0 a left step changes nothing, yet the key is still consumed.
    EXPECT_TRUE(root.handleEvent(keyEvent(kLeft)));
    EXPECT_TRUE(root.handleEvent(keyEvent(kRight)));
    // Keys other than left and right are not consumed.
    EXPECT_FALSE(root.handleEvent(keyEvent(SDLK_UP)));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], (Report{1.0f, true}));
    EXPECT_FLOAT_EQ(reports[1].value, 0.05f);
    EXPECT_TRUE(reports[1].committed);
}

TEST(Slider, SetValueClampsWithoutReporting) {
    Slider slider;
    int calls = 0;
    slider.onChange = [&](float, bool) { ++calls; };
    // setValue clamps into 0..1, maps NaN to 0 and never calls onChange.
    for (auto [in, out] : std::vector<std::pair<float, float>>{{-3, 0}, {0.4f, 0.4f}, {7, 1}, {NAN, 0}}) {
        slider.setValue(in);
        EXPECT_EQ(slider.value, out) << in;
    }
    EXPECT_EQ(calls, 0);
}

TEST(Slider, DrawsTrackValueAndBorderLeftOfThePercentage) {
    UiRoot root{Theme{}};
    root.setSize(800, 600);
    auto* slider = root.rootWidget.add<Slider>();
    slider->offset = {10, 20, 148, 24};
    slider->setValue(0.25f);
    auto quads = drawnQuads(root);
    ASSERT_EQ(quads.size(), 6u);  // no font: no percentage
    // The track fill spans only the 100 pixels left of the percentage, and the value fill covers
    // 0.25 of it.
    EXPECT_EQ(rectOf(quads[0]), (Rect{10, 20, 100, 24}));
    EXPECT_EQ(quads[0].colour, root.theme.fieldColor);
    EXPECT_EQ(rectOf(quads[1]), (Rect{10, 20, 25, 24}));
    EXPECT_EQ(quads[1].colour, root.theme.buttonColor);
    // An unfocused border is one pixel in the panel border colour.
    EXPECT_EQ(rectOf(quads[2]), (Rect{10, 20, 100, 1}));
    EXPECT_EQ(quads[2].colour, root.theme.panelBorderColor);

    root.setFocus(slider);
    slider->setValue(0);
    quads = drawnQuads(root);
    ASSERT_EQ(quads.size(), 5u);  // no value fill at 0
    // Focus turns the border into two accent-coloured pixels, and a zero value draws no fill.
    EXPECT_EQ(rectOf(quads[1]), (Rect{10, 20, 100, 2}));
    EXPECT_EQ(quads[1].colour, root.theme.accentColor);

    slider->offset.w = 30;  // narrower than the percentage: an empty track, presses give 0
    slider->setValue(0.5f);
    root.handleEvent(downEvent(20, 30));
    // With no track width, every press maps to 0.
    EXPECT_EQ(slider->value, 0);
}

using SliderText = FontFixture;

TEST_F(SliderText, PercentageIsTheRoundedValueCentredRightOfTheTrack) {
    UiRoot root{theme};
    root.setSize(160, 120);
    auto* slider = root.rootWidget.add<Slider>();
    slider->offset = {10, 20, 148, 24};
    struct Case {
        float value;
        const char* text;
    } cases[] = {{0.5f, "50%"}, {0.004f, "0%"}, {0.006f, "1%"}, {0.999f, "100%"}, {1, "100%"}};
    // Values round to whole percent: 0.004 shows 0%, 0.006 shows 1% and 0.999 shows 100%.
    for (const auto& c : cases) {
        slider->setValue(c.value);
        const auto quads = drawnQuads(root);
        // The text is centred in the 48-pixel area starting at x 110, and vertically in the
        // 24-pixel height.
        const float x = 110 + (48 - width(c.text)) * 0.5f;
        const float y = 20 + (24 - lineHeight()) * 0.5f;
        EXPECT_GE(findQuads(quads, textQuads(x, y, c.text, theme.textColor)), 0) << c.text;
    }
}

TEST(CloseDot, SitsInThePanelsTopRightCornerAndCloses) {
    UiRoot root{Theme{}};
    root.setSize(800, 600);
    auto* panel = root.rootWidget.add<Panel>();
    panel->offset = {100, 50, 300, 200};
    CloseDot* dot = panel->addCloseDot();
    int closed = 0;
    dot->onClose = [&] { ++closed; };
    root.layout();
    // The dot is 22 square, 6 pixels in from the panel's right edge (400 - 6 - 22 = 372) and from
    // its top (50 + 6 = 56).
    EXPECT_EQ(dot->rect, (Rect{372, 56, 22, 22}));

    root.handleEvent(downEvent(383, 67));
    root.handleEvent(upEvent(300, 100));  // released off the dot: no close
    EXPECT_EQ(closed, 0);
    root.handleEvent(downEvent(383, 67));
    // Only a press and a release both on the dot call onClose.
    root.handleEvent(upEvent(383, 67));
    EXPECT_EQ(closed, 1);
}

TEST(CloseDot, RingUnderAFaceThatShowsHoverAndPress) {
    UiRoot root{Theme{}};
    root.setSize(800, 600);
    auto* dot = root.rootWidget.add<CloseDot>();
    dot->offset = {0, 0, 22, 22};
    const Theme& t = root.theme;
    auto faceColour = [&] {
        const auto quads = drawnQuads(root);
        EXPECT_EQ(quads.size(), 26u);  // 14 rows of ring, 12 of face
        for (int i = 0; i < 14; ++i) EXPECT_EQ(quads[i].colour, t.closeRingColor);
        // The ring rows start at y 4 and the face rows at y 5, so the 14 ring rows extend one row
        // past the 12 face rows at top and bottom.
        EXPECT_EQ(rectOf(quads[0]).y, 4);
        EXPECT_EQ(rectOf(quads[14]).y, 5);
        // The face is the last quad, so its colour shows the state: plain, hovered or pressed.
        return quads.back().colour;
    };
    EXPECT_EQ(faceColour(), t.closeColor);
    root.handleEvent(motionEvent(11, 11));
    EXPECT_EQ(faceColour(), t.closeHoverColor);
    root.handleEvent(downEvent(11, 11));
    EXPECT_EQ(faceColour(), t.closePressedColor);
}

TEST(ResizeHandle, ReportsTheDistanceFromThePressUntilReleasedOrCancelled) {
    UiRoot root{Theme{}};
    root.setSize(800, 600);
    auto* handle = root.rootWidget.add<ResizeHandle>();
    handle->offset = {100, 300, 200, 10};
    std::vector<std::string> calls;
    // dy is truncated to int only for the log.
    handle->onDrag = [&](float dy) { calls.push_back("drag " + std::to_string(static_cast<int>(dy))); };
    handle->onRelease = [&] { calls.push_back("release"); };

    root.handleEvent(motionEvent(150, 305));  // not pressed: nothing
    root.handleEvent(downEvent(150, 305));
    // onDrag gets the distance from the press, not from the last motion: 335 - 305 = 30, then 295
    // - 305 = -10.
    root.handleEvent(motionEvent(150, 335));
    root.handleEvent(motionEvent(150, 295));
    root.handleEvent(upEvent(150, 295));
    root.handleEvent(downEvent(150, 302));
    root.handleEvent(motionEvent(150, 352));
    // A lost focus ends the second drag with a release, like a pointer up.
    root.handleEvent(focusLostEvent());
    EXPECT_EQ(calls, (std::vector<std::string>{"drag 30", "drag -10", "release", "drag 50", "release"}));
    EXPECT_FALSE(handle->dragging);
}

TEST(ResizeHandle, DrawsThreeCentredGripLines) {
    UiRoot root{Theme{}};
    root.setSize(800, 600);
    auto* handle = root.rootWidget.add<ResizeHandle>();
    handle->offset = {100, 300, 200, 11};
    const auto quads = drawnQuads(root);
    ASSERT_EQ(quads.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Three 28-wide lines are centred: x = 100 + (200 - 28) / 2 = 186, and the five pixels
        // from y 303 to 308 sit centred in the 11-pixel height.
        EXPECT_EQ(rectOf(quads[i]), (Rect{186, 303.0f + 2 * i, 28, 1}));
        EXPECT_EQ(quads[i].colour, root.theme.panelBorderColor);
    }
}

TEST(RowResizer, RemembersAPreferenceLargerThanTheWindowAllows) {
    // Until fitHeight is called, the fit is maxRows, so the default of 4 shows.
    RowResizer rows({.minRows = 2, .defaultRows = 4, .maxRows = 200, .baseHeight = 104, .rowHeight = 48});
    EXPECT_EQ(rows.shownRows, 4);
    EXPECT_EQ(rows.fitRows, 200);

    EXPECT_FALSE(rows.fitHeight(300));
    // fitRows = floor((height - baseHeight) / rowHeight): (300 - 104) / 48 is about 4.08, giving
    // 4.
    EXPECT_EQ(rows.fitRows, 4);
    // dragBy, fitHeight and setPreferredRows return true here exactly when the shown count
    // changes; 4 + 100/48 rounds to 6, which the fit caps back to 4.
    EXPECT_FALSE(rows.dragBy(100));  // asks for 6, only 4 fit: the preference stays
    EXPECT_EQ(rows.preferredRows, 4);
    EXPECT_FALSE(rows.endDrag());

    // 396 / 48 is 8.25, so eight rows fit.
    EXPECT_FALSE(rows.fitHeight(500));
    EXPECT_EQ(rows.fitRows, 8);
    EXPECT_TRUE(rows.dragBy(100));
    EXPECT_EQ(rows.shownRows, 6);
    EXPECT_TRUE(rows.dragBy(-200));  // the distance is from the press: 6 - 4 = 2 rows
    EXPECT_EQ(rows.shownRows, 2);
    EXPECT_FALSE(rows.dragBy(-1000));  // clamped to the minimum
    EXPECT_TRUE(rows.dragBy(10));      // back to the start: the old preference returns
    EXPECT_EQ(rows.preferredRows, 4);
    // endDrag alone stores the shown count as the preference and returns whether that changed; 4
    // was already preferred.
    EXPECT_FALSE(rows.endDrag());
    EXPECT_FALSE(rows.endDrag());  // no drag runs

    // A preference above the fit is kept while only the 8 rows that fit are shown.
    EXPECT_TRUE(rows.setPreferredRows(50));
    EXPECT_EQ(rows.shownRows, 8);
    EXPECT_TRUE(rows.fitHeight(200));  // floor(96 / 48) = 2
    EXPECT_EQ(rows.shownRows, 2);
    EXPECT_TRUE(rows.fitHeight(10000));
    // 10000 fits more rows than maxRows allows, so the fit is capped at 200 and the remembered 50
    // shows.
    EXPECT_EQ(rows.shownRows, 50);
    EXPECT_TRUE(rows.fitHeight(0));  // less than the base height still shows the minimum
    EXPECT_EQ(rows.fitRows, 2);
    // A negative preference clamps to minRows, and the shown count of 2 does not change.
    EXPECT_FALSE(rows.setPreferredRows(-5));
    EXPECT_EQ(rows.preferredRows, 2);
}

TEST(RowResizer, DragRoundsHalvesAwayFromZeroAndReportsTheNewPreference) {
    RowResizer rows({.minRows = 1, .defaultRows = 5, .maxRows = 10, .baseHeight = 0, .rowHeight = 20});
    // Drag rows are 5 + dy / rowHeight rounded half away from zero: 5.5 gives 6 and 3.5 gives 4.
    EXPECT_TRUE(rows.dragBy(10));  // 5.5 rows round to 6
    EXPECT_EQ(rows.shownRows, 6);
    EXPECT_TRUE(rows.dragBy(-30));  // 3.5 rows round to 4
    EXPECT_EQ(rows.shownRows, 4);
    // endDrag stores the shown 4 as the preference and reports the change from 5.
    EXPECT_TRUE(rows.endDrag());
    EXPECT_EQ(rows.preferredRows, 4);
}

TEST(RowResizer, DegenerateConfigurationsKeepTheInvariant) {
    // minRows above maxRows, with a zero row height; fitRows and shownRows must still stay at
    // least minRows, and shown must not exceed fit, even after a drag and a huge height.
    RowResizer upsideDown({.minRows = 5, .defaultRows = 1, .maxRows = 2, .baseHeight = 0, .rowHeight = 0});
    EXPECT_EQ(upsideDown.fitRows, 5);
    EXPECT_EQ(upsideDown.shownRows, 5);
    upsideDown.dragBy(100);
    upsideDown.fitHeight(1e30f);
    EXPECT_GE(upsideDown.fitRows, 5);
    EXPECT_GE(upsideDown.shownRows, 5);
    EXPECT_LE(upsideDown.shownRows, upsideDown.fitRows);
}

TEST(Tooltip, FlipsLeftAndUpWhereItWouldLeaveTheRoot) {
    UiRoot root{Theme{}};  // no font: 18-pixel lines, 8 pixels per character
    root.setSize(1280, 720);
    auto* tip = root.rootWidget.add<Tooltip>();
    // Box: "Iron sword" is 10 characters, so 96 by 2 x 18 + 16 = 52.
    struct Case {
        float x, y;
        Rect expected;
    } cases[] = {
        {100, 100, {116, 116, 96, 52}},
        {1168, 652, {1184, 668, 96, 52}},  // exactly touching the right and bottom edges
        {1169, 100, {1057, 116, 96, 52}},
        {100, 653, {116, 585, 96, 52}},
        {1250, 700, {1138, 632, 96, 52}},
        {0, 0, {16, 16, 96, 52}},
    };
    // The box goes 16 pixels right of and below the point, and on each axis where it would pass
    // the root's edge it flips to 16 pixels left of or above it; touching the edge does not flip
    // (1168 + 16 + 96 = 1280), while 1169 flips to 1169 - 16 - 96 = 1057.
    for (const auto& c : cases) {
        // visible is reset so the check shows that each show call turns it on.
        tip->visible = false;
        tip->show({"Iron sword", "Ätz"}, c.x, c.y);
        root.layout();
        EXPECT_TRUE(tip->visible);
        EXPECT_EQ(tip->rect, c.expected) << c.x << "," << c.y;
    }

    // A single line makes the box 18 + 16 = 34 tall.
    root.setSize(60, 40);  // too small on both sides: pinned to the left and top
    tip->show({"Iron sword"}, 30, 20);
    EXPECT_EQ(tip->offset, (Rect{0, 0, 96, 34}));
}

TEST(Tooltip, WithoutARootGoesLeftOfAndAboveThePoint) {
    Tooltip tip;
    tip.show({"abc"}, 200, 100);
    // With no root to measure against, the box goes left of and above the point; "abc" is 3 x 8 +
    // 16 = 40 wide.
    EXPECT_EQ(tip.offset, (Rect{200 - 16 - 40, 100 - 16 - 34, 40, 34}));
}

using TooltipText = FontFixture;

TEST_F(TooltipText, SizeComesFromTheFontAndTheTitleIsInTheAccentColour) {
    UiRoot root{theme};
    root.setSize(1280, 720);
    auto* tip = root.rootWidget.add<Tooltip>();
    const std::vector<std::string> lines{"Iron sword", "Damage 12", "A plain blade with a long history"};
    tip->show(lines, 1200, 700);
    root.layout();
    // The width is the widest line plus 8 pixels of padding on each side, and the height is three
    // line heights plus the same padding.
    const float w = width(lines[2]) + 16;
    const float h = 3 * lineHeight() + 16;
    // Near the bottom-right corner the box flips on both axes.
    EXPECT_EQ(tip->rect, (Rect{1200 - 16 - w, 700 - 16 - h, w, h}));

    const auto quads = drawnQuads(root);
    ASSERT_GE(quads.size(), 5u);
    // The background fills the box in the panel colour, followed by the border.
    EXPECT_EQ(rectOf(quads[0]), tip->rect);
    EXPECT_EQ(quads[0].colour, theme.panelColor);
    EXPECT_EQ(quads[1].colour, theme.panelBorderColor);
    const Rect r = tip->rect;
    // The title starts 8 pixels in, is the first text after the background and its border quads,
    // and is drawn in the accent colour.
    EXPECT_EQ(findQuads(quads, textQuads(r.x + 8, r.y + 8, lines[0], theme.accentColor)), 5);
    EXPECT_GE(findQuads(quads, textQuads(r.x + 8, r.y + 8 + lineHeight(), lines[1], theme.textColor)), 5);
    EXPECT_GE(findQuads(quads, textQuads(r.x + 8, r.y + 8 + 2 * lineHeight(), lines[2], theme.textColor)), 5);
}

}  // namespace
