/*
 * Keeps the pointer list in step with the map. Each operation that can add or remove an entry
 * calls changed(), and the next inOrder call rebuilds the list through makeOrder.
 */
#include "game/world/CharacterMap.h"

namespace talmire::game {

CharacterMap& CharacterMap::operator=(const CharacterMap& other) {
    if (this != &other) {
        // Copies only the entries: the other map's list points into its own nodes, so this list
        // must be rebuilt.
        m_map = other.m_map;
        changed();
    }
    return *this;
}

CharacterMap& CharacterMap::operator=(CharacterMap&& other) noexcept {
    if (this != &other) {
        m_map = std::move(other.m_map);
        changed();
        // Both lists are stale: this one's old nodes are gone, and the moved-from list still names
        // nodes the other map no longer holds.
        other.changed();
    }
    return *this;
}

CharacterMap& CharacterMap::operator=(Map map) {
    m_map = std::move(map);
    changed();
    return *this;
}

// The list is made from a const map too; its entries are the map's own, which a non-const
// caller may change through the other overload.
void CharacterMap::makeOrder() const {
    if (m_orderValid) return;
    auto& map = const_cast<Map&>(m_map);
    m_order.clear();
    m_order.reserve(map.size());
    // The pointers stay valid while their entries remain, because std::map nodes never move; only
    // insertion and erasure call for a rebuild.
    for (value_type& entry : map) m_order.push_back(&entry);
    m_orderValid = true;
}

std::span<const CharacterMap::value_type* const> CharacterMap::inOrder() const {
    makeOrder();
    return {m_order.data(), m_order.size()};
}

std::span<CharacterMap::value_type* const> CharacterMap::inOrder() {
    makeOrder();
    return {m_order.data(), m_order.size()};
}

Character& CharacterMap::operator[](const std::string& id) {
    const size_type before = m_map.size();
    Character& character = m_map[id];
    // Only a new, default-made Character marks a change, so looking up an existing id keeps the
    // list.
    if (m_map.size() != before) changed();
    return character;
}

Character& CharacterMap::operator[](std::string&& id) {
    const size_type before = m_map.size();
    Character& character = m_map[std::move(id)];
    if (m_map.size() != before) changed();
    return character;
}

CharacterMap::iterator CharacterMap::erase(const_iterator at) {
    changed();
    return m_map.erase(at);
}

CharacterMap::size_type CharacterMap::erase(std::string_view id) {
    const auto found = m_map.find(id);
    // An unknown id returns 0 and keeps the list valid.
    if (found == m_map.end()) return 0;
    erase(found);
    return 1;
}

void CharacterMap::clear() {
    m_map.clear();
    changed();
}

}  // namespace talmire::game
