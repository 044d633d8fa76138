/*
 * Keeps the zone's items in a std::list, for arrival order and nodes that never move, beside an
 * unordered_map from a view of each id to its node. add, remove and clear update both containers
 * together. That keeps every index key viewing an id that lives in a node still in the list.
 */
#include "game/world/ZoneItemList.h"

#include <utility>

namespace talmire::game {

// Items are re-added one by one, so the new index views this list's own nodes and not those of
// `other`.
ZoneItemList::ZoneItemList(const ZoneItemList& other) {
    for (const ZoneItem& item : other) add(item);
}

ZoneItemList& ZoneItemList::operator=(const ZoneItemList& other) {
    if (this != &other) {
        clear();
        for (const ZoneItem& item : other) add(item);
    }
    return *this;
}

void ZoneItemList::assign(std::vector<ZoneItem> items) {
    clear();
    m_index.reserve(items.size());
    for (ZoneItem& item : items) add(std::move(item));
}

bool ZoneItemList::add(ZoneItem item) {
    // A duplicate is refused before anything is pushed, so the list and the index stay one-to-one.
    if (m_index.contains(item.id)) return false;
    m_items.push_back(std::move(item));
    const auto last = std::prev(m_items.cend());
    // The key views the id inside the stored node, not the moved-from parameter, so it lives
    // exactly as long as the node.
    m_index.emplace(std::string_view(last->id), last);
    return true;
}

bool ZoneItemList::remove(std::string_view id) {
    const auto found = m_index.find(id);
    if (found == m_index.end()) return false;
    const const_iterator item = found->second;
    // The index entry goes first because its key views the id inside the node erased next.
    m_index.erase(found);
    m_items.erase(item);
    return true;
}

void ZoneItemList::clear() {
    m_index.clear();
    m_items.clear();
}

const ZoneItem* ZoneItemList::find(std::string_view id) const {
    const auto found = m_index.find(id);
    return found == m_index.end() ? nullptr : &*found->second;
}

}  // namespace talmire::game
