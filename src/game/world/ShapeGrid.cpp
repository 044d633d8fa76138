#include "game/world/ShapeGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace talmire::game {
namespace {

constexpr double kMinCell = 8;
constexpr double kMaxCell = 512;
// In all: a larger shape is kept aside, a larger query takes every key. A walker is filed over
// its step's reach, as large as its query, so both stay in cells up to the same size.
constexpr std::int64_t kMaxCells = 64;
constexpr double kMaxCellIndex = 1e12;  // far beyond any zone, well inside int64
constexpr std::size_t kMinSlots = 16;

// A cell index, or false when the coordinate is no usable number. The index only has to grow
// with the coordinate for a shape and a query that meet to share a cell, so a product by the
// cell size's inverse serves as well as the quotient; the floor is taken by hand, as without
// SSE4.1 std::floor is a call.
bool cellIndex(double value, double perCell, std::int64_t& index) {
    const double at = value * perCell;
    if (!(std::abs(at) <= kMaxCellIndex)) return false;  // not a number, infinite or too far
    index = static_cast<std::int64_t>(at);
    if (static_cast<double>(index) > at) --index;
    return true;
}

}  // namespace

bool ShapeGrid::fewCells(const CellRange& range) {
    const std::int64_t wide = range.x1 - range.x0 + 1;
    const std::int64_t high = range.y1 - range.y0 + 1;
    return wide <= kMaxCells && high <= kMaxCells && wide * high <= kMaxCells;
}

double ShapeGrid::cellSizeFor(double largestExtent) {
    if (!std::isfinite(largestExtent)) return kMaxCell;
    return std::clamp(largestExtent, kMinCell, kMaxCell);
}

void ShapeGrid::reset(double cellSize) {
    m_cellSize = std::isfinite(cellSize) ? std::clamp(cellSize, kMinCell, kMaxCell) : kMaxCell;
    m_perCell = 1.0 / m_cellSize;
    for (std::uint32_t key : m_keys) m_inserted[key] = false;
    m_filed.clear();
    m_wide.clear();
    m_keys.clear();
    m_built = false;
}

bool ShapeGrid::cellSpan(const Bounds& b, CellRange& range) const {
    const double left = std::min(b.x, b.x + b.w);
    const double right = std::max(b.x, b.x + b.w);
    const double top = std::min(b.y, b.y + b.h);
    const double bottom = std::max(b.y, b.y + b.h);
    return cellIndex(left, m_perCell, range.x0) && cellIndex(right, m_perCell, range.x1) &&
           cellIndex(top, m_perCell, range.y0) && cellIndex(bottom, m_perCell, range.y1);
}

std::size_t ShapeGrid::slotOf(std::int64_t x, std::int64_t y) const {
    const auto column = static_cast<std::uint64_t>(x - m_originX) & static_cast<std::uint64_t>(m_slotsWide - 1);
    const auto row = static_cast<std::uint64_t>(y - m_originY) & static_cast<std::uint64_t>(m_slotsHigh - 1);
    return static_cast<std::size_t>(row * static_cast<std::uint64_t>(m_slotsWide) + column);
}

std::uint32_t ShapeGrid::tagOf(std::int64_t x, std::int64_t y) const {
    // Which repetition of the window the cell lies in: the same for the cells of one window.
    const auto across = static_cast<std::uint64_t>(x - m_originX) >> m_wideBits;
    const auto down = static_cast<std::uint64_t>(y - m_originY) >> m_highBits;
    std::uint64_t h = across * 0x9E3779B97F4A7C15ull + down;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(h >> 32);
}

void ShapeGrid::insert(std::uint32_t key, const Bounds& bounds) {
    if (key >= m_inserted.size()) {
        m_inserted.resize(key + 1, false);
        m_seenAt.resize(key + 1, 0);
    }
    if (m_inserted[key]) return;
    m_inserted[key] = true;
    m_keys.push_back(key);
    m_built = false;
    Filed filed{key, {}};
    const bool wide = !cellSpan(bounds, filed.range) || !fewCells(filed.range);
    if (wide) {
        m_wide.push_back(key);
    } else {
        m_filed.push_back(filed);
    }
}

// The table covers a window about as wide as the filed cells (so that a row's cells do not share
// slots) with about one slot an entry; cells beyond the window share slots with cells inside it.
void ShapeGrid::build() {
    m_built = true;
    std::size_t total = 0;
    std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (std::size_t i = 0; i < m_filed.size(); ++i) {
        const CellRange& r = m_filed[i].range;
        total += static_cast<std::size_t>((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1));
        minX = i == 0 ? r.x0 : std::min(minX, r.x0);
        minY = i == 0 ? r.y0 : std::min(minY, r.y0);
        maxX = i == 0 ? r.x1 : std::max(maxX, r.x1);
        maxY = i == 0 ? r.y1 : std::max(maxY, r.y1);
    }
    // The filed cells' extent, folded evenly in both directions until it fits the slots, so that
    // a crowd spread far along one direction does not pile many of its rows into one.
    const std::size_t slots = std::bit_ceil(std::max(total, kMinSlots));
    std::uint64_t wide = std::bit_ceil(static_cast<std::uint64_t>(maxX - minX) + 1);
    std::uint64_t high = std::bit_ceil(static_cast<std::uint64_t>(maxY - minY) + 1);
    while (wide > slots / high) {
        if (wide >= high) {
            wide /= 2;
        } else {
            high /= 2;
        }
    }
    m_slotsWide = static_cast<std::int64_t>(wide);
    m_slotsHigh = static_cast<std::int64_t>(slots / wide);
    m_wideBits = std::countr_zero(static_cast<std::uint64_t>(m_slotsWide));
    m_highBits = std::countr_zero(static_cast<std::uint64_t>(m_slotsHigh));
    m_originX = minX;
    m_originY = minY;

    // Counted by slot, the counts turned into each slot's start, then the entries placed: each
    // slot's offset ends as its end, which is where the next slot starts.
    m_offsets.assign(slots, 0);
    for (const Filed& f : m_filed) {
        for (std::int64_t y = f.range.y0; y <= f.range.y1; ++y)
            for (std::int64_t x = f.range.x0; x <= f.range.x1; ++x) ++m_offsets[slotOf(x, y)];
    }
    std::uint32_t start = 0;
    for (std::uint32_t& offset : m_offsets) {
        const std::uint32_t count = offset;
        offset = start;
        start += count;
    }
    m_entries.resize(total);
    for (const Filed& f : m_filed) {
        for (std::int64_t y = f.range.y0; y <= f.range.y1; ++y)
            for (std::int64_t x = f.range.x0; x <= f.range.x1; ++x)
                m_entries[m_offsets[slotOf(x, y)]++] = Entry{f.key, tagOf(x, y)};
    }
}

void ShapeGrid::take(std::uint32_t key, std::vector<std::uint32_t>& keys) {
    if (m_seenAt[key] == m_query) return;
    m_seenAt[key] = m_query;
    keys.push_back(key);
}

void ShapeGrid::query(const Bounds& area, std::vector<std::uint32_t>& keys) {
    if (!m_built) build();
    if (++m_query == 0) {  // the stamps wrapped: start them afresh
        std::fill(m_seenAt.begin(), m_seenAt.end(), 0);
        m_query = 1;
    }
    CellRange range;
    const bool everything = !cellSpan(area, range) || !fewCells(range);
    if (everything) {
        for (std::uint32_t key : m_keys) take(key, keys);
        return;
    }
    for (std::uint32_t key : m_wide) take(key, keys);
    // A row's cells lie in neighbouring slots, and their entries one after another, up to where
    // the row crosses into the window's next repetition.
    const auto lastColumn = static_cast<std::uint64_t>(m_slotsWide - 1);
    for (std::int64_t y = range.y0; y <= range.y1; ++y) {
        for (std::int64_t x = range.x0; x <= range.x1;) {
            const auto column = static_cast<std::uint64_t>(x - m_originX) & lastColumn;
            const std::int64_t last = std::min(range.x1, x + static_cast<std::int64_t>(lastColumn - column));
            const std::size_t first = slotOf(x, y);
            const std::uint32_t tag = tagOf(x, y);
            const std::uint32_t end = m_offsets[first + static_cast<std::size_t>(last - x)];
            for (std::uint32_t e = first == 0 ? 0 : m_offsets[first - 1]; e < end; ++e) {
                if (m_entries[e].tag == tag) take(m_entries[e].key, keys);
            }
            x = last + 1;
        }
    }
}

}  // namespace talmire::game
