#include "app/hud/ChatPanel.h"

#include <utility>

#include "ui/Label.h"
#include "ui/TextField.h"

namespace talmire::app {

ChatPanel::ChatPanel(const core::Clock& clock) : clock(clock) {
    anchor = 6;
    offset = {8, -8, 420, 242};
    content = add<ui::Widget>();
    content->offset = {0, 0, 420, 242};
    input = content->add<ui::TextField>();
    input->offset = {8, 204, 404, 30};
    input->maxLength = 500;
    // Reaches onSubmit through the panel, so a handler set later takes effect.
    input->setOnSubmit([this](const std::string& line) {
        if (onSubmit) onSubmit(line);
    });
    hint = content->add<ui::Label>("Press Enter to chat", 0);
    hint->offset = {14, 204, 392, 30};
    hint->setColor(0xff8c9196u);
}

ChatPanel::~ChatPanel() = default;

void ChatPanel::setOnSubmit(std::function<void(const std::string& line)> handler) { onSubmit = std::move(handler); }

}  // namespace talmire::app
