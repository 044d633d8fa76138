#pragma once

#include <functional>
#include <string>

#include "ui/Panel.h"

namespace talmire::core {
class Clock;
}

namespace talmire::ui {
class Label;
class TextField;
}  // namespace talmire::ui

namespace talmire::app {

// The chat window at the bottom left: the tabs, the lines of the current tab and the input
// line. The scene runs what is typed (onSubmit) and focuses `input` on Enter.
class ChatPanel : public ui::Panel {
public:
    explicit ChatPanel(const core::Clock& clock);
    ~ChatPanel() override;

    // Called with the input's text on Enter; the panel neither clears the field nor drops
    // the focus itself.
    void setOnSubmit(std::function<void(const std::string& line)> handler);

    // Everything that fades with the panel's background: the tabs, the input and the hint.
    ui::Widget* content = nullptr;
    ui::TextField* input = nullptr;
    ui::Label* hint = nullptr;
    // The selected tab, 0 "All" .. 6 "Party"; the scene runs a typed line in it.
    int currentTab = 0;
    std::function<void(const std::string& line)> onSubmit;

private:
    [[maybe_unused]] const core::Clock& clock;
};

}  // namespace talmire::app
