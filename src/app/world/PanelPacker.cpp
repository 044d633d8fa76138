#include "app/world/PanelPacker.h"

#include <optional>
#include <utility>
#include <vector>

namespace talmire::app {
namespace {

constexpr float kPanelGap = 8;
constexpr float kCascadeStep = 24;

using Column = PanelPacker::Column;

// The lowest bottom edge an item may reach in a column; the chat counts only in the first pass.
float limitFor(const Column& column, bool chatAware, const PanelPacker::Area& area) {
    return chatAware && column.overChat ? area.chat.y - kPanelGap : area.bottomLimit;
}

// A column spanning right - width .. right, starting under the radar where it lies beneath it.
Column columnAt(float right, float width, const PanelPacker::Area& area) {
    Column c;
    c.right = right;
    c.left = right - width;
    const ui::Rect& radar = area.radar;
    const bool underRadar = area.radarVisible && c.left < radar.x + radar.w && c.right > radar.x;
    c.top = underRadar ? radar.y + radar.h + kPanelGap : area.top;
    c.nextY = c.top;
    c.overChat = c.left < area.chat.x + area.chat.w && c.right > area.chat.x;
    return c;
}

// One run of the packer: the placements and columns made so far.
class Packing {
public:
    using Item = PanelPacker::Item;
    using Placement = PanelPacker::Placement;

    Packing(float rightLimit, const PanelPacker::Area& area, const std::vector<Item>& items)
        : rightLimit(rightLimit), area(area), items(items), placements(items.size()) {}

    void place(std::size_t k) {
        placements[k].index = items[k].index;
        if (placeInExistingColumn(k)) return;
        std::optional<Column> fallback;
        if (placeInNewColumn(k, fallback)) return;
        if (fallback) {
            // Too tall everywhere: it reaches below the bottom limit in the first place tried.
            addColumn(std::move(*fallback), k, area.bottomLimit);
        } else if (lastPlaced) {
            cascade(k);
        }
    }

    // Resizable items stretch down to the next item of their column, or to their own limit.
    std::vector<Placement> finish() {
        for (const Column& c : columns) {
            for (std::size_t i = 0; i < c.items.size(); ++i) {
                const std::size_t k = c.items[i];
                if (!items[k].resizable) continue;
                const float bottom = i + 1 < c.items.size() ? placements[c.items[i + 1]].y - kPanelGap : c.limits[i];
                placements[k].height = bottom - placements[k].y;
            }
        }
        return std::move(placements);
    }

private:
    // Existing columns: first within the chat's limit, then down to the bottom limit.
    bool placeInExistingColumn(std::size_t k) {
        const Item& item = items[k];
        for (const bool chatAware : {true, false}) {
            for (std::size_t ci = 0; ci < columns.size(); ++ci) {
                const Column& c = columns[ci];
                const float limit = limitFor(c, chatAware, area);
                if (c.right - c.left >= item.width && c.nextY + item.height <= limit) {
                    putInto(ci, k, limit);
                    if (ci + 1 == columns.size()) lastPlaced = k;
                    return true;
                }
            }
        }
        return false;
    }

    // A new column, moving left until the item fits under its top; the first place tried is kept
    // as the fallback when it fits nowhere.
    bool placeInNewColumn(std::size_t k, std::optional<Column>& fallback) {
        const Item& item = items[k];
        float right = columns.empty() ? rightLimit : columns.back().left - kPanelGap;
        bool forced = false;
        for (;;) {
            if (right - item.width < kPanelGap) {
                if (!columns.empty() || forced) return false;
                right = item.width + kPanelGap;  // the first item always gets a column, at the left edge
                forced = true;
            }
            Column c = columnAt(right, item.width, area);
            const float chatLimit = limitFor(c, true, area);
            if (c.top + item.height <= chatLimit) {
                addColumn(std::move(c), k, chatLimit);
                return true;
            }
            if (c.top + item.height <= area.bottomLimit) {
                addColumn(std::move(c), k, area.bottomLimit);
                return true;
            }
            if (!fallback) fallback = c;
            if (forced) return false;
            right = c.left - kPanelGap;
        }
    }

    // No room left: the item steps down and left from the last one placed.
    void cascade(std::size_t k) {
        const Placement& from = placements[*lastPlaced];
        Placement& p = placements[k];
        p.x = from.x - kCascadeStep;
        p.y = from.y + kCascadeStep;
        if (items[k].resizable) p.height = area.bottomLimit - p.y;
        lastPlaced = k;
    }

    void putInto(std::size_t columnIndex, std::size_t k, float limit) {
        Column& c = columns[columnIndex];
        const Item& item = items[k];
        Placement& p = placements[k];
        p.x = c.right - item.width;
        p.y = c.nextY;
        p.column = static_cast<std::int32_t>(columnIndex);
        c.nextY += item.height + kPanelGap;
        c.items.push_back(k);
        c.limits.push_back(limit);
    }

    void addColumn(Column column, std::size_t k, float limit) {
        columns.push_back(std::move(column));
        putInto(columns.size() - 1, k, limit);
        lastPlaced = k;
    }

    float rightLimit;
    const PanelPacker::Area& area;
    const std::vector<Item>& items;
    std::vector<Placement> placements;
    std::vector<Column> columns;
    std::optional<std::size_t> lastPlaced;  // where the cascade continues from
};

}  // namespace

std::vector<PanelPacker::Placement> PanelPacker::pack(float rightLimit, const Area& area, const std::vector<Item>& items) {
    Packing packing(rightLimit, area, items);
    for (std::size_t k = 0; k < items.size(); ++k) packing.place(k);
    return packing.finish();
}

}  // namespace talmire::app
