#include "render/DrawList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace talmire::render {
namespace {

Quad quadAt(float x, float y, float w = 10, float h = 10, int texture = 0, int blend = 0) {
    Quad q;
    q.texture = texture;
    q.x = x;
    q.y = y;
    q.w = w;
    q.h = h;
    q.blend = blend;
    return q;
}

// `count` layer names for the random sorting tests: short ones, or names of 12 bytes and more
// that share their first 9.
std::vector<std::string> layerNames(int count, bool longNames) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(longNames ? "character-" + std::to_string(i * 7919 % 100003) : "n" + std::to_string(i));
    return names;
}

// The x of every drawn quad's first vertex, in drawing order.
std::vector<float> drawnXs(const DrawList& list) {
    std::vector<float> xs;
    for (std::size_t v = 0; v < list.vertices().size(); v += 4) xs.push_back(list.vertices()[v].position.x);
    return xs;
}

TEST(DrawList, LayersDrawByDepthThenNameThenOrderBegun) {
    DrawList list;
    list.addInLayer(1.0, "overlay", quadAt(1, 0));
    list.addInLayer(1.0, "entities", quadAt(2, 0));
    list.addInLayer(-5.0, "ground", quadAt(3, 0));
    list.addInLayer(1.0, "entities", quadAt(4, 0));  // same depth and name: keeps its place after 2
    list.beginLayer(0.5, "Zeta");                        // byte order: 'Z' before 'a'
    list.add(quadAt(5, 0));
    list.add(quadAt(6, 0));
    list.addInLayer(0.5, "alpha", quadAt(7, 0));
    list.build(100, 100);

    EXPECT_EQ(drawnXs(list), (std::vector<float>{3, 5, 6, 7, 2, 4, 1}));
    EXPECT_EQ(list.order(), (std::vector<int>{2, 4, 5, 1, 3, 0}));
    // Building again gives the same result; layers and quads are untouched.
    list.build(100, 100);
    EXPECT_EQ(drawnXs(list), (std::vector<float>{3, 5, 6, 7, 2, 4, 1}));
    EXPECT_EQ(list.layers().size(), 6u);
}

TEST(DrawList, AddWithoutLayerBeginsAnUnnamedOne) {
    DrawList list;
    list.add(quadAt(1, 1));
    ASSERT_EQ(list.layers().size(), 1u);
    EXPECT_EQ(list.layers()[0].depth, 0.0);
    EXPECT_EQ(list.layers()[0].name, "");
    EXPECT_EQ(list.layers()[0].count, 1);
}

// Names live in one buffer that grows as layers are begun: every layer still reads back its own
// depth, name and quads after the buffer has moved, and a cleared list starts it again.
TEST(DrawList, LayersReadBackTheirDepthNameAndQuadsAfterManyNames) {
    DrawList list;
    const double depths[] = {-0.0, 2.5, -7, std::numeric_limits<double>::infinity(), 1e300};
    const auto nameOf = [](int i) { return "layer-with-a-long-name-" + std::to_string(i) + std::string(i % 3, '\0'); };
    for (int round = 0; round < 2; ++round) {
        list.clear();
        for (int i = 0; i < 3000; ++i) {
            list.beginLayer(depths[i % 5], nameOf(i));
            for (int q = 0; q < i % 3; ++q) list.add(quadAt(static_cast<float>(q), 0));
        }
        list.addInLayer(std::numeric_limits<double>::quiet_NaN(), "", quadAt(1, 1));
        const auto layers = list.layers();
        ASSERT_EQ(layers.size(), 3001u);
        int first = 0, index = 0;
        for (const DrawList::Layer layer : layers) {
            if (index == 3000) break;
            EXPECT_EQ(layer.depth, depths[index % 5]) << index;
            EXPECT_EQ(layer.name, nameOf(index)) << index;
            EXPECT_EQ(layer.first, first) << index;
            EXPECT_EQ(layer.count, index % 3) << index;
            first += layer.count;
            ++index;
        }
        EXPECT_TRUE(std::isnan(layers.back().depth));
        EXPECT_EQ(layers.back().name, "");
        EXPECT_EQ(layers.back().count, 1);
    }
}

TEST(DrawList, CullsQuadsOutsideTheView) {
    struct Case {
        float x, y;
        bool drawn;
    } cases[] = {
        {-10, 0, false},  // right edge exactly at 0
        {-9.5f, 0, true}, {0, -10, false}, {0, -9.5f, true},
        {100, 0, false},  // left edge exactly at the view's width
        {99.5f, 0, true}, {0, 50, false}, {0, 49.9f, true},
    };
    for (const auto& c : cases) {
        DrawList list;
        list.add(quadAt(c.x, c.y));
        list.build(100, 50);
        EXPECT_EQ(list.stats().quadsDrawn, c.drawn ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(list.stats().quadsCulled, c.drawn ? 0 : 1) << c.x << "," << c.y;
        EXPECT_EQ(list.vertices().size(), c.drawn ? 4u : 0u);
    }
}

TEST(DrawList, RotationTurnsCornersAboutThePivotAndCullsOnThem) {
    DrawList list;
    Quad q = quadAt(10, 20, 40, 10);
    q.rotation = 90;
    q.pivotX = 30;
    q.pivotY = 25;
    list.add(q);
    list.build(200, 200);
    ASSERT_EQ(list.vertices().size(), 4u);
    // Clockwise on screen: the top-left corner goes to the top-right.
    const auto& v = list.vertices();
    EXPECT_NEAR(v[0].position.x, 35, 1e-4);
    EXPECT_NEAR(v[0].position.y, 5, 1e-4);
    float minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto& vertex : v) {
        minX = std::min(minX, vertex.position.x);
        maxX = std::max(maxX, vertex.position.x);
        minY = std::min(minY, vertex.position.y);
        maxY = std::max(maxY, vertex.position.y);
    }
    EXPECT_NEAR((minX + maxX) / 2, 30, 1e-4);
    EXPECT_NEAR((minY + maxY) / 2, 25, 1e-4);
    EXPECT_NEAR(maxX - minX, 10, 1e-4);
    EXPECT_NEAR(maxY - minY, 40, 1e-4);

    // Culling uses the rotated corners: turned about (-25, 2) this quad lies left of the view,
    // turned about (9, 2) it reaches into it.
    DrawList turned;
    Quad wide = quadAt(-30, 0, 40, 4);
    wide.rotation = 90;
    wide.pivotX = -25;
    wide.pivotY = 2;
    turned.add(wide);
    turned.build(100, 100);
    EXPECT_EQ(turned.stats().quadsCulled, 1);
    wide.pivotX = 9;
    turned.clear();
    turned.add(wide);
    turned.build(100, 100);
    EXPECT_EQ(turned.stats().quadsDrawn, 1);
}

TEST(DrawList, VerticesCarryColourBytesAndTextureCornersWithTheIndexPattern) {
    DrawList list;
    Quad q = quadAt(1, 2, 3, 4, 7);
    q.u0 = 0.25f;
    q.v0 = 0.5f;
    q.u1 = 0.75f;
    q.v1 = 1.0f;
    q.colour = 0x80402010;  // r 0x10, g 0x20, b 0x40, a 0x80
    list.add(q);
    list.add(quadAt(10, 10, 1, 1, 7));
    list.build(100, 100);

    const auto& v = list.vertices();
    ASSERT_EQ(v.size(), 8u);
    const float expected[4][4] = {{1, 2, 0.25f, 0.5f}, {4, 2, 0.75f, 0.5f}, {1, 6, 0.25f, 1}, {4, 6, 0.75f, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k].position.x, expected[k][0]);
        EXPECT_EQ(v[k].position.y, expected[k][1]);
        EXPECT_EQ(v[k].tex_coord.x, expected[k][2]);
        EXPECT_EQ(v[k].tex_coord.y, expected[k][3]);
        EXPECT_EQ(v[k].color.r, 0x10);
        EXPECT_EQ(v[k].color.g, 0x20);
        EXPECT_EQ(v[k].color.b, 0x40);
        EXPECT_EQ(v[k].color.a, 0x80);
    }
    EXPECT_EQ(std::vector<int>(list.indices().begin(), list.indices().end()),
              (std::vector<int>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].vertexCount, 8);
    EXPECT_EQ(list.batches()[0].indexCount, 12);
}

TEST(DrawList, BatchesBreakOnTextureOrBlendAndCountTextureSwitches) {
    DrawList list;
    list.add(quadAt(0, 0, 1, 1, 3, 0));
    list.add(quadAt(0, 0, 1, 1, 3, 0));
    list.add(quadAt(0, 0, 1, 1, 3, 1));  // blend alone: new batch, no switch
    list.add(quadAt(0, 0, 1, 1, 4, 1));  // switch
    list.add(quadAt(0, 0, 1, 1, 3, 1));  // switch
    list.add(quadAt(0, 0, 1, 1, 4, 1));  // switch
    list.add(quadAt(-50, 0, 1, 1, 9, 0));  // culled: starts nothing
    list.add(quadAt(0, 0, 1, 1, 4, 1));  // joins the last batch
    list.build(100, 100);

    const DrawStats expected{7, 1, 5, 3};
    EXPECT_EQ(list.stats(), expected);
    const auto& b = list.batches();
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0].vertexCount, 8);
    EXPECT_EQ(b[1].firstVertex, 8);
    EXPECT_EQ(b[1].indexCount, 6);
    EXPECT_EQ(b[4].texture, 4);
    EXPECT_EQ(b[4].firstVertex, 20);
    EXPECT_EQ(b[4].vertexCount, 8);
    EXPECT_EQ(b[4].indexCount, 12);
    // Every batch numbers its vertices from 0 with the one index pattern.
    ASSERT_EQ(list.indices().size(), 42u);
    EXPECT_EQ(list.indices()[6], 4);
    EXPECT_EQ(list.indices()[11], 7);
}

TEST(DrawList, LastLayerOperations) {
    DrawList list;
    list.addInLayer(0, "a", quadAt(1, 1));
    list.beginLayer(1, "b");
    Quad q = quadAt(5, 5);
    q.pivotX = 7;
    list.add(q);
    q.colour = 0x01ffffff;
    list.add(q);

    const Quad under[] = {quadAt(20, 20), quadAt(21, 21)};
    list.prependToLastLayer(under);
    ASSERT_EQ(list.quads().size(), 5u);
    EXPECT_EQ(list.layers()[1].count, 4);
    EXPECT_EQ(list.quads()[0].x, 1);
    EXPECT_EQ(list.quads()[1].x, 20);
    EXPECT_EQ(list.quads()[2].x, 21);
    EXPECT_EQ(list.quads()[3].x, 5);

    list.translateLastLayer(2, -1);
    EXPECT_EQ(list.quads()[0].x, 1);  // the first layer stays
    EXPECT_EQ(list.quads()[3].x, 7);
    EXPECT_EQ(list.quads()[3].y, 4);
    EXPECT_EQ(list.quads()[3].pivotX, 9);

    list.scaleLastLayerAlpha(0.5);
    EXPECT_EQ(list.quads()[0].colour, 0xffffffffu);
    EXPECT_EQ(list.quads()[3].colour, 0x80ffffffu);  // 255 -> 128
    EXPECT_EQ(list.quads()[4].colour, 0x01ffffffu);  // 1 -> 1

    struct Case {
        double factor;
        std::uint32_t alpha;
    } cases[] = {{1.0, 255}, {2.5, 255}, {-1.0, 0}, {0.0, 0}, {0.25, 64}};
    for (const auto& c : cases) {
        DrawList one;
        one.add(quadAt(0, 0));
        one.scaleLastLayerAlpha(c.factor);
        EXPECT_EQ(one.quads()[0].colour >> 24, c.alpha) << c.factor;
    }

    DrawList empty;  // no layer: nothing happens
    empty.prependToLastLayer(under);
    empty.scaleLastLayerAlpha(0.5);
    empty.translateLastLayer(1, 1);
    EXPECT_TRUE(empty.quads().empty());
}

TEST(DrawList, ClearEmptiesEverythingButKeepsStorage) {
    DrawList list;
    for (int i = 0; i < 100; ++i) list.addInLayer(i, "layer", quadAt(1, 1));
    list.build(10, 10);
    const auto capacity = list.vertices().capacity();
    list.clear();
    EXPECT_TRUE(list.layers().empty());
    EXPECT_TRUE(list.quads().empty());
    EXPECT_TRUE(list.vertices().empty());
    EXPECT_TRUE(list.indices().empty());
    EXPECT_TRUE(list.batches().empty());
    EXPECT_EQ(list.stats(), DrawStats{});
    EXPECT_EQ(list.vertices().capacity(), capacity);
}

TEST(DrawList, NanDepthsAndRotationsNeitherCrashNorLoseQuads) {
    DrawList list;
    for (int i = 0; i < 50; ++i) {
        Quad q = quadAt(1, 1);
        if (i % 3 == 0) q.rotation = NAN;
        list.addInLayer(i % 4 == 0 ? NAN : static_cast<double>(i % 7), "n", q);
    }
    list.build(100, 100);
    EXPECT_EQ(list.stats().quadsDrawn + list.stats().quadsCulled, 50);
    std::vector<int> order = list.order();
    std::sort(order.begin(), order.end());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

// The drawing order against a plain stable sort on (depth, name), over many layers: shared
// and long name prefixes, names with a zero byte, negative zero, infinities, NaN last.
TEST(DrawList, ManyLayersSortLikeAStableSortOnDepthThenName) {
    const double depths[] = {3, -1.5, 0.0, -0.0, 1e300, -INFINITY, INFINITY, NAN, 2.25, 3};
    const std::string names[] = {"entities", "entities-long-name-b", "entities-long-name-a", "",
                                 std::string("ab\0", 3), "ab", "overlay", "Zeta", "entities"};
    DrawList list;
    for (int i = 0; i < 400; ++i)
        list.addInLayer(depths[(i * 7) % 10], names[(i * 5) % 9], quadAt(static_cast<float>(i % 90), 0));

    const auto key = [](double depth) { return std::isnan(depth) ? INFINITY : depth; };
    std::vector<int> expected(400);
    for (int i = 0; i < 400; ++i) expected[i] = i;
    const auto& layers = list.layers();
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const double da = key(layers[a].depth), db = key(layers[b].depth);
        const bool nanA = std::isnan(layers[a].depth), nanB = std::isnan(layers[b].depth);
        if (da != db) return da < db;
        if (nanA != nanB) return nanB;  // NaN after infinity
        return layers[a].name < layers[b].name;
    });
    list.build(100, 100);
    EXPECT_EQ(list.order(), expected);
    EXPECT_EQ(list.stats().quadsDrawn, 400);

    // Layers of equal depth and name keep the order they were begun in.
    DrawList ordered;
    for (int i = 0; i < 20; ++i) ordered.addInLayer(i / 4, i % 2 ? "b" : "a", quadAt(1, 1));
    ordered.build(10, 10);
    std::vector<int> byDepth;
    for (int d = 0; d < 5; ++d)
        for (int k : {0, 2, 1, 3}) byDepth.push_back(d * 4 + k);
    EXPECT_EQ(ordered.order(), byDepth);
}

// The depth of an entity standing on line y, as the world renderer gives it (band 1): positive,
// close together, often equal.
double standingDepth(std::uint32_t line) { return 100000.0 + static_cast<double>(line) / 8; }

// Random layers against a plain stable sort on (depth, name): few depths and names (many ties),
// whole-number and arbitrary depths, names that share long prefixes, at sizes that take both
// key widths and cut the names' lowest bits; and the world's many entities, each named on its
// own and standing on lines in eighths, whose keys keep the names' leading bits alone.
TEST(DrawList, RandomLayersSortLikeAStableSortOnDepthThenName) {
    struct Case {
        int layers;
        int depths;       // distinct depths; 0: arbitrary doubles
        int names;        // distinct names
        bool longNames;   // names of 12 bytes and more, sharing their first 9
        bool standing = false;  // depths of the world's entities (standingDepth)
    } cases[] = {
        {2, 2, 2, false},    {50, 3, 5, false},        {1000, 211, 37, false},       {20000, 211, 37, false},
        {3000, 0, 3, false}, {3000, 0, 3000, true},    {5000, 7, 40, true},          {4096, 0, 500, false},
        {20000, 6000, 20000, false, true},             {5000, 1500, 40, false, true},
        {4000, 800, 4000, true, true},                 {300, 40, 300, true, true},
        {20000, 1000000, 1, false, true},              {6000, 1000000, 3, false, true},
    };
    std::mt19937 random(49);
    for (const Case& c : cases) {
        const std::vector<std::string> names = layerNames(c.names, c.longNames);
        DrawList list;
        for (int i = 0; i < c.layers; ++i) {
            const double depth = c.standing      ? standingDepth(random() % c.depths)
                                 : c.depths == 0 ? std::uniform_real_distribution<double>(-1e5, 1e5)(random)
                                                 : static_cast<double>(random() % c.depths) - 3;
            list.addInLayer(depth, names[random() % names.size()], quadAt(1, 1));
        }
        std::vector<int> expected(c.layers);
        for (int i = 0; i < c.layers; ++i) expected[i] = i;
        const auto& layers = list.layers();
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            if (layers[a].depth != layers[b].depth) return layers[a].depth < layers[b].depth;
            return layers[a].name < layers[b].name;
        });
        list.build(10, 10);
        EXPECT_EQ(list.order(), expected) << c.layers << " layers, " << c.depths << " depths, " << c.names
                                          << " names" << (c.standing ? ", standing" : "");
    }
}

// A list filled and built frame after frame, as the world's is, where the next build starts from
// the last one's order: each frame's order and drawing against a plain stable sort on (depth,
// name), whether layers stay put, a few step past their neighbours (a little or far), many move,
// names of eight bytes and more tie on their keys, a layer's depth becomes NaN, the count of
// layers changes, or layers hold several quads.
TEST(DrawList, FramesAfterFramesDrawInOrderAsLayersMove) {
    struct Frame {
        int layers;
        int moved;      // layers given a new depth this frame
        double step;    // how far a moved layer steps; 0: anywhere
        int perLayer;   // quads a layer holds
        bool nan = false;  // one moved layer stands at NaN
    } frames[] = {
        {3000, 0, 0, 1},     {3000, 0, 0, 1},       {3000, 60, 1.5, 1},  {3000, 60, -1.5, 1}, {3000, 3, 0, 1},
        {3000, 1500, 0, 1},  {3000, 0, 0, 1},       {2999, 5, 1, 1},     {2999, 0, 0, 2},     {2999, 40, 3, 2},
        {2999, 10, 0.125, 2, true},                 {2999, 0, 0, 1},     {40, 4, 2, 1},       {40, 0, 0, 3},
    };
    std::mt19937 random(77);
    std::vector<double> depths(3000);
    for (double& depth : depths) depth = standingDepth(random() % 800);
    // Eight-byte names share their first seven bytes in fours: their keys tie and their bytes decide.
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) names.push_back(i % 3 == 0 ? "entity-" + std::string(1, static_cast<char>('a' + i % 4)) : "c-" + std::to_string(i % 700));
    DrawList list;
    int number = 0;
    for (const Frame& f : frames) {
        for (int m = 0; m < f.moved; ++m) {
            double& depth = depths[random() % static_cast<unsigned>(f.layers)];
            depth = f.step == 0 ? standingDepth(random() % 800) : depth + f.step;
        }
        if (f.nan) depths[random() % static_cast<unsigned>(f.layers)] = NAN;
        list.clear();
        for (int i = 0; i < f.layers; ++i) {
            list.beginLayer(depths[static_cast<std::size_t>(i)], names[static_cast<std::size_t>(i)]);
            for (int q = 0; q < f.perLayer; ++q) list.add(quadAt(static_cast<float>(i), static_cast<float>(q)));
        }
        std::vector<int> expected(static_cast<std::size_t>(f.layers));
        for (int i = 0; i < f.layers; ++i) expected[static_cast<std::size_t>(i)] = i;
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const double da = depths[static_cast<std::size_t>(a)], db = depths[static_cast<std::size_t>(b)];
            if (std::isnan(da) || std::isnan(db)) {
                if (std::isnan(da) != std::isnan(db)) return std::isnan(db);
            } else if (da != db) {
                return da < db;
            }
            return names[static_cast<std::size_t>(a)] < names[static_cast<std::size_t>(b)];
        });
        std::vector<float> xs;
        for (const int layer : expected)
            for (int q = 0; q < f.perLayer; ++q) xs.push_back(static_cast<float>(layer));
        for (int round = 0; round < 2; ++round) {  // built again without a clear: the same
            list.build(4000, 100);
            ASSERT_EQ(list.order(), expected) << "frame " << number << ", round " << round;
            ASSERT_EQ(drawnXs(list), xs) << "frame " << number << ", round " << round;
        }
        ++number;
    }
}

// The whole build (vertices, batches, statistics, order) against a reference: the same layers
// put in the order of a plain stable sort on (depth, name) and begun under one depth and name,
// which the list draws as begun. Random layer sets at sizes and spreads that take every way of
// sorting: few depths and names (ranked), more distinct depths than are ranked, arbitrary
// depths, long names that tie on their first bytes, NaN and signed zeros, the world's entities
// standing on lines in eighths; with empty layers, many textures and blends, culled and turned
// quads, batches plain and merged.
TEST(DrawList, BuildMatchesAStableSortOfTheLayers) {
    struct Case {
        int layers;
        int depths;       // distinct depths; 0: arbitrary doubles
        int names;        // distinct names
        bool longNames;   // names of 12 bytes and more, sharing their first 9
        int maxQuads;     // quads per layer, 0 to this; -1: one each; -2: one each but the first
                          // layer's quad moved to the second, so that as many quads as layers
                          // do not make one a layer
        int textures;
        bool oddDepths;   // NaN, -0, infinities among the depths
        bool standing = false;  // depths of the world's entities (standingDepth)
    } cases[] = {
        {20000, 211, 37, false, 1, 4, false}, {20000, 5, 3, true, 1, 64, false},
        {6000, 300, 5, false, 2, 16, false},  {5000, 7, 300, false, 1, 8, false},
        {3000, 0, 3, false, 3, 4, false},     {4000, 7, 40, true, 2, 32, true},
        {600, 2, 2, false, 2, 2, true},       {40, 3, 3, false, 3, 3, false},
        {31, 0, 31, true, 2, 5, true},        {2, 2, 2, false, 1, 1, false},
        {20000, 211, 37, false, -1, 4, false}, {3000, 0, 3, false, -1, 4, true},
        {600, 7, 40, true, -2, 8, false},      {1, 1, 1, false, -1, 1, false},
        {20000, 6000, 20000, false, -1, 4, false, true}, {3000, 500, 60, true, 2, 8, false, true},
    };
    const double odd[] = {NAN, -0.0, 0.0, INFINITY, -INFINITY};
    std::mt19937 random(2718);
    for (const Case& c : cases) {
        const std::vector<std::string> names = layerNames(c.names, c.longNames);
        std::vector<double> depths;
        for (int i = 0; i < c.depths; ++i)
            depths.push_back(c.standing ? standingDepth(random() % 8000) : static_cast<double>(random() % 1000) / 4 - 50);
        if (c.oddDepths) depths.insert(depths.end(), std::begin(odd), std::end(odd));

        struct Begun {
            double depth;
            std::string name;
            std::vector<Quad> quads;
        };
        std::vector<Begun> begun(static_cast<std::size_t>(c.layers));
        std::vector<Quad> all;
        for (Begun& layer : begun) {
            layer.depth = depths.empty() ? std::uniform_real_distribution<double>(-1e5, 1e5)(random)
                                         : depths[random() % depths.size()];
            layer.name = names[random() % names.size()];
            const int count =
                c.maxQuads < 0 ? 1 : static_cast<int>(random() % static_cast<unsigned>(c.maxQuads + 1));
            for (int q = 0; q < count; ++q) {
                Quad quad = quadAt(static_cast<float>(random() % 240) - 40, static_cast<float>(random() % 160) - 40,
                                   static_cast<float>(1 + random() % 30), static_cast<float>(1 + random() % 30),
                                   static_cast<int>(random() % static_cast<unsigned>(c.textures)),
                                   static_cast<int>(random() % 3));
                if (random() % 8 == 0) {
                    quad.rotation = static_cast<float>(random() % 360);
                    quad.pivotX = quad.x;
                    quad.pivotY = quad.y;
                }
                quad.colour = 0xff000000u | static_cast<std::uint32_t>(all.size());  // names the quad
                all.push_back(quad);
                layer.quads.push_back(quad);
            }
        }
        if (c.maxQuads == -2) {
            begun[1].quads.insert(begun[1].quads.begin(), begun[0].quads.front());
            begun[0].quads.clear();
        }

        std::vector<int> expected(begun.size());
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const double da = begun[a].depth, db = begun[b].depth;
            if (std::isnan(da) || std::isnan(db)) {
                if (std::isnan(da) != std::isnan(db)) return std::isnan(db);  // NaN after everything
            } else if (da != db) {
                return da < db;
            }
            return begun[a].name < begun[b].name;
        });

        const std::string label = std::to_string(c.layers) + " layers, " + std::to_string(c.depths) + " depths, " +
                                  std::to_string(c.names) + " names";
        for (const bool merge : {false, true}) {
            DrawList list, reference;
            list.setMergeBatches(merge);
            reference.setMergeBatches(merge);
            for (const Begun& layer : begun) {
                list.beginLayer(layer.depth, layer.name);
                // A run put under a layer's quads counts as they do: every other layer takes
                // its first quad that way.
                const bool under = !layer.quads.empty() && list.layers().size() % 2 == 0;
                if (under) list.prependToLastLayer({&layer.quads.front(), 1});
                for (std::size_t q = under ? 1 : 0; q < layer.quads.size(); ++q) list.add(layer.quads[q]);
            }
            for (const int i : expected) {
                reference.beginLayer(0, "");
                for (const Quad& q : begun[i].quads) reference.add(q);
            }
            for (int round = 0; round < 2; ++round) {  // a second build reuses every buffer
                list.build(160, 100);
                reference.build(160, 100);
                ASSERT_EQ(list.order(), expected) << label;
                EXPECT_EQ(list.stats(), reference.stats()) << label;
                ASSERT_EQ(list.vertices().size(), reference.vertices().size()) << label;
                EXPECT_EQ(std::memcmp(list.vertices().data(), reference.vertices().data(),
                                      list.vertices().size() * sizeof(SDL_Vertex)),
                          0)
                    << label;
                // Batches cover the vertices in turn, each quad in one of its texture and blend.
                int next = 0;
                for (const DrawList::Batch& batch : list.batches()) {
                    ASSERT_EQ(batch.firstVertex, next) << label;
                    next += batch.vertexCount;
                    for (int v = batch.firstVertex; v < next; v += 4) {
                        const SDL_Color id = list.vertices()[static_cast<std::size_t>(v)].color;
                        const Quad& q = all[static_cast<std::size_t>(id.r | id.g << 8 | id.b << 16)];
                        ASSERT_TRUE(batch.texture == q.texture && batch.blend == q.blend) << label;
                    }
                }
                EXPECT_EQ(next, static_cast<int>(list.vertices().size())) << label;
                ASSERT_EQ(list.batches().size(), reference.batches().size()) << label;
                for (std::size_t b = 0; b < list.batches().size(); ++b) {
                    const DrawList::Batch& x = list.batches()[b];
                    const DrawList::Batch& y = reference.batches()[b];
                    EXPECT_TRUE(x.texture == y.texture && x.blend == y.blend && x.firstVertex == y.firstVertex &&
                                x.vertexCount == y.vertexCount && x.indexCount == y.indexCount)
                        << label << ", batch " << b << (merge ? ", merged" : "");
                }
            }
        }
    }
}

// Merging batches keeps the order of every two quads that overlap, draws every quad in a batch
// of its texture and blend, and makes fewer batches where textures alternate.
TEST(DrawList, MergedBatchesKeepTheOrderOfOverlappingQuads) {
    std::mt19937 random(6);
    for (int round = 0; round < 20; ++round) {
        DrawList plain, merged;
        merged.setMergeBatches(true);
        const int count = 50 + round * 40;
        std::vector<Quad> quads;
        for (int i = 0; i < count; ++i) {
            Quad q = quadAt(static_cast<float>(random() % 260) - 30, static_cast<float>(random() % 180) - 30,
                            static_cast<float>(2 + random() % 40), static_cast<float>(2 + random() % 40),
                            static_cast<int>(random() % 4), static_cast<int>(random() % 2));
            if (i % 9 == 0) {
                q.rotation = static_cast<float>(random() % 360);
                q.pivotX = q.x;
                q.pivotY = q.y;
            }
            q.colour = 0xff000000u | static_cast<std::uint32_t>(i);  // names the quad in its vertices
            quads.push_back(q);
            const double depth = static_cast<double>(random() % 10);
            plain.addInLayer(depth, "l", q);
            merged.addInLayer(depth, "l", q);
        }
        plain.build(200, 150);
        merged.build(200, 150);
        ASSERT_EQ(merged.stats().quadsDrawn, plain.stats().quadsDrawn);
        EXPECT_LE(merged.stats().batches, plain.stats().batches);

        // Each drawn quad's place and box in both lists; its batch's texture and blend.
        struct Drawn {
            int place = -1;
            float minX, minY, maxX, maxY;
        };
        const auto drawnOf = [&](const DrawList& list) {
            std::vector<Drawn> drawn(quads.size());
            for (const auto& batch : list.batches()) {
                for (int v = batch.firstVertex; v < batch.firstVertex + batch.vertexCount; v += 4) {
                    const SDL_Vertex* corner = &list.vertices()[static_cast<std::size_t>(v)];
                    const int id = corner->color.r | corner->color.g << 8 | corner->color.b << 16;
                    EXPECT_EQ(batch.texture, quads[id].texture);
                    EXPECT_EQ(batch.blend, quads[id].blend);
                    Drawn& d = drawn[id];
                    d.place = v / 4;
                    d.minX = d.maxX = corner[0].position.x;
                    d.minY = d.maxY = corner[0].position.y;
                    for (int k = 1; k < 4; ++k) {
                        d.minX = std::min(d.minX, corner[k].position.x);
                        d.maxX = std::max(d.maxX, corner[k].position.x);
                        d.minY = std::min(d.minY, corner[k].position.y);
                        d.maxY = std::max(d.maxY, corner[k].position.y);
                    }
                }
            }
            return drawn;
        };
        const std::vector<Drawn> before = drawnOf(plain), after = drawnOf(merged);
        for (std::size_t a = 0; a < quads.size(); ++a) {
            if (before[a].place < 0) continue;
            for (std::size_t b = a + 1; b < quads.size(); ++b) {
                if (before[b].place < 0) continue;
                const Drawn& p = before[a];
                const Drawn& q = before[b];
                const bool overlap = p.minX <= q.maxX && q.minX <= p.maxX && p.minY <= q.maxY && q.minY <= p.maxY;
                if (!overlap) continue;
                EXPECT_EQ(p.place < q.place, after[a].place < after[b].place) << "quads " << a << " and " << b;
            }
        }
    }

    // Two textures alternating in separate places make two batches.
    DrawList list;
    list.setMergeBatches(true);
    for (int i = 0; i < 8; ++i) list.add(quadAt(static_cast<float>(i * 40), static_cast<float>(i % 2 * 80), 10, 10, 1 + i % 2));
    list.build(400, 100);
    EXPECT_EQ(list.stats().batches, 2);
    EXPECT_EQ(list.stats().quadsDrawn, 8);
    EXPECT_EQ(list.batches()[1].firstVertex, 16);
}

// A panel with a row of slots, each a background from the UI atlas, an icon from an icon page
// over it and a label from the atlas over the icon, draws in three batches however many slots
// there are,
// and every slot keeps its background under its icon under its label; a tooltip with its icon,
// laid over the panel afterwards, stays on top of it.
TEST(DrawList, MergedSlotsTakeThreeBatches) {
    constexpr int kAtlas = 1, kIcons = 2;
    const auto slotX = [](int i) { return static_cast<float>(4 + i * 38); };
    constexpr float kSlotY = 4;
    for (const int slots : {1, 2, 8, 20}) {
        DrawList list;
        list.setMergeBatches(true);
        list.add(quadAt(0, 0, 800, 200, kAtlas));  // the panel
        for (int i = 0; i < slots; ++i) {
            list.add(quadAt(slotX(i), kSlotY, 36, 36, kAtlas));
            list.add(quadAt(slotX(i) + 2, kSlotY + 2, 32, 32, kIcons));
            list.add(quadAt(slotX(i) + 3, kSlotY + 3, 6, 9, kAtlas));
        }
        list.add(quadAt(700, 120, 200, 100, kAtlas));  // the tooltip
        list.add(quadAt(710, 130, 32, 32, kIcons));
        list.build(1000, 300);
        ASSERT_EQ(list.stats().quadsDrawn, 3 + slots * 3) << slots << " slots";
        EXPECT_EQ(list.stats().batches, 3) << slots << " slots";

        // Where each quad is drawn, found by its left edge and width.
        std::vector<std::pair<float, float>> drawn;
        for (std::size_t v = 0; v < list.vertices().size(); v += 4)
            drawn.emplace_back(list.vertices()[v].position.x,
                               list.vertices()[v + 1].position.x - list.vertices()[v].position.x);
        const auto placeOf = [&](float x, float w) {
            return std::find(drawn.begin(), drawn.end(), std::pair{x, w}) - drawn.begin();
        };
        for (int i = 0; i < slots; ++i) {
            const float x = slotX(i);
            EXPECT_LT(placeOf(0, 800), placeOf(x, 36)) << slots << " slots, slot " << i;
            EXPECT_LT(placeOf(x, 36), placeOf(x + 2, 32)) << slots << " slots, slot " << i;
            EXPECT_LT(placeOf(x + 2, 32), placeOf(x + 3, 6)) << slots << " slots, slot " << i;
        }
        EXPECT_LT(placeOf(0, 800), placeOf(700, 200)) << slots << " slots";
        EXPECT_LT(placeOf(700, 200), placeOf(710, 32)) << slots << " slots";
    }
}

// Every member a quad is placed, sized or sampled by, given a value that is not finite or lies
// far beyond any view, whether the list merges batches or not: the quad is left out, the quads
// around it stay, and every vertex built is finite. A quad whose turn is such is drawn unturned.
TEST(DrawList, RefusesQuadsThatAreNotFiniteOrFarBeyondAnyView) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float hostile[] = {kNaN, -kNaN, kInf, -kInf, 3e38f, 9223372036854775808.0f, DrawList::kMaxQuadValue * 2};
    float Quad::*const placing[] = {&Quad::x, &Quad::y, &Quad::w, &Quad::h, &Quad::u0, &Quad::v0, &Quad::u1, &Quad::v1};
    float Quad::*const turning[] = {&Quad::rotation, &Quad::pivotX, &Quad::pivotY};
    const auto allFinite = [](const DrawList& list) {
        return std::all_of(list.vertices().begin(), list.vertices().end(), [](const SDL_Vertex& v) {
            return std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.tex_coord.x) &&
                   std::isfinite(v.tex_coord.y);
        });
    };
    for (const bool merge : {false, true}) {
        for (const float value : hostile) {
            for (float Quad::*member : placing) {
                DrawList list;
                list.setMergeBatches(merge);
                Quad bad = quadAt(20, 20);
                bad.*member = value;
                list.addInLayer(0, "a", quadAt(0, 0));
                list.addInLayer(0, "b", bad);
                list.add(quadAt(40, 0));
                list.prependToLastLayer(std::span<const Quad>(&bad, 1));
                list.beginLayer(0, "c");
                list.prependToLastLayer(std::vector<Quad>{quadAt(60, 0), bad, quadAt(80, 0)});
                list.add(bad);
                list.translateLastLayer(value, 0);
                list.build(100, 100);
                EXPECT_EQ(list.quads().size(), 4u) << merge << " " << value;
                EXPECT_EQ(list.layers()[1].count, 1) << merge << " " << value;
                EXPECT_EQ(drawnXs(list), (std::vector<float>{0, 40, 60, 80})) << merge << " " << value;
                EXPECT_TRUE(allFinite(list)) << merge << " " << value;
            }
            for (float Quad::*member : turning) {
                DrawList list;
                list.setMergeBatches(merge);
                Quad turned = quadAt(20, 20);
                turned.rotation = 45;
                turned.*member = value;
                list.add(turned);
                list.prependToLastLayer(std::span<const Quad>(&turned, 1));
                list.build(100, 100);
                ASSERT_EQ(list.vertices().size(), 8u) << merge << " " << value;
                for (std::size_t v = 0; v < 8; v += 4) {
                    EXPECT_EQ(list.vertices()[v].position.x, 20) << merge << " " << value;
                    EXPECT_EQ(list.vertices()[v + 3].position.y, 30) << merge << " " << value;
                }
            }
        }
    }
    // The bound itself is taken: far off the view, the quad is culled like any other.
    DrawList list;
    list.add(quadAt(DrawList::kMaxQuadValue, -DrawList::kMaxQuadValue));
    list.build(100, 100);
    EXPECT_EQ(list.quads().size(), 1u);
    EXPECT_EQ(list.stats().quadsCulled, 1);
}

}  // namespace
}  // namespace talmire::render
