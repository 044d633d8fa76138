#pragma once

#include <functional>

#include "ui/Panel.h"
#include "ui/RowResizer.h"

namespace talmire::app {

// The quest log and the collection journal, in two tabs; resized by whole lines.
class JournalPanel : public ui::Panel {
public:
    JournalPanel();
    ~JournalPanel() override;

    // The player's preferred line count (the HUD setting), at least 5; the panel's height follows.
    void setLines(int lines);
    int preferredLines() const { return lines.preferredRows; }
    int shownLines() const { return lines.shownRows; }
    void setOnLinesChanged(std::function<void(int lines)> handler);

    ui::CloseDot* closeDot = nullptr;
    std::function<void(int lines)> onLinesChanged;
    // Called before a tab switch.
    std::function<void()> onTabClicked;

private:
    void relayout();

    ui::RowResizer lines;
};

}  // namespace talmire::app
