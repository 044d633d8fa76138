#pragma once

#include <cstdint>
#include <vector>

#include "game/sprites/ColliderShape.h"

namespace talmire::game {

// Placed shapes by a uniform grid, so that a walker looks only at the shapes near it. Keys are
// dense small numbers (a character's place in the map, an obstacle's in its list). A shape
// whose bounds are not finite or cover many cells is kept aside and found by every query, and a
// query over many cells gets every key: the grid may answer more than what overlaps, never less.
class ShapeGrid {
public:
    // Empties the grid, keeping its buffers; `cellSize` is clamped to a sane range.
    void reset(double cellSize);
    void insert(std::uint32_t key, const Bounds& bounds);
    // The key's shape moved: it is filed again under its new cells.
    void move(std::uint32_t key, const Bounds& bounds);
    // Every key whose bounds may meet `area` (edges touching count), each once, in no set order.
    void query(const Bounds& area, std::vector<std::uint32_t>& keys);

    double cellSize() const { return m_cellSize; }

    // The cell size for shapes of these largest extents: about one shape per cell side.
    static double cellSizeFor(double largestExtent);

private:
    struct CellRange {
        std::int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool wide = false;   // not filed in cells: every query finds it
        bool filed = false;  // inserted since the last reset
    };

    // A key filed under a cell, chained to the entry filed before it in the same bucket. A key
    // that moves keeps its entries under cells it left; they no longer count once its range
    // (m_ranges) leaves their cell, and go at the next reset.
    struct Entry {
        std::uint64_t cell;
        std::uint32_t key;
        std::int32_t next;
    };

    // The cells the bounds cover; false when a coordinate is no usable number.
    bool cellSpan(const Bounds& bounds, CellRange& range) const;
    CellRange rangeOf(const Bounds& bounds) const;
    // Files the key under the cells of `range` that `except` does not cover.
    void file(std::uint32_t key, const CellRange& range, const CellRange* except = nullptr);
    void link(std::int32_t entry);
    std::size_t bucketOf(std::uint64_t cell) const;
    void take(std::uint32_t key, std::vector<std::uint32_t>& keys);

    double m_cellSize = 32;
    std::vector<std::int32_t> m_heads = std::vector<std::int32_t>(2, -1);  // by bucket: the entry filed
                                                                          // last, -1 for none
    int m_bucketBits = 1;  // m_heads holds 2^m_bucketBits buckets
    std::vector<Entry> m_entries;
    std::vector<CellRange> m_ranges;  // by key
    std::vector<std::uint32_t> m_wide;
    std::vector<std::uint32_t> m_keys;  // every key inserted since the last reset
    std::vector<std::uint32_t> m_seenAt;  // by key: the query that last took it
    std::uint32_t m_query = 0;
};

}  // namespace talmire::game
