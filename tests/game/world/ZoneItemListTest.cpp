/*
 * Checks ZoneItemList, which keeps zone items in arrival order with lookup by id. A repeated id is
 * collapsed to its first copy on assign and refused on add. Copies and moves must each keep a
 * working index of their own.
 */
#include "game/world/ZoneItemList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talmire::game {
namespace {

// Builds an item with only an id and an x position, so x can show which copy of an id was kept.
ZoneItem item(const std::string& id, double x = 0) {
    ZoneItem made;
    made.id = id;
    made.x = x;
    return made;
}

std::string ids(const ZoneItemList& list) {
    std::string text;
    for (const ZoneItem& i : list) text += i.id + " ";
    return text;
}

TEST(ZoneItemList, KeepsArrivalOrderAndFindsById) {
    ZoneItemList list;
    list.assign({item("b", 1), item("a", 2), item("b", 3), item("c", 4)});
    // "b" at x 1 is kept and "b" at x 3 is dropped.
    EXPECT_EQ(ids(list), "b a c ") << "of a repeated id the first is kept";
    ASSERT_NE(list.find("b"), nullptr);
    EXPECT_EQ(list.find("b")->x, 1);

    EXPECT_TRUE(list.add(item("d", 5)));
    // Adding an id that is already present returns false and leaves the stored item, still at x 2.
    EXPECT_FALSE(list.add(item("a", 9)));
    EXPECT_EQ(list.find("a")->x, 2);
    EXPECT_TRUE(list.remove("a"));
    EXPECT_FALSE(list.remove("a"));
    EXPECT_EQ(list.find("a"), nullptr);
    EXPECT_EQ(ids(list), "b c d ");
    // A removed id can be added again and goes to the end.
    EXPECT_TRUE(list.add(item("a", 6)));
    EXPECT_EQ(ids(list), "b c d a ");
    EXPECT_EQ(list.size(), 4u);

    // Copies and moves keep a working index of their own.
    ZoneItemList copy = list;
    // Removing from the original must not change the copy's items or its lookups.
    list.remove("c");
    EXPECT_EQ(ids(copy), "b c d a ");
    ASSERT_NE(copy.find("c"), nullptr);
    EXPECT_EQ(copy.find("d")->x, 5);
    ZoneItemList moved = std::move(copy);
    EXPECT_TRUE(moved.remove("b"));
    EXPECT_EQ(moved.find("a")->x, 6);
    EXPECT_EQ(ids(moved), "c d a ");

    moved.assign({});
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.find("a"), nullptr);
}

}  // namespace
}  // namespace talmire::game
