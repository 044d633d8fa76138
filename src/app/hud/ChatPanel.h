#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/hud/ChatFade.h"
#include "ui/Panel.h"

namespace talmire::core {
class Clock;
}

namespace talmire::game {
class ChatLog;
struct ChatMessage;
}  // namespace talmire::game

namespace talmire::ui {
class Label;
class TextField;
}  // namespace talmire::ui

namespace talmire::app {

class ChatTabButton;
class ChatView;

// The colour a chat line is drawn in, by its kind and flags.
std::uint32_t chatLineColour(const game::ChatMessage& line);

// The chat window at the bottom left: the tabs, the lines of the current tab and the input
// line. The scene runs what is typed (onSubmit) and focuses `input` on Enter. Left alone, the
// window fades in two stages (ChatFade); a click or the wheel on the faded window wakes it.
// It keeps a pointer to the log of the last refresh and must not outlive it.
class ChatPanel : public ui::Panel {
public:
    // Its offset from the root's bottom left corner (y counts upwards from the bottom edge) and size.
    static constexpr ui::Rect kPlace = {8, -8, 420, 242};

    static constexpr int kTabCount = 7;
    static constexpr int kGuildTab = 5;
    static constexpr int kPartyTab = 6;

    explicit ChatPanel(const core::Clock& clock);
    ~ChatPanel() override;

    // Called with the input's text on Enter; the panel neither clears the field nor drops
    // the focus itself.
    void setOnSubmit(std::function<void(const std::string& line)> handler);

    // Every update: rebuilds the lines when the log changed and advances the fade.
    void refresh(const game::ChatLog& log);
    // Wakes the window: shown at full opacity.
    void updateFade();
    void selectTab(int tab);
    // Hiding the current tab falls back to "All" and empties the input.
    void setTabShown(int tab, bool shown);
    void setGuildTabShown(bool shown) { setTabShown(kGuildTab, shown); }
    void setPartyTabShown(bool shown) { setTabShown(kPartyTab, shown); }
    // Spreads the visible tabs over the window's width.
    void layoutTabs();

    const ChatFade& fadeState() const { return fade; }

    void onClick() override;
    bool onWheel(float dy) override;
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;

    // Everything that fades with the panel's background: the tabs, the input and the hint.
    ui::Widget* content = nullptr;
    std::array<ChatTabButton*, kTabCount> tabs{};
    // A child of the panel itself, so the text stays when `content` hides.
    ChatView* view = nullptr;
    ui::TextField* input = nullptr;
    ui::Label* hint = nullptr;
    // The selected tab, 0 "All" .. 6 "Party"; the scene runs a typed line in it.
    int currentTab = 0;
    std::function<void(const std::string& line)> onSubmit;

private:
    void applyFade();
    bool hovered() const;
    // Back to the newest line of the current tab; the next refresh rebuilds the lines.
    void restartView();

    const core::Clock& clock;
    ChatFade fade;
    // The next refresh counts as a new message (the current tab was hidden).
    bool resetPending = false;
    const game::ChatLog* log = nullptr;
    std::optional<std::int32_t> seenChangeCount;
    std::int64_t seenTabTotal = 0;
};

}  // namespace talmire::app
