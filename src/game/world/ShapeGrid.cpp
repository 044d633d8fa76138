#include "game/world/ShapeGrid.h"

#include <algorithm>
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
    // Cells seen by shapes that have walked away would pile up; past a bound they are let go.
    if (m_cells.size() > 4 * m_keys.size() + 256) {
        m_cells.clear();
    } else {
        for (auto& [at, keys] : m_cells) keys.clear();
    }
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

std::vector<std::uint32_t>& ShapeGrid::cell(std::int64_t x, std::int64_t y) {
    // Two cells that share a hash share a list: a query then sees a few keys more, never fewer.
    return m_cells[cellHash(x, y)];
}

void ShapeGrid::file(std::uint32_t key, const CellRange& range) {
    if (range.wide) {
        m_wide.push_back(key);
        return;
    }
    for (std::int64_t y = range.y0; y <= range.y1; ++y)
        for (std::int64_t x = range.x0; x <= range.x1; ++x) cell(x, y).push_back(key);
}

void ShapeGrid::unfile(std::uint32_t key, const CellRange& range) {
    auto drop = [key](std::vector<std::uint32_t>& keys) {
        const auto it = std::find(keys.begin(), keys.end(), key);
        if (it == keys.end()) return;
        *it = keys.back();
        keys.pop_back();
    };
    if (range.wide) {
        drop(m_wide);
        return;
    }
    for (std::int64_t y = range.y0; y <= range.y1; ++y)
        for (std::int64_t x = range.x0; x <= range.x1; ++x) drop(cell(x, y));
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
    const CellRange& was = m_ranges[key];
    if (now.wide == was.wide && now.x0 == was.x0 && now.y0 == was.y0 && now.x1 == was.x1 && now.y1 == was.y1) return;
    unfile(key, was);
    m_ranges[key] = now;
    file(key, now);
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
            const auto it = m_cells.find(cellHash(x, y));
            if (it == m_cells.end()) continue;
            for (std::uint32_t key : it->second) take(key, keys);
        }
    }
}

}  // namespace talmire::game
