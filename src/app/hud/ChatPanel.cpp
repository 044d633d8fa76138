/*
 * Builds the chat window's widgets and keeps them in step with a ChatLog and the fade. refresh
 * rebuilds the view's lines only when the log's change count has moved. It counts the lines added
 * to the current tab for the view's scroll and for the fade, then gives activity to ChatFade and
 * copies its alphas onto the widgets in applyFade. Selecting or hiding a tab resets the view's
 * bookkeeping and refreshes at once from the last log seen.
 */
#include "app/hud/ChatPanel.h"

#include <utility>

#include "app/hud/ChatTabButton.h"
#include "app/hud/ChatView.h"
#include "core/Clock.h"
#include "game/social/ChatLog.h"
#include "ui/Label.h"
#include "ui/Painter.h"
#include "ui/TextField.h"
#include "ui/TextFit.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// Ordered by tab index, so Guild is 5 and Party is 6 as the header's constants need.
constexpr const char* kTabLabels[ChatPanel::kTabCount] = {"All", "World", "Local", "Whisper", "System", "Guild", "Party"};
constexpr float kTabsWidth = 404;
constexpr float kTabGap = 4;

}  // namespace

std::uint32_t chatLineColour(const game::ChatMessage& line) {
    switch (line.kind) {
        case game::ChatKind::World: return line.plain ? 0xff07c1ffu : 0xffe8c860u;
        case game::ChatKind::Local: return 0xffffffffu;
        case game::ChatKind::Whisper: return line.direction == game::WhisperDirection::Sent ? 0xffe0a0d0u : 0xffd080c0u;
        case game::ChatKind::System: return line.highlight ? 0xff50a0e8u : 0xff07c1ffu;
        case game::ChatKind::Guild: return 0xffffffffu;
        case game::ChatKind::Party: return 0xffe6b464u;
    }
    // Reached only for a kind the switch does not list; such a line is drawn white.
    return 0xffffffffu;
}

ChatPanel::ChatPanel(const core::Clock& clock) : clock(clock) {
    anchor = 6;
    offset = kPlace;
    // Counting from construction keeps the background's wait from running off clock zero.
    fade.lastActivity = clock.now();
    content = add<ui::Widget>();
    content->offset = {0, 0, kPlace.w, kPlace.h};
    for (int i = 0; i < kTabCount; ++i) {
        // The tabs are children of `content`, so they fade and hide with the background.
        tabs[static_cast<std::size_t>(i)] = content->add<ChatTabButton>(kTabLabels[i]);
        tabs[static_cast<std::size_t>(i)]->setOnClick([this, i] { selectTab(i); });
    }
    tabs[0]->selected = true;
    // The guild and party tabs start hidden until setTabShown shows them.
    tabs[kGuildTab]->visible = false;
    tabs[kPartyTab]->visible = false;
    input = content->add<ui::TextField>();
    input->offset = {8, 204, 404, 30};
    input->maxLength = 500;
    // Reaches onSubmit through the panel, so a handler set later takes effect.
    input->setOnSubmit([this](const std::string& line) {
        if (onSubmit) onSubmit(line);
    });
    // The hint sits on the input's row; refresh shows it only while the field is empty and
    // unfocused.
    hint = content->add<ui::Label>("Press Enter to chat", 0);
    hint->offset = {14, 204, 392, 30};
    hint->setColor(0xff8c9196u);
    view = add<ChatView>();
    view->offset = {8, 40, 404, 160};
    layoutTabs();
}

ChatPanel::~ChatPanel() = default;

void ChatPanel::setOnSubmit(std::function<void(const std::string& line)> handler) { onSubmit = std::move(handler); }

void ChatPanel::layoutTabs() {
    int shown = 0;
    for (const ChatTabButton* tab : tabs) shown += tab->visible ? 1 : 0;
    // With no tab visible there is nothing to place, and the width below would divide by zero.
    if (shown == 0) return;
    // With 5 tabs shown: (404 - 4*4) / 5 = 77.6, placed at x 8, 89.6, 171.2 and so on.
    const float w = (kTabsWidth - kTabGap * static_cast<float>(shown - 1)) / static_cast<float>(shown);
    int k = 0;
    for (ChatTabButton* tab : tabs) {
        if (!tab->visible) continue;
        ui::place(tab, 0, 8 + static_cast<float>(k) * (w + kTabGap), 8, w, 28);
        ++k;
    }
}

// True when the root's hovered widget is one the panel `contains`.
bool ChatPanel::hovered() const { return root != nullptr && root->hover() != nullptr && contains(root->hover()); }

void ChatPanel::refresh(const game::ChatLog& chatLog) {
    log = &chatLog;
    hint->visible = input->text.empty() && !input->hasFocus();
    // resetPending is used up by this one refresh.
    const bool wasReset = resetPending;
    resetPending = false;
    std::int64_t added = 0;
    // After restartView the count is empty, so the lines are always rebuilt.
    if (seenChangeCount != chatLog.changeCount()) {
        const auto total = static_cast<std::int64_t>(chatLog.tabLineCounts()[static_cast<std::size_t>(currentTab)]);
        // On the first pass after a restart `added` stays 0, so the whole tab does not count as
        // new; later it is the growth of the tab's total, e.g. 42 after 40 gives 2.
        if (seenChangeCount) added = total - seenTabTotal;
        seenChangeCount = chatLog.changeCount();
        seenTabTotal = total;
        view->lines.clear();
        // The log keeps each line as sent; the view holds only the part it can draw.
        for (const game::ChatMessage& line : chatLog.tab(currentTab)) {
            // Three bytes past the limit let the cut step back to a whole character.
            std::string text = game::chatLineText(line, currentTab, ui::kMaxParagraphBytes + 3);
            // boundedPrefix gives a whole-character length within the limit.
            if (text.size() > ui::kMaxParagraphBytes) text.resize(ui::boundedPrefix(text, ui::kMaxParagraphBytes).size());
            view->lines.push_back({std::move(text), chatLineColour(line)});
        }
        view->newLineCount += added;
        view->dirty = true;
    }
    // A pending reset counts as a new line, which brings the text back after the current tab was
    // hidden.
    const bool newMessage = wasReset || added != 0;
    // Any of these keeps a shown window shown; none of them wakes a faded one.
    const bool active = input->hasFocus() || !input->text.empty() || hovered() || view->scroll > 0;
    fade.update(clock.now(), active, newMessage);
    applyFade();
}

void ChatPanel::applyFade() {
    // Once the background has faded, the tabs and input hide and the view stops taking the
    // pointer, so clicks and the wheel reach the panel itself.
    content->visible = fade.state == ChatFade::Shown;
    content->opacity = fade.backgroundAlpha;
    view->opacity = fade.textAlpha;
    // The outline grows as the background goes: a background alpha of 0.25 gives an outline alpha
    // of 0.75.
    view->outlineAlpha = 1 - fade.backgroundAlpha;
    view->acceptsPointer = fade.state == ChatFade::Shown;
}

void ChatPanel::updateFade() {
    fade.reset(clock.now());
    applyFade();
}

void ChatPanel::restartView() {
    // Clearing the seen count forces the next refresh to rebuild the lines and to add none as new.
    seenChangeCount.reset();
    view->newLineCount = 0;
    view->scroll = 0;
    view->newMessages = false;
}

void ChatPanel::selectTab(int tab) {
    currentTab = tab;
    for (int i = 0; i < kTabCount; ++i) tabs[static_cast<std::size_t>(i)]->selected = i == tab;
    restartView();
    // Without a log seen yet, the lines are built on the first refresh.
    if (log != nullptr) refresh(*log);
}

void ChatPanel::setTabShown(int tab, bool shown) {
    if (tab < 0 || tab >= kTabCount) return;
    ChatTabButton* button = tabs[static_cast<std::size_t>(tab)];
    // An unchanged visibility leaves the layout and the current tab alone.
    if (button->visible == shown) return;
    button->visible = shown;
    layoutTabs();
    // Showing a tab, or hiding one that is not current, needs nothing more.
    if (shown || tab != currentTab) return;
    input->setText("");
    // The fallback to "All" then counts as a new line on the next refresh.
    resetPending = true;
    currentTab = 0;
    for (int i = 0; i < kTabCount; ++i) tabs[static_cast<std::size_t>(i)]->selected = i == 0;
    restartView();
    if (log != nullptr) refresh(*log);
}

void ChatPanel::onClick() {
    // A click on a shown window does nothing here.
    if (fade.state != ChatFade::Shown) updateFade();
}

bool ChatPanel::onWheel(float) {
    // The wheel over a shown window is left unhandled; over a faded one it is used up by waking
    // it.
    if (fade.state == ChatFade::Shown) return false;
    updateFade();
    return true;
}

void ChatPanel::draw(ui::Painter& painter, const ui::Theme& theme) const {
    const float opacity = painter.opacity;
    // The background is drawn at the fade's alpha and the painter's opacity is restored
    // afterwards, so later drawing is not dimmed by it.
    painter.opacity = opacity * fade.backgroundAlpha;
    ui::Panel::draw(painter, theme);
    painter.opacity = opacity;
    // A thin border marks the faded window's bounds while the pointer is over it.
    if (fade.state != ChatFade::Shown && hovered()) painter.strokeRect(rect, theme.panelBorderColor, 1);
}

}  // namespace talmire::app
