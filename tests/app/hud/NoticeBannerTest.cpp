#include "app/hud/NoticeBanner.h"

#include <gtest/gtest.h>

#include "render/DrawList.h"
#include "support/FakeClock.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

TEST(NoticeBanner, IgnoresARepeatWithinTwoSecondsAndHidesAfterThree) {
    testsupport::FakeClock clock(10'000);
    NoticeBanner banner(clock);
    EXPECT_FALSE(banner.visible);

    // Each step: time moved on, text shown (empty: only a tick), expected answer and state.
    struct Step {
        std::int64_t advance;
        const char* show;
        bool accepted;
        bool visible;
        const char* text;
        int count;
        std::int64_t shownAt;
    } steps[] = {
        {0, "Too far away", true, true, "Too far away", 1, 10'000},
        {1999, "Too far away", false, true, "Too far away", 1, 10'000},  // a repeat: nothing restarts
        {1, "Too far away", true, true, "Too far away", 2, 12'000},      // 2000 ms on: restarts
        {500, "Not enough mana", true, true, "Not enough mana", 3, 12'500},  // another text at once
        {2999, nullptr, false, true, "Not enough mana", 3, 12'500},      // 2999 ms: still shown
        {1, nullptr, false, false, "Not enough mana", 3, 12'500},        // 3000 ms: gone
        {0, "Not enough mana", true, true, "Not enough mana", 4, 15'500},  // past 2000 ms: shown again
    };
    for (const Step& s : steps) {
        clock.advance(s.advance);
        if (s.show != nullptr) {
            EXPECT_EQ(banner.show(s.show), s.accepted) << s.show << " at " << clock.now();
        }
        banner.tick();
        EXPECT_EQ(banner.visible, s.visible) << clock.now();
        EXPECT_EQ(banner.text, s.text) << clock.now();
        EXPECT_EQ(banner.showCount, s.count) << clock.now();
        EXPECT_EQ(banner.shownAt, s.shownAt) << clock.now();
    }
}

TEST(NoticeBanner, DrawsAFramedStripCentredAtTheTop) {
    testsupport::FakeClock clock;
    ui::UiRoot root{ui::Theme{}};
    root.setSize(1280, 720);
    auto* banner = root.rootWidget.add<NoticeBanner>(clock);
    EXPECT_FALSE(banner->hitTestable());
    banner->show("Hello");
    render::DrawList list;
    root.drawInto(list);
    const auto& quads = list.quads();
    ASSERT_EQ(quads.size(), 5u);  // the fill and four border bands; no font, no text
    EXPECT_EQ((ui::Rect{quads[0].x, quads[0].y, quads[0].w, quads[0].h}), (ui::Rect{380, 16, 520, 40}));
    EXPECT_EQ(quads[0].colour, root.theme.panelColor);
    for (std::size_t i = 1; i < quads.size(); ++i) EXPECT_EQ(quads[i].colour, root.theme.panelBorderColor);
    EXPECT_EQ(quads[1].h, 1);
    EXPECT_EQ(root.widgetAt(640, 30), nullptr);  // clicks go through to the world
}

}  // namespace
}  // namespace talmire::app
