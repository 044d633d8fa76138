#include "render/RectPacker.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace talmire::render {
namespace {

using Size = RectPacker::Size;
using Placement = RectPacker::Placement;

// Every placed image keeps `spacing` pixels from the top and left page edges and from every
// other image of its page, and ends inside the page.
void expectSpacedAndInside(const std::vector<Size>& sizes, const std::vector<Placement>& placed, int pageSize,
                           int spacing) {
    ASSERT_EQ(sizes.size(), placed.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto& a = placed[i];
        if (a.page < 0) continue;
        EXPECT_GE(a.x, spacing) << i;
        EXPECT_GE(a.y, spacing) << i;
        EXPECT_LE(a.x + sizes[i].w, pageSize) << i;
        EXPECT_LE(a.y + sizes[i].h, pageSize) << i;
        for (std::size_t j = i + 1; j < sizes.size(); ++j) {
            const auto& b = placed[j];
            if (b.page != a.page) continue;
            const bool apart = a.x + sizes[i].w + spacing <= b.x || b.x + sizes[j].w + spacing <= a.x ||
                               a.y + sizes[i].h + spacing <= b.y || b.y + sizes[j].h + spacing <= a.y;
            EXPECT_TRUE(apart) << "images " << i << " and " << j << " on page " << a.page;
        }
    }
}

TEST(RectPacker, ManySizesStaySpacedInsideTheirPages) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> side(1, 90);
    std::vector<Size> sizes;
    for (int i = 0; i < 400; ++i) sizes.push_back({side(rng), side(rng)});

    RectPacker asSpan(256, 2);
    const auto spanPlaced = asSpan.insert(sizes);
    expectSpacedAndInside(sizes, spanPlaced, 256, 2);

    RectPacker oneByOne(256, 2);
    std::vector<Placement> singlePlaced;
    for (const auto& size : sizes) singlePlaced.push_back(oneByOne.insertOne(size.w, size.h));
    expectSpacedAndInside(sizes, singlePlaced, 256, 2);

    for (const auto& p : spanPlaced) EXPECT_GE(p.page, 0);
    for (const auto& p : singlePlaced) EXPECT_GE(p.page, 0);
    EXPECT_GT(asSpan.pageCount(), 1);
}

TEST(RectPacker, LargestSizeThatFitsAPage) {
    RectPacker packer(4096, 2);
    struct Case {
        int w, h;
        Placement expect;
    } cases[] = {
        {4092, 4092, {0, 2, 2}},
        {4093, 10, {-1, 0, 0}},
        {10, 4093, {-1, 0, 0}},
        {-1, 10, {-1, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(packer.insertOne(c.w, c.h), c.expect) << c.w << "x" << c.h;
    EXPECT_EQ(packer.pageCount(), 1);
    EXPECT_TRUE(packer.insert({}).empty());
}

TEST(RectPacker, ASpanIsNeverSplitAcrossExistingPages) {
    RectPacker packer(64, 2);
    EXPECT_EQ(packer.insertOne(40, 40).page, 0);

    // The small one alone would fit beside the first image, but the span as a whole does not.
    const std::vector<Size> span = {{10, 10}, {40, 40}};
    const auto placed = packer.insert(span);
    EXPECT_EQ(placed[0].page, 1);
    EXPECT_EQ(placed[1].page, 1);

    // Neither does one more image that fits no existing page.
    EXPECT_EQ(packer.insertOne(50, 50).page, 2);

    // The failed tries left page 0 as it was: it packs exactly like a packer that never saw them.
    RectPacker untouched(64, 2);
    untouched.insertOne(40, 40);
    EXPECT_EQ(packer.insertOne(16, 16), untouched.insertOne(16, 16));
}

TEST(RectPacker, ASpanLargerThanAPageFillsSeveralNewPages) {
    RectPacker packer(64, 2);
    const std::vector<Size> sizes(10, Size{28, 28});  // 30 x 30 with spacing: four to a page
    const auto placed = packer.insert(sizes);
    expectSpacedAndInside(sizes, placed, 64, 2);
    EXPECT_EQ(packer.pageCount(), 3);
    int perPage[3] = {};
    for (const auto& p : placed) {
        ASSERT_GE(p.page, 0);
        ASSERT_LT(p.page, 3);
        ++perPage[p.page];
    }
    EXPECT_EQ(perPage[0], 4);
    EXPECT_EQ(perPage[1], 4);
    EXPECT_EQ(perPage[2], 2);
}

}  // namespace
}  // namespace talmire::render
