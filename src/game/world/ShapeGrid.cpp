#include "game/world/ShapeGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace talmire::game {
namespace {

constexpr double kMinCell = 8;
constexpr double kMaxCell = 512;
constexpr std::int64_t kMaxShapeCells = 4;   // per side; a larger shape is kept aside
constexpr std::int64_t kMaxQueryCells = 64;  // in all; a larger query takes every key
constexpr double kMaxCellIndex = 1e12;       // far beyond any zone, well inside int64

// A cell index, or false when the coordinate is no usable number.
bool cellIndex(double value, double cellSize, std::int64_t& index) {
    const double at = std::floor(value / cellSize);
    if (!std::isfinite(at) || std::abs(at) > kMaxCellIndex) return false;
    index = static_cast<std::int64_t>(at);
    return true;
}

std::uint64_t cellHash(std::int64_t x, std::int64_t y) {
    return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y);
}

}  // namespace

double ShapeGrid::cellSizeFor(double largestExtent) {
    if (!std::isfinite(largestExtent)) return kMaxCell;
    return std::clamp(largestExtent, kMinCell, kMaxCell);
}

void ShapeGrid::reset(double cellSize) {
    m_cellSize = std::isfinite(cellSize) ? std::clamp(cellSize, kMinCell, kMaxCell) : kMaxCell;
    // Room for about as many entries as the last filling took, two buckets an entry.
    const std::size_t expected = std::max<std::size_t>(m_entries.size(), 32);
    m_bucketBits = std::bit_width(2 * expected - 1);
    m_heads.assign(std::size_t{1} << m_bucketBits, -1);
    m_entries.clear();
    m_ranges.clear();
    m_wide.clear();
    m_keys.clear();
}

bool ShapeGrid::cellSpan(const Bounds& b, CellRange& range) const {
    const double left = std::min(b.x, b.x + b.w);
    const double right = std::max(b.x, b.x + b.w);
    const double top = std::min(b.y, b.y + b.h);
    const double bottom = std::max(b.y, b.y + b.h);
    return cellIndex(left, m_cellSize, range.x0) && cellIndex(right, m_cellSize, range.x1) &&
           cellIndex(top, m_cellSize, range.y0) && cellIndex(bottom, m_cellSize, range.y1);
}

ShapeGrid::CellRange ShapeGrid::rangeOf(const Bounds& bounds) const {
    CellRange range;
    range.filed = true;
    range.wide = !cellSpan(bounds, range) || range.x1 - range.x0 >= kMaxShapeCells ||
                 range.y1 - range.y0 >= kMaxShapeCells;
    return range;
}

std::size_t ShapeGrid::bucketOf(std::uint64_t cell) const {
    return static_cast<std::size_t>((cell * 0xD6E8FEB86659FD93ull) >> (64 - m_bucketBits));
}

void ShapeGrid::link(std::int32_t entry) {
    Entry& e = m_entries[static_cast<std::size_t>(entry)];
    std::int32_t& head = m_heads[bucketOf(e.cell)];
    e.next = head;
    head = entry;
}

void ShapeGrid::file(std::uint32_t key, const CellRange& range, const CellRange* except) {
    if (range.wide) {
        m_wide.push_back(key);
        return;
    }
    for (std::int64_t y = range.y0; y <= range.y1; ++y) {
        for (std::int64_t x = range.x0; x <= range.x1; ++x) {
            if (except != nullptr && x >= except->x0 && x <= except->x1 && y >= except->y0 && y <= except->y1) continue;
            if (m_entries.size() >= m_heads.size() / 2) {  // more than one entry in two buckets: twice the buckets
                ++m_bucketBits;
                m_heads.assign(std::size_t{1} << m_bucketBits, -1);
                for (std::size_t e = 0; e < m_entries.size(); ++e) link(static_cast<std::int32_t>(e));
            }
            m_entries.push_back({cellHash(x, y), key, -1});
            link(static_cast<std::int32_t>(m_entries.size() - 1));
        }
    }
}

void ShapeGrid::insert(std::uint32_t key, const Bounds& bounds) {
    if (key >= m_ranges.size()) m_ranges.resize(key + 1);
    if (m_ranges[key].filed) return;
    m_ranges[key] = rangeOf(bounds);
    m_keys.push_back(key);
    file(key, m_ranges[key]);
}

void ShapeGrid::move(std::uint32_t key, const Bounds& bounds) {
    if (key >= m_ranges.size() || !m_ranges[key].filed) return;
    const CellRange now = rangeOf(bounds);
    const CellRange was = m_ranges[key];
    if (now.wide == was.wide && now.x0 == was.x0 && now.y0 == was.y0 && now.x1 == was.x1 && now.y1 == was.y1) return;
    if (was.wide) {
        const auto it = std::find(m_wide.begin(), m_wide.end(), key);
        if (it != m_wide.end()) {
            *it = m_wide.back();
            m_wide.pop_back();
        }
    }
    m_ranges[key] = now;
    // Entries under cells both ranges cover still count.
    file(key, now, was.wide ? nullptr : &was);
}

void ShapeGrid::take(std::uint32_t key, std::vector<std::uint32_t>& keys) {
    if (key >= m_seenAt.size()) m_seenAt.resize(m_ranges.size(), 0);
    if (m_seenAt[key] == m_query) return;
    m_seenAt[key] = m_query;
    keys.push_back(key);
}

void ShapeGrid::query(const Bounds& area, std::vector<std::uint32_t>& keys) {
    if (++m_query == 0) {  // the stamps wrapped: start them afresh
        std::fill(m_seenAt.begin(), m_seenAt.end(), 0);
        m_query = 1;
    }
    CellRange range;
    const bool everything = !cellSpan(area, range) || range.x1 - range.x0 >= kMaxQueryCells ||
                            range.y1 - range.y0 >= kMaxQueryCells ||
                            (range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1) > kMaxQueryCells;
    if (everything) {
        for (std::uint32_t key : m_keys) take(key, keys);
        return;
    }
    for (std::uint32_t key : m_wide) take(key, keys);
    for (std::int64_t y = range.y0; y <= range.y1; ++y) {
        for (std::int64_t x = range.x0; x <= range.x1; ++x) {
            const std::uint64_t cell = cellHash(x, y);
            for (std::int32_t e = m_heads[bucketOf(cell)]; e >= 0;) {
                const Entry& entry = m_entries[static_cast<std::size_t>(e)];
                e = entry.next;
                if (entry.cell != cell) continue;
                // An entry left behind by a move, or another cell of the same hash, does not count.
                const CellRange& at = m_ranges[entry.key];
                if (!at.wide && x >= at.x0 && x <= at.x1 && y >= at.y0 && y <= at.y1) take(entry.key, keys);
            }
        }
    }
}

}  // namespace talmire::game
