#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/world/Character.h"

namespace talmire::game {

// The world's characters by id, in id order, as a std::map; beside it the same entries as a
// list of pointers in that order, for the frame's passes over a large crowd, which would
// otherwise hop from tree node to tree node. The list is made again on the first call after an
// insertion or erasure; changing a character in place keeps it. Single-threaded, as the World.
class CharacterMap {
public:
    using Map = std::map<std::string, Character, std::less<>>;
    using value_type = Map::value_type;
    using size_type = Map::size_type;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    CharacterMap() = default;
    CharacterMap(Map map) : m_map(std::move(map)) {}
    // A copy or a moved-from map makes its own list when asked.
    CharacterMap(const CharacterMap& other) : m_map(other.m_map) {}
    CharacterMap(CharacterMap&& other) noexcept : m_map(std::move(other.m_map)) { other.changed(); }
    CharacterMap& operator=(const CharacterMap& other);
    CharacterMap& operator=(CharacterMap&& other) noexcept;
    CharacterMap& operator=(Map map);

    const Map& map() const { return m_map; }
    operator const Map&() const { return m_map; }

    // The entries in id order; valid until the next insertion or erasure.
    std::span<const value_type* const> inOrder() const;
    std::span<value_type* const> inOrder();

    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    const_iterator cbegin() const { return m_map.cbegin(); }
    const_iterator cend() const { return m_map.cend(); }
    size_type size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }

    iterator find(std::string_view id) { return m_map.find(id); }
    const_iterator find(std::string_view id) const { return m_map.find(id); }
    bool contains(std::string_view id) const { return m_map.contains(id); }
    size_type count(std::string_view id) const { return m_map.count(id); }
    Character& at(const std::string& id) { return m_map.at(id); }
    const Character& at(const std::string& id) const { return m_map.at(id); }

    Character& operator[](const std::string& id);
    Character& operator[](std::string&& id);
    template <class... Args>
    std::pair<iterator, bool> emplace(Args&&... args) {
        auto placed = m_map.emplace(std::forward<Args>(args)...);
        if (placed.second) changed();
        return placed;
    }
    template <class... Args>
    std::pair<iterator, bool> try_emplace(std::string id, Args&&... args) {
        auto placed = m_map.try_emplace(std::move(id), std::forward<Args>(args)...);
        if (placed.second) changed();
        return placed;
    }
    template <class... Args>
    std::pair<iterator, bool> insert(Args&&... args) {
        auto placed = m_map.insert(std::forward<Args>(args)...);
        if (placed.second) changed();
        return placed;
    }
    template <class M>
    std::pair<iterator, bool> insert_or_assign(std::string id, M&& character) {
        auto placed = m_map.insert_or_assign(std::move(id), std::forward<M>(character));
        if (placed.second) changed();
        return placed;
    }
    iterator erase(const_iterator at);
    iterator erase(iterator at) { return erase(const_iterator(at)); }
    size_type erase(std::string_view id);
    void clear();

private:
    void changed() { m_orderValid = false; }

    Map m_map;
    void makeOrder() const;

    mutable std::vector<value_type*> m_order;
    mutable bool m_orderValid = false;
};

}  // namespace talmire::game
