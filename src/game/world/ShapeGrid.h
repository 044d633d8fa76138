#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "game/world/ColliderShape.h"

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

    // The cells the bounds cover; false when a coordinate is no usable number.
    bool cellSpan(const Bounds& bounds, CellRange& range) const;
    CellRange rangeOf(const Bounds& bounds) const;
    void file(std::uint32_t key, const CellRange& range);
    void unfile(std::uint32_t key, const CellRange& range);
    std::vector<std::uint32_t>& cell(std::int64_t x, std::int64_t y);
    void take(std::uint32_t key, std::vector<std::uint32_t>& keys);

    double m_cellSize = 32;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_cells;
    std::vector<CellRange> m_ranges;  // by key
    std::vector<std::uint32_t> m_wide;
    std::vector<std::uint32_t> m_keys;  // every key inserted since the last reset
    std::vector<std::uint32_t> m_seenAt;  // by key: the query that last took it
    std::uint32_t m_query = 0;
};

}  // namespace talmire::game
