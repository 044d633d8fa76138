#pragma once

#include <cstdint>
#include <vector>

#include "game/sprites/ColliderShape.h"

namespace talmire::game {

// Placed shapes by a uniform grid, so that a walker looks only at the shapes near it. Keys are
// dense small numbers (a character's place in the map, an obstacle's in its list). A shape
// whose bounds are not finite or cover many cells is kept aside and found by every query, and a
// query over many cells gets every key: the grid may answer more than what overlaps, never less.
//
// The shapes are filed once, then queried: the first query after an insertion lays the cells out
// as one table of offsets and one list of entries, cell after cell, so that a query reads a few
// neighbouring lines. A shape that will move before the last query is inserted with the bounds of
// everywhere it may go.
class ShapeGrid {
public:
    // Empties the grid, keeping its buffers; `cellSize` is clamped to a sane range.
    void reset(double cellSize);
    // A key inserted twice since the last reset keeps its first bounds.
    void insert(std::uint32_t key, const Bounds& bounds);
    // Every key whose bounds may meet `area` (edges touching count), each once, in no set order.
    void query(const Bounds& area, std::vector<std::uint32_t>& keys);

    double cellSize() const { return m_cellSize; }

    // The cell size for shapes of these largest extents: about one shape per cell side.
    static double cellSizeFor(double largestExtent);

private:
    struct CellRange {
        std::int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    };
    // A key filed under a cell, with a tag of the window's repetition the cell lies in: cells far
    // apart share a slot of the table, and a query takes only the entries of the cells it asks for.
    struct Entry {
        std::uint32_t key;
        std::uint32_t tag;
    };
    struct Filed {
        std::uint32_t key;
        CellRange range;
    };

    // The cells the bounds cover; false when a coordinate is no usable number.
    bool cellSpan(const Bounds& bounds, CellRange& range) const;
    // Whether the range is small enough to be filed under, or looked up by, its cells.
    static bool fewCells(const CellRange& range);
    // The table's slot of a cell: neighbouring cells of a row lie in neighbouring slots.
    std::size_t slotOf(std::int64_t x, std::int64_t y) const;
    std::uint32_t tagOf(std::int64_t x, std::int64_t y) const;
    // Lays out the table from the shapes filed since the last reset.
    void build();
    void take(std::uint32_t key, std::vector<std::uint32_t>& keys);

    double m_cellSize = 32;
    double m_perCell = 1.0 / 32;  // 1 / m_cellSize
    std::vector<Filed> m_filed;   // the shapes inserted since the last reset, not kept aside
    std::vector<bool> m_inserted;  // by key
    bool m_built = true;
    // The slots are a window of m_slotsWide x m_slotsHigh cells from (m_originX, m_originY),
    // repeated over the plane.
    std::int64_t m_originX = 0;
    std::int64_t m_originY = 0;
    std::int64_t m_slotsWide = 1;
    std::int64_t m_slotsHigh = 1;
    int m_wideBits = 0;  // log2 of m_slotsWide
    int m_highBits = 0;
    std::vector<std::uint32_t> m_offsets = std::vector<std::uint32_t>(2, 0);  // by slot, and one past
    std::vector<Entry> m_entries;  // slot after slot
    std::vector<std::uint32_t> m_wide;
    std::vector<std::uint32_t> m_keys;  // every key inserted since the last reset
    std::vector<std::uint32_t> m_seenAt;  // by key: the query that last took it
    std::uint32_t m_query = 0;
};

}  // namespace talmire::game
