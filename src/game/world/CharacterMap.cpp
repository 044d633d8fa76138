#include "game/world/CharacterMap.h"

namespace talmire::game {

CharacterMap& CharacterMap::operator=(const CharacterMap& other) {
    if (this != &other) {
        m_map = other.m_map;
        changed();
    }
    return *this;
}

CharacterMap& CharacterMap::operator=(CharacterMap&& other) noexcept {
    if (this != &other) {
        m_map = std::move(other.m_map);
        changed();
        other.changed();
    }
    return *this;
}

CharacterMap& CharacterMap::operator=(Map map) {
    m_map = std::move(map);
    changed();
    return *this;
}

const std::vector<const CharacterMap::value_type*>& CharacterMap::inOrder() const {
    if (!m_orderValid) {
        m_order.clear();
        m_order.reserve(m_map.size());
        for (const value_type& entry : m_map) m_order.push_back(&entry);
        m_orderValid = true;
    }
    return m_order;
}

Character& CharacterMap::operator[](const std::string& id) {
    const size_type before = m_map.size();
    Character& character = m_map[id];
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
    if (found == m_map.end()) return 0;
    erase(found);
    return 1;
}

void CharacterMap::clear() {
    m_map.clear();
    changed();
}

}  // namespace talmire::game
