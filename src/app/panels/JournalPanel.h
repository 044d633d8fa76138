#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ui/Panel.h"
#include "ui/RowResizer.h"

namespace talmire::game {
struct CollectionEntry;
struct WorldStateQuests;
}  // namespace talmire::game

namespace talmire::ui {
class ResizeHandle;
class ScrollBar;
class TextBlock;
}  // namespace talmire::ui

namespace talmire::app {

class ChatTabButton;

// The quest log and the collection journal, in two tabs of one scrolling text; the player
// resizes it by whole lines.
class JournalPanel : public ui::Panel {
public:
    enum class Tab : std::int32_t {
        Quests = 0,
        Collection = 1,
    };

    JournalPanel();
    ~JournalPanel() override;

    // Rebuilds the text only when the shown tab or its data's change count moved.
    void refresh(const game::WorldStateQuests& quests, std::int32_t questChangeCount,
                 const std::vector<game::CollectionEntry>& collection, std::int32_t collectionChangeCount);
    // Shows no more lines than fit in `available` pixels of height.
    void fitToHeight(float available);
    // The player's preferred line count (the HUD setting), at least 5; the panel's height follows.
    void setLines(int lines);
    void setOnLinesChanged(std::function<void(int lines)> handler);

    int preferredLines() const { return lines.preferredRows; }
    int shownLines() const { return lines.shownRows; }
    Tab shownTab() const { return tab; }

    ui::CloseDot* closeDot = nullptr;
    std::array<ChatTabButton*, 2> tabButtons{};
    ui::TextBlock* text = nullptr;
    ui::ScrollBar* scrollBar = nullptr;
    ui::ResizeHandle* resizeHandle = nullptr;
    // Called with the preferred line count after the player resized the panel.
    std::function<void(int lines)> onLinesChanged;
    // Called after a tab switch.
    std::function<void()> onTabClicked;

private:
    struct ShownKey {
        Tab tab = Tab::Quests;
        std::int32_t changeCount = 0;
    };
    struct LabelKey {
        std::int32_t quests = 0;
        std::int32_t collection = 0;
    };

    void relayout();
    void updateScrollBar();

    Tab tab = Tab::Quests;
    ui::RowResizer lines;
    std::optional<ShownKey> shownKey;
    std::optional<LabelKey> labelKey;
};

}  // namespace talmire::app
