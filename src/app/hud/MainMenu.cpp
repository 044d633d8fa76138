/*
 * Builds the main menu's rows from a list of entries and keeps their highlights and icons current.
 * Each row's click captures its index, so it looks up the entry when clicked, runs the entry's
 * action and hides the menu. The panel leaves bottomGap of room below itself, and setEntries sets
 * its height to fit the rows.
 */
#include "app/hud/MainMenu.h"

#include <utility>

#include "app/WholeImageIcon.h"
#include "app/session/ZoneArt.h"

namespace talmire::app {
namespace {

constexpr float kWidth = 220;
constexpr float kMenuRowHeight = 32;
constexpr float kInset = 4;

}  // namespace

MainMenu::MainMenu(float gap) : bottomGap(gap) {
    anchor = 8;
    // The height is a placeholder 8 until setEntries sizes the panel to its rows.
    offset = ui::Rect{-8, -8 - bottomGap, kWidth, 8};
    visible = false;
}

void MainMenu::setEntries(std::vector<Entry> newEntries) {
    entries = std::move(newEntries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* row = add<NoRepeat<MainMenuRow>>(entries[i].title, entries[i].keyLabel);
        row->anchor = 0;
        // Example: row 2 sits at y = 4 + 32 * 2 = 68 and is 220 - 8 = 212 wide.
        row->offset = ui::Rect{kInset, kInset + kMenuRowHeight * static_cast<float>(i), kWidth - 2 * kInset, kMenuRowHeight};
        row->setOnClick([this, i] {
            // A copy, so that the action may replace the entries without ending its own call.
            const std::function<void()> action = entries[i].action;
            if (action) action();
            visible = false;
        });
        rows.push_back(row);
    }
    // Example: three entries give a height of 3 * 32 + 8 = 104.
    offset = ui::Rect{-8, -bottomGap - 8, kWidth, kMenuRowHeight * static_cast<float>(entries.size()) + 2 * kInset};
}

void MainMenu::refresh(ZoneArt& art) {
    if (!visible) return;
    // Bounded by both vectors, so a mismatch in their lengths never indexes past either one.
    for (std::size_t i = 0; i < rows.size() && i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        MainMenuRow& row = *rows[i];
        row.selected = entry.isActive && entry.isActive();
        const WholeImageIcon whole = entry.iconPath.empty() ? WholeImageIcon{} : wholeImageIcon(art.imageRegion(entry.iconPath));
        row.icon = MainMenuRow::Icon{whole.texture, whole.u0, whole.v0, whole.u1, whole.v1};
    }
}

}  // namespace talmire::app
