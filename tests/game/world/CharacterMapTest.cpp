/*
 * Checks that CharacterMap keeps the pointer list returned by inOrder in step with its own entries
 * through every mutating call, through copies and through moves. A helper compares that list, slot
 * by slot, against the map's own iteration, which runs in id order. One test applies a table of
 * changes and checks the list before and after each one. The other copies and moves maps that
 * already hold entries into targets that held entries of their own.
 */
#include "game/world/CharacterMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace talmire::game {
namespace {

// Builds a bare Character whose name is derived from its id, so "m" gets the name "Name m".
Character named(const std::string& id) {
    Character c;
    c.id = id;
    c.name = "Name " + id;
    return c;
}

// The list must hold exactly the map's own entries, in id order.
void expectListMatchesMap(const CharacterMap& characters, const char* step) {
    // Compares by address: list[i] must point at the i-th entry of this very map, so pointers into
    // a copy's source or into erased entries fail.
    const auto& list = characters.inOrder();
    // Asserted, not expected, so the loop below never indexes past the list's end.
    ASSERT_EQ(list.size(), characters.size()) << step;
    std::size_t i = 0;
    for (const auto& entry : characters) {
        EXPECT_EQ(list[i], &entry) << step << " at " << i;
        ++i;
    }
}

// "a" is added after "m" but sorts before it, so a list that only appended would fail; the
// known-id and unknown-id steps cover overwrites and erases that find nothing.
TEST(CharacterMap, ListFollowsEveryInsertionAndErasure) {
    struct Step {
        const char* what;
        std::function<void(CharacterMap&)> change;
    } steps[] = {
        {"emplace", [](CharacterMap& m) { m.emplace("m", named("m")); }},
        {"subscript, new id before the rest", [](CharacterMap& m) { m["a"] = named("a"); }},
        {"subscript, known id", [](CharacterMap& m) { m["a"].name = "Renamed"; }},
        {"insert_or_assign, new", [](CharacterMap& m) { m.insert_or_assign("k", named("k")); }},
        {"insert_or_assign, known", [](CharacterMap& m) { m.insert_or_assign("k", named("k")); }},
        {"try_emplace", [](CharacterMap& m) { m.try_emplace("z", named("z")); }},
        {"erase by id", [](CharacterMap& m) { EXPECT_EQ(m.erase(std::string_view("k")), 1u); }},
        {"erase an unknown id", [](CharacterMap& m) { EXPECT_EQ(m.erase(std::string_view("q")), 0u); }},
        {"erase by iterator", [](CharacterMap& m) { m.erase(m.find("a")); }},
        {"assign a map", [](CharacterMap& m) { m = CharacterMap::Map{{"b", named("b")}, {"c", named("c")}}; }},
        {"clear", [](CharacterMap& m) { m.clear(); }},
        {"emplace after clear", [](CharacterMap& m) { m.emplace("y", named("y")); }},
    };
    CharacterMap characters;
    for (const Step& step : steps) {
        expectListMatchesMap(characters, step.what);  // asked before each change, so a stale list would show
        step.change(characters);
        expectListMatchesMap(characters, step.what);
    }
}

// Each copy or move target must list pointers into its own storage.
TEST(CharacterMap, CopiesAndMovesListTheirOwnEntries) {
    CharacterMap original;
    for (const char* id : {"c", "a", "b"}) original.emplace(id, named(id));
    ASSERT_EQ(original.inOrder().size(), 3u);

    const CharacterMap copied = original;
    expectListMatchesMap(copied, "copy");
    // A copy whose list still pointed into the original would pass the size check but fail here.
    EXPECT_NE(copied.inOrder().front(), original.inOrder().front());

    CharacterMap assigned;
    // The target starts with an unrelated entry, so assigning over it must drop that entry's
    // pointer.
    assigned.emplace("x", named("x"));
    ASSERT_EQ(assigned.inOrder().size(), 1u);
    assigned = original;
    expectListMatchesMap(assigned, "copy-assigned");

    CharacterMap moved = std::move(original);
    expectListMatchesMap(moved, "moved");
    expectListMatchesMap(original, "moved from");  // whatever it still holds, its list must match

    CharacterMap moveAssigned;
    moveAssigned.emplace("x", named("x"));
    ASSERT_EQ(moveAssigned.inOrder().size(), 1u);
    moveAssigned = std::move(moved);
    expectListMatchesMap(moveAssigned, "move-assigned");
    // The entries were added as "c", "a", "b"; the list's front follows id order, so it is "a".
    EXPECT_EQ(moveAssigned.inOrder().front()->first, "a");
}

}  // namespace
}  // namespace talmire::game
