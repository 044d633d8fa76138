#include "render/RectPacker.h"

#include <stb_rect_pack.h>

#include <algorithm>

namespace talmire::render {

// One page's skyline. The context points into its own node array, so a page never moves once
// made (pages are held by pointer) and its state can be saved and put back by plain copies.
struct RectPacker::Page {
    stbrp_context context{};
    std::vector<stbrp_node> nodes;

    explicit Page(int usable) : nodes(static_cast<std::size_t>(usable)) {
        stbrp_init_target(&context, usable, usable, nodes.data(), usable);
    }
};

RectPacker::RectPacker(int pageSize, int spacing) : side(pageSize), gap(std::max(0, spacing)) {}
RectPacker::~RectPacker() = default;
RectPacker::RectPacker(RectPacker&&) noexcept = default;
RectPacker& RectPacker::operator=(RectPacker&&) noexcept = default;

namespace {

std::vector<stbrp_rect> padded(std::span<const RectPacker::Size> sizes, std::span<const int> ids, int gap) {
    std::vector<stbrp_rect> rects(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto& size = sizes[static_cast<std::size_t>(ids[i])];
        rects[i].id = ids[i];
        rects[i].w = size.w + gap;
        rects[i].h = size.h + gap;
    }
    return rects;
}

}  // namespace

bool RectPacker::tryPage(int index, std::span<const Size> sizes, std::vector<Placement>& out) {
    Page& page = *pages[static_cast<std::size_t>(index)];
    // stb leaves the skyline untouched when a rectangle does not fit, so only a span of several
    // sizes, whose first ones may have been packed, needs its page state saved.
    const bool save = sizes.size() > 1;
    const stbrp_context savedContext = page.context;
    std::vector<stbrp_node> savedNodes;
    if (save) savedNodes = page.nodes;

    std::vector<int> ids(sizes.size());
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int>(i);
    std::vector<stbrp_rect> rects = padded(sizes, ids, gap);
    if (stbrp_pack_rects(&page.context, rects.data(), static_cast<int>(rects.size())) == 1) {
        for (const auto& rect : rects) out[static_cast<std::size_t>(rect.id)] = {index, rect.x + gap, rect.y + gap};
        return true;
    }
    if (save) {
        page.context = savedContext;
        std::copy(savedNodes.begin(), savedNodes.end(), page.nodes.begin());
    }
    return false;
}

std::vector<RectPacker::Placement> RectPacker::insert(std::span<const Size> sizes) {
    std::vector<Placement> out(sizes.size());
    if (sizes.empty()) return out;
    const int usable = side - gap;
    if (usable < 1) return out;

    bool allFit = true;
    for (const auto& size : sizes) {
        if (size.w < 0 || size.h < 0 || size.w > usable - gap || size.h > usable - gap) allFit = false;
    }
    if (allFit) {
        for (int index = 0; index < pageCount(); ++index) {
            if (tryPage(index, sizes, out)) return out;
        }
    }

    std::vector<int> remaining;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto& size = sizes[i];
        if (size.w >= 0 && size.h >= 0 && size.w <= usable - gap && size.h <= usable - gap)
            remaining.push_back(static_cast<int>(i));
    }
    while (!remaining.empty()) {
        pages.push_back(std::make_unique<Page>(usable));
        const int index = pageCount() - 1;
        std::vector<stbrp_rect> rects = padded(sizes, remaining, gap);
        stbrp_pack_rects(&pages.back()->context, rects.data(), static_cast<int>(rects.size()));
        std::vector<int> left;
        for (const auto& rect : rects) {
            if (rect.was_packed)
                out[static_cast<std::size_t>(rect.id)] = {index, rect.x + gap, rect.y + gap};
            else
                left.push_back(rect.id);
        }
        // An empty page always takes at least one size that fits it; stop rather than loop if not.
        if (left.size() == remaining.size()) break;
        remaining = std::move(left);
    }
    return out;
}

RectPacker::Placement RectPacker::insertOne(int w, int h) {
    const Size size{w, h};
    return insert(std::span<const Size>(&size, 1))[0];
}

}  // namespace talmire::render
