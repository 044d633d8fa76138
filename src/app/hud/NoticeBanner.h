#pragma once

#include <cstdint>
#include <string>

#include "core/Clock.h"
#include "ui/Widget.h"

namespace talmire::app {

// The one-line notice centred at the top of the screen: refusals and short feedback. A notice
// stays 3 seconds; the same text again within 2 seconds is ignored.
class NoticeBanner : public ui::Widget {
public:
    const core::Clock* clock;
    std::string text;
    std::int64_t shownAt = 0;
    std::int32_t showCount = 0;

    explicit NoticeBanner(const core::Clock& clock);

    // False (and nothing changed) for a repeat of the shown text within 2000 ms.
    bool show(const std::string& text);
    // Hides the banner once its notice is over 2999 ms old; the scene calls it every update.
    void tick();

    void draw(ui::Painter& painter, const ui::Theme& theme) const override;
};

}  // namespace talmire::app
