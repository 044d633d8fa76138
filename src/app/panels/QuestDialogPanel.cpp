/*
 * Shows the quest dialog model's lines in a scrolling text block, coloured by each line's style,
 * with an accept or turn-in button and a close button that only call their callbacks. refresh
 * follows the model's open flag every update and rebuilds only when its change count moved.
 */
#include "app/panels/QuestDialogPanel.h"

#include <utility>
#include <vector>

#include "app/hud/MerchantActionButton.h"
#include "game/play/QuestDialogModel.h"
#include "ui/Button.h"
#include "ui/CloseDot.h"
#include "ui/TextBlock.h"
#include "ui/TextFit.h"

namespace talmire::app {
namespace {

// Maps a line's style number to a colour; any style outside the four named ones gets the default
// text colour.
std::uint32_t colourOf(std::int32_t style) {
    switch (static_cast<game::QuestDialogStyle>(style)) {
        case game::QuestDialogStyle::Title: return 0xff5abee6;
        case game::QuestDialogStyle::Primary: return 0xff465adc;
        case game::QuestDialogStyle::Heading: return 0xff8cb4c8;
        case game::QuestDialogStyle::Done: return 0xff78c878;
        default: return 0xffdce6eb;
    }
}

}  // namespace

using ui::place;

QuestDialogPanel::QuestDialogPanel() {
    anchor = 2;
    offset = {-8, 124, 400, 380};
    visible = false;
    textBlock = place(add<ui::TextBlock>(), 0, 12, 12, 350, 310);
    textBlock->lineHeight = 22;
    acceptButton = place(add<MerchantActionButton>("Accept Quest"), 6, 16, -14, 140, 34);
    closeButton = place(add<ui::Button>("Close"), 8, -16, -14, 120, 34);
    closeDot = addCloseDot();
    acceptButton->setOnClick([this] {
        if (onAccept) onAccept();
    });
    closeButton->setOnClick([this] {
        if (onClose) onClose();
    });
}

QuestDialogPanel::~QuestDialogPanel() = default;

void QuestDialogPanel::refresh(const game::QuestDialogModel& model) {
    visible = model.open;
    if (model.open && model.changeCount != shownCount) rebuild(model);
}

void QuestDialogPanel::rebuild(const game::QuestDialogModel& model) {
    shownCount = model.changeCount;
    std::vector<ui::TextBlock::Line> paragraphs;
    // Three bytes past what the block lays out let its cut step back to a whole character.
    for (game::QuestDialogLine& line : game::questDialogLines(model, ui::kMaxParagraphBytes + 3)) {
        paragraphs.push_back({std::move(line.text), colourOf(line.style)});
    }
    textBlock->setParagraphs(std::move(paragraphs));
    // A new text starts at the top rather than at the old scroll position.
    textBlock->setScroll(0);
    const int mode = model.mode();
    // Mode 0 hides the button, mode 2 labels it "Turn In", and any other mode "Accept Quest".
    acceptButton->visible = mode != 0;
    acceptButton->label = mode == 2 ? "Turn In" : "Accept Quest";
}

}  // namespace talmire::app
