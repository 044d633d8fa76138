/*
 * Tests GroundTilemapReader::load, which turns JSON text into a GroundTilemap. The map holds width
 * times height cell ids, header numbers, an origin, atlas positions keyed by tile id and frame
 * lists keyed by cell index; the tests also cover its tileAt and frameAt lookups. Header numbers
 * accept integers, fractions and decimal strings, and are truncated to int. Failing sections are
 * reported in the order origin, tile_xy, cells, animated. A repeated member takes its last value,
 * unknown members are skipped however deep they nest, and one reader can load again after a
 * failure.
 */
#include "assets/GroundTilemapReader.h"

#include <gtest/gtest.h>

namespace talmire::assets {
namespace {

std::expected<GroundTilemap, std::string> load(const std::string& text) {
    GroundTilemapReader reader;
    return reader.load(text);
}

// A 3 x 2 map with the given extra members spliced in after the required ones.
std::string smallMap(const std::string& extra = "") {
    return R"({"width": 3, "height": 2, "cells": [1, 2, 0, 3, 4, 5])" + extra + "}";
}

// Returns the error message, or "(loaded)" when the text loads, so that a test compares a single
// string.
std::string errorOf(const std::string& text) {
    const auto map = load(text);
    return map ? "(loaded)" : map.error();
}

TEST(GroundTilemapReader, ReadsEveryField) {
    const auto map = load(R"({
        "version": 3, "width": 3, "height": 2, "tile_size": 32, "frame_ms": 250, "frames": 4,
        "origin": {"x": -64, "y": 96, "z": 1}, "atlas": "img/ground/atlas.webp", "manifest_hash": "ab12",
        "tile_xy": {"1": [0, 0], "2": [32, 0], "-3": [64.7, -1]},
        "cells": [1, 2, 0, 2, 1, 1],
        "animated": [[4, [7, 8]], [0, [2]]],
        "notes": {"deep": [[[{"x": 1}]]]}
    })");
    ASSERT_TRUE(map.has_value()) << map.error();
    EXPECT_EQ(map->version, 3);
    EXPECT_EQ(map->width, 3);
    EXPECT_EQ(map->height, 2);
    EXPECT_EQ(map->tileSize, 32);
    EXPECT_EQ(map->frameMs, 250);
    EXPECT_EQ(map->frames, 4);
    EXPECT_EQ(map->originX, -64);
    EXPECT_EQ(map->originY, 96);
    EXPECT_EQ(map->atlas, "img/ground/atlas.webp");
    EXPECT_EQ(map->manifestHash, "ab12");
    ASSERT_EQ(map->tiles.size(), 3u);
    EXPECT_EQ(map->tiles.at(2).x, 32);
    // The value 64.7 is truncated to 64, and a negative key is a valid tile id.
    EXPECT_EQ(map->tiles.at(-3).x, 64);
    EXPECT_EQ(map->tiles.at(-3).y, -1);
    EXPECT_EQ(map->cells, (std::vector<int>{1, 2, 0, 2, 1, 1}));
    EXPECT_EQ(map->animated.at(4), (std::vector<int>{7, 8}));

    // Cell 4 is (1, 1) and alternates with the frame; cell 0 has a one-frame list.
    EXPECT_EQ(map->tileAt(1, 1, 0), 7);
    EXPECT_EQ(map->tileAt(1, 1, 1), 8);
    EXPECT_EQ(map->tileAt(1, 1, 2), 7);
    // Cell 0 at (0, 0) holds 1, but its frame list [2] has one entry, so any frame shows 2.
    EXPECT_EQ(map->tileAt(0, 0, 3), 2);
    // Cells 2 and 1 have no frame list, so they show their own ids 0 and 2 for any frame.
    EXPECT_EQ(map->tileAt(2, 0, 0), 0);
    EXPECT_EQ(map->tileAt(1, 0, 5), 2);
}

TEST(GroundTilemapReader, Defaults) {
    const auto map = load(smallMap());
    ASSERT_TRUE(map.has_value()) << map.error();
    EXPECT_EQ(map->version, 0);
    EXPECT_EQ(map->tileSize, 0);
    EXPECT_EQ(map->frames, 1);
    EXPECT_EQ(map->originX, 0);
    EXPECT_EQ(map->atlas, "");
    EXPECT_TRUE(map->tiles.empty());
    EXPECT_TRUE(map->animated.empty());
    // With the frame length and frame count at their defaults, frameAt gives 0 even at 100,000 ms.
    EXPECT_EQ(map->frameAt(100000), 0);
}

TEST(GroundTilemapReader, HeaderConversions) {
    struct Case {
        const char* width;
        std::string out;  // the width read, or the error
    } cases[] = {
        {"3", "3"},
        {"\"3\"", "3"},
        {"3.9", "3"},
        {"4294967299", "3"},  // low 32 bits
        {"\"3a\"", "ground tilemap: bad header"},
        {"\"+3\"", "ground tilemap: bad header"},
        {"\"\"", "ground tilemap: bad header"},
        {"true", "ground tilemap: bad header"},
        {"[3]", "ground tilemap: bad header"},
        {"{\"v\": 3}", "ground tilemap: bad header"},
        {"1e300", "ground tilemap: bad header"},
        {"-1e300", "ground tilemap: bad header"},
        {"2147483648.5", "ground tilemap: bad header"},
        {"\"99999999999999999999\"", "ground tilemap: bad header"},
        {"null", "ground tilemap: bad size"},
        {"0", "ground tilemap: bad size"},
        {"-3", "ground tilemap: bad size"},
    };
    // An integer wider than 32 bits keeps its low bits: 4294967299 is 2^32 + 3, giving 3.
    // Out-of-range values, and fractions beyond int such as 2147483648.5, are a bad header. A null
    // width reads as missing, and it, 0 and -3 all fail as a bad size.
    for (const auto& c : cases) {
        const auto map = load(std::string(R"({"height": 2, "cells": [1, 2, 3, 4, 5, 6], "width": )") + c.width + "}");
        EXPECT_EQ(map ? std::to_string(map->width) : map.error(), c.out) << c.width;
    }
    // A bad header field is reported before a bad size, and in field order.
    EXPECT_EQ(errorOf(R"({"width": 0, "frames": "x", "cells": []})"), "ground tilemap: bad header");
    // Version is only stored, but a bad one still fails.
    EXPECT_EQ(errorOf(smallMap(R"(, "version": false)")), "ground tilemap: bad header");
    // A width text of 12.9 as a number gives 12 cells per row.
    const auto wide = load(R"({"width": 12.9, "height": 1, "cells": [0,0,0,0,0,0,0,0,0,0,0,0]})");
    ASSERT_TRUE(wide.has_value()) << wide.error();
    EXPECT_EQ(wide->width, 12);
}

// A tile edge that would carry the ground's pixel edge past the int range is refused.
TEST(GroundTilemapReader, TileSizeRange) {
    struct Case {
        const char* tileSize;
        std::string out;  // the tile size read, or the error
    } cases[] = {
        {"0", "0"},
        {"32", "32"},
        {"4096", "4096"},
        {"4097", "ground tilemap: bad tile_size"},
        {"2147483647", "ground tilemap: bad tile_size"},
        {"-1", "ground tilemap: bad tile_size"},
        {"-2147483648", "ground tilemap: bad tile_size"},
    };
    // A tile size of 0 passes. Negative sizes and sizes above 4096 fail.
    for (const auto& c : cases) {
        const auto map = load(std::string(R"({"width": 3, "height": 2, "cells": [1, 2, 3, 4, 5, 6], "tile_size": )") +
                              c.tileSize + "}");
        EXPECT_EQ(map ? std::to_string(map->tileSize) : map.error(), c.out) << c.tileSize;
    }
    // 4096-pixel tiles fit 524,287 to a row of the int range, not 524,288.
    const auto row = [](int width) {
        // Builds a one-row map of the given width with all cells zero, so only the product of tile
        // size and width can fail.
        std::string text = R"({"height": 1, "tile_size": 4096, "width": )" + std::to_string(width) + R"(, "cells": [0)";
        for (int i = 1; i < width; ++i) text += ",0";
        return text + "]}";
    };
    // 524,288 × 4096 = 2^31, one past the int maximum, while 524,287 × 4096 = 2,147,479,552 fits.
    EXPECT_EQ(errorOf(row(524288)), "ground tilemap: bad tile_size");
    EXPECT_EQ(errorOf(row(524287)), "(loaded)");
}

TEST(GroundTilemapReader, StructuralErrors) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "ground tilemap: invalid JSON"},
        {"   ", "ground tilemap: invalid JSON"},
        {smallMap() + " {}", "ground tilemap: invalid JSON"},
        {smallMap().substr(0, 30), "ground tilemap: invalid JSON"},
        {R"({"width": 1, // note
             "height": 1, "cells": [0]})", "ground tilemap: invalid JSON"},
        {R"({"width": 1, "height": 1, "cells": [1e999]})", "ground tilemap: invalid JSON"},
        {"[1, 2]", "ground tilemap: bad root"},
        {"42", "ground tilemap: bad root"},
        {"\"map\"", "ground tilemap: bad root"},
        {R"({"width": 3, "height": 2})", "ground tilemap: bad cells"},
        {R"({"width": 3, "height": 2, "cells": {"0": 1}})", "ground tilemap: bad cells"},
        {R"({"width": 3, "height": 2, "cells": [1, 2, 3, 4, 5]})", "ground tilemap: bad cells: count does not match width x height"},
        {R"({"width": 3, "height": 2, "cells": [1, 2, "x", 4, 5]})", "ground tilemap: bad cells: count does not match width x height"},
        {R"({"width": 3, "height": 2, "cells": [1, 2, [3], 4, 5, 6, 7]})", "ground tilemap: bad cells: count does not match width x height"},
        {R"({"width": 3, "height": 2, "cells": [1, 2, "3", 4, 5, 6]})", "ground tilemap: bad cell value"},
        {R"({"width": 3, "height": 2, "cells": [1, 2, 3.0, 4, 5, 6]})", "ground tilemap: bad cell value"},
        {R"({"width": 3, "height": 2, "cells": [1, 2, {}, 4, 5, 6]})", "ground tilemap: bad cell value"},
        {R"({"width": 3, "height": 2, "cells": [1, 2, null, 4, 5, 6]})", "ground tilemap: bad cell value"},
        {R"({"width": 65536, "height": 65536, "cells": [1]})", "ground tilemap: bad cells: count does not match width x height"},
        // A later scalar under "cells" cancels an earlier valid array.
        {smallMap(R"(, "cells": 5)"), "ground tilemap: bad cells"},
    };
    // Comments, trailing values, truncated text and the out-of-range number 1e999 are invalid
    // JSON. When cells is not an array it is "bad cells". A wrong count is reported before any
    // element is checked, so a short array containing a string still reports the count. At the
    // right count, any element that is not an integer, 3.0 included, is a bad cell value. A 65536
    // × 65536 map with one cell is a count mismatch.
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.error) << c.text;
}

TEST(GroundTilemapReader, Origin) {
    struct Case {
        std::string origin;
        std::string out;  // "x,y" or the error
    } cases[] = {
        {R"({"x": 5})", "5,0"},
        {R"({"y": "-7", "x": 2.5})", "2,-7"},
        {R"([5, 6])", "0,0"},
        {R"(12)", "0,0"},
        {R"({"x": null, "y": 1})", "0,1"},
        {R"({"x": "abc"})", "ground tilemap: bad origin"},
        {R"({"x": [1]})", "ground tilemap: bad origin"},
        {R"({"y": true})", "ground tilemap: bad origin"},
        {R"({"y": 1e20})", "ground tilemap: bad origin"},
        {R"({"z": [1], "w": "text"})", "0,0"},
    };
    // A non-object origin is ignored and leaves 0,0, and a null member counts as absent. Strings
    // and fractions convert like header numbers. A non-numeric string, an array, a boolean or the
    // out-of-range 1e20 fails.
    for (const auto& c : cases) {
        const auto map = load(smallMap(R"(, "origin": )" + c.origin));
        EXPECT_EQ(map ? std::to_string(map->originX) + "," + std::to_string(map->originY) : map.error(), c.out)
            << c.origin;
    }
    // A later scalar cancels an earlier valid object.
    const auto cancelled = load(smallMap(R"(, "origin": {"x": 4}, "origin": 1)"));
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_EQ(cancelled->originX, 0);
}

TEST(GroundTilemapReader, TileKeysAndPairs) {
    struct Case {
        std::string tiles;
        std::string error;  // empty when the map loads
    } cases[] = {
        {R"({"12": [1, 2], "-3": [3, 4], "007": [5, 6]})", ""},
        {R"({"12a": [1, 2]})", "ground tilemap: bad tile_xy 12a"},
        {R"({"1.5": [1, 2]})", "ground tilemap: bad tile_xy 1.5"},
        {R"({"": [1, 2]})", "ground tilemap: bad tile_xy "},
        {R"({"+4": [1, 2]})", "ground tilemap: bad tile_xy +4"},
        {R"({"2147483648": [1, 2]})", "ground tilemap: bad tile_xy 2147483648"},
        {R"({"4": [1]})", "ground tilemap: bad tile_xy 4"},
        {R"({"4": [1, 2, 3]})", "ground tilemap: bad tile_xy 4"},
        {R"({"4": [1, "2"]})", "ground tilemap: bad tile_xy 4"},
        {R"({"4": [1, [2]]})", "ground tilemap: bad tile_xy 4"},
        {R"({"4": [1, 1e300]})", "ground tilemap: bad tile_xy 4"},
        {R"({"4": {"x": 1}})", "ground tilemap: bad tile_xy 4"},
        {R"({"4": 7})", "ground tilemap: bad tile_xy 4"},
        // The smallest offending key is named, whatever the order.
        {R"({"b": [1], "a": [2], "5": [1, 2]})", "ground tilemap: bad tile_xy a"},
        {R"({"a": [1], "b": [2]})", "ground tilemap: bad tile_xy a"},
        {R"({"ab": 1, "a": 2})", "ground tilemap: bad tile_xy a"},
        {R"([[1, 2]])", ""},
    };
    // Keys must be decimal integers within int range; a minus sign and leading zeros are allowed,
    // a plus sign is not. Each value must be a pair of numbers. A tile_xy that is not an object is
    // ignored.
    for (const auto& c : cases) {
        const auto map = load(smallMap(R"(, "tile_xy": )" + c.tiles));
        EXPECT_EQ(map ? "" : map.error(), c.error) << c.tiles;
    }
    // The repeated key 12 keeps its last pair, so its x is 3. Id 0 finds nothing even though the
    // text gives it a pair, and an id that was never listed finds nothing.
    const auto map = load(smallMap(R"(, "tile_xy": {"12": [1, 2], "12": [3, 4], "0": [9, 9]})"));
    ASSERT_TRUE(map.has_value());
    ASSERT_NE(map->findTile(12), nullptr);
    EXPECT_EQ(map->findTile(12)->x, 3);
    EXPECT_EQ(map->findTile(0), nullptr);
    EXPECT_EQ(map->findTile(13), nullptr);
}

TEST(GroundTilemapReader, AnimatedEntries) {
    struct Case {
        std::string animated;
        std::string error;  // empty when the map loads
    } cases[] = {
        {R"([[4, [7, 8]], [1, []]])", ""},
        {R"([[4, 7]])", "ground tilemap: bad animated entry"},
        {R"([[4]])", "ground tilemap: bad animated entry"},
        {R"([[4, [7], 9]])", "ground tilemap: bad animated entry"},
        {R"([["4", [7]]])", "ground tilemap: bad animated entry"},
        {R"([[[4], [7]]])", "ground tilemap: bad animated entry"},
        {R"([[4, {"a": 7}]])", "ground tilemap: bad animated entry"},
        {R"([{"cell": 4}])", "ground tilemap: bad animated entry"},
        {R"([4])", "ground tilemap: bad animated entry"},
        {R"([[4, [7, "8"]]])", "ground tilemap: bad animated tile id"},
        {R"([[4, [7, [8]]]])", "ground tilemap: bad animated tile id"},
        {R"([[4, [7.5]]])", "ground tilemap: bad animated tile id"},
        // The first message stays.
        {R"([[4, ["x"]], [5]])", "ground tilemap: bad animated tile id"},
        {R"([[5], [4, ["x"]]])", "ground tilemap: bad animated entry"},
        {R"({"4": [7]})", ""},
    };
    // Each entry must be a two-element array holding an integer cell and an array of integer tile
    // ids. Breaking that outer shape is a bad entry, and a bad id inside the list is a bad tile
    // id. The first fault in array order is the one reported. An object in place of the array is
    // ignored.
    for (const auto& c : cases) {
        const auto map = load(smallMap(R"(, "animated": )" + c.animated));
        EXPECT_EQ(map ? "" : map.error(), c.error) << c.animated;
    }
    // An empty frame list leaves the cell showing its own tile.
    const auto map = load(smallMap(R"(, "animated": [[4, []]])"));
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->tileAt(1, 1, 3), 4);
}

TEST(GroundTilemapReader, ErrorsComeInSectionOrder) {
    // Bad origin, bad tile key, bad cells and bad animation together: origin is checked first.
    const std::string all = R"({"width": 1, "height": 1, "cells": ["x"], "animated": [4],
                               "tile_xy": {"q": 1}, "origin": {"x": true}})";
    EXPECT_EQ(errorOf(all), "ground tilemap: bad origin");
    // Without the origin, the bad tile key is reported next, with the key in the message.
    EXPECT_EQ(errorOf(R"({"width": 1, "height": 1, "cells": ["x"], "animated": [4], "tile_xy": {"q": 1}})"),
              "ground tilemap: bad tile_xy q");
    // Then cells are checked, before animated.
    EXPECT_EQ(errorOf(R"({"width": 1, "height": 1, "cells": ["x"], "animated": [4]})"),
              "ground tilemap: bad cell value");
}

TEST(GroundTilemapReader, ReaderIsReusable) {
    GroundTilemapReader reader;
    // This load fails on both its cell and its tile key.
    EXPECT_FALSE(reader.load(R"({"width": 1, "height": 1, "cells": ["x"], "tile_xy": {"q": 1}})").has_value());
    const auto map = reader.load(R"({"width": 1, "height": 1, "cells": [9]})");
    ASSERT_TRUE(map.has_value()) << map.error();
    EXPECT_EQ(map->cells, std::vector<int>{9});
    // Nothing from the failed load, such as its tile data, carries into the next map.
    EXPECT_TRUE(map->tiles.empty());
}

TEST(GroundTilemapReader, DeepNestingInIgnoredMembers) {
    // Nesting 100,000 levels deep must not make an ignored member fail. The same value under
    // tile_xy is reported only as a bad pair.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_TRUE(load(smallMap(R"(, "extra": )" + deep)).has_value());
    EXPECT_EQ(errorOf(smallMap(R"(, "tile_xy": {"1": )" + deep + "}")), "ground tilemap: bad tile_xy 1");
}

TEST(GroundTilemap, Lookups) {
    GroundTilemap map;
    map.width = 3;
    map.height = 2;
    map.cells = {1, 2, 3, 4, 5, 6};
    map.animated[5] = {7, 8, 9};
    // The cell index is y × width + x, so (0, 1) is index 3 and holds 4.
    EXPECT_EQ(map.tileAt(0, 1, 0), 4);
    // A coordinate off the map on either axis gives 0.
    EXPECT_EQ(map.tileAt(3, 0, 0), 0);
    EXPECT_EQ(map.tileAt(0, -1, 0), 0);
    EXPECT_EQ(map.tileAt(-1, 0, 0), 0);
    EXPECT_EQ(map.tileAt(0, 2, 0), 0);
    // Cell (2, 1) is index 5 and is animated. Frame 4 mod 3 = 1 picks 8, and frame -1 wraps to the
    // last entry, 9.
    EXPECT_EQ(map.tileAt(2, 1, 4), 8);
    EXPECT_EQ(map.tileAt(2, 1, -1), 9);

    map.frameMs = 250;
    map.frames = 4;
    struct Case {
        std::int64_t time;
        int frame;
    } cases[] = {{0, 0}, {249, 0}, {250, 1}, {499, 1}, {999, 3}, {1000, 0}, {-1, 0}};
    // The frame is the time divided by frameMs, modulo frames: 999 / 250 = 3, while 1000 / 250 = 4
    // wraps to 0. A negative time gives frame 0.
    for (const auto& c : cases) EXPECT_EQ(map.frameAt(c.time), c.frame) << c.time;
    // A single frame, or a frame length of zero, both give frame 0.
    map.frames = 1;
    EXPECT_EQ(map.frameAt(500), 0);
    map.frames = 4;
    map.frameMs = 0;
    EXPECT_EQ(map.frameAt(500), 0);
}

}  // namespace
}  // namespace talmire::assets
