#pragma once

#include <cstddef>
#include <list>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/world/Zone.h"

namespace talmire::game {

// The zone's items in the order they arrived, found by id without a scan. An id is held once:
// an item whose id is already held is refused, so a flood of drops costs constant time each.
class ZoneItemList {
public:
    using const_iterator = std::list<ZoneItem>::const_iterator;

    ZoneItemList() = default;
    // The index points into the list's own nodes, so a copy rebuilds it.
    ZoneItemList(const ZoneItemList& other);
    ZoneItemList& operator=(const ZoneItemList& other);
    ZoneItemList(ZoneItemList&&) noexcept = default;
    ZoneItemList& operator=(ZoneItemList&&) noexcept = default;

    // Replaces every item; of items sharing an id the first is kept.
    void assign(std::vector<ZoneItem> items);
    // False, and nothing changes, when an item of that id is held.
    bool add(ZoneItem item);
    // False when no item has that id.
    bool remove(std::string_view id);
    void clear();

    const ZoneItem* find(std::string_view id) const;
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    std::list<ZoneItem> m_items;
    // Keys view the ids inside m_items, whose nodes never move.
    std::unordered_map<std::string_view, const_iterator> m_index;
};

}  // namespace talmire::game
