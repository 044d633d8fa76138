/*
 * Tests readLayerManifest, which reads a JSON manifest of pieces plus an optional version and
 * collider, together with its helpers readPoint, readIntMember and layerManifestError. Each piece
 * has a kind and per-body images, frame lists and an optional ride. Integers may be given as text,
 * missing frame fields default to 0, and loose members of the wrong type are defaulted or dropped.
 * Structural faults fail with a message prefixed "layer manifest: ". The first error follows
 * document order, while the pieces that are read are kept ordered by name.
 */
#include "assets/LayerManifest.h"

#include <gtest/gtest.h>

namespace talmire::assets {
namespace {

// Folds a result into one string; "(read)" marks success.
std::string layerErrorOf(const std::string& text) {
    const auto manifest = readLayerManifest(text);
    return manifest ? "(read)" : manifest.error();
}

// One piece "hair" with one body "male" whose members are given.
std::string withBody(const std::string& body) {
    // The given text fills the body's value, and the four closing braces end bodies, the piece,
    // pieces and the root.
    return R"({"pieces": {"hair": {"kind": "hair", "bodies": {"male": )" + body + "}}}}";
}

TEST(LayerManifest, ReadsPiecesBodiesFramesAndRide) {
    const auto manifest = readLayerManifest(R"({
        "version": "3", "collider": {"x": -8, "y": "4", "width": 16, "height": 12},
        "pieces": {
            "body": {"kind": "base", "bodies": {
                "male": {"image": "img/characters/layers/body_male.webp",
                         "animations": {"walk_down": [{"x": 0, "y": 64, "w": 64, "h": 64, "ox": -32, "oy": -60},
                                                      {"w": 64, "h": 64}],
                                        "idle_down": []},
                         "ride": {"image": "img/ride/body.webp", "anchor": [3, -4],
                                  "animations": {"ride_down": [{"x": 1}]}}},
                "female": {"image": 7, "animations": [1, 2]}}},
            "hair": {"kind": ["x"], "bodies": {}}
        }})");
    ASSERT_TRUE(manifest.has_value()) << manifest.error();
    // version and collider y are given as text and read as numbers.
    EXPECT_EQ(manifest->version, 3);
    EXPECT_EQ(manifest->colliderX, -8);
    EXPECT_EQ(manifest->colliderY, 4);
    EXPECT_EQ(manifest->colliderWidth, 16);
    EXPECT_EQ(manifest->colliderHeight, 12);
    ASSERT_EQ(manifest->pieces.size(), 2u);
    EXPECT_EQ(manifest->pieces.at("body").kind, "base");
    // A kind that is not text reads as empty rather than failing.
    EXPECT_EQ(manifest->pieces.at("hair").kind, "");

    const auto* walk = manifest->findEntry("body", "male", "walk_down");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->size(), 2u);
    EXPECT_EQ((*walk)[0].y, 64);
    EXPECT_EQ((*walk)[0].ox, -32);
    EXPECT_EQ((*walk)[0].oy, -60);
    // The omitted x and ox default to 0.
    EXPECT_EQ((*walk)[1].x, 0);
    EXPECT_EQ((*walk)[1].w, 64);
    EXPECT_EQ((*walk)[1].ox, 0);

    const auto* idle = manifest->findEntry("body", "male", "idle_down");
    ASSERT_NE(idle, nullptr);
    // An empty frame list is found rather than treated as missing; the three nulls below are a
    // missing animation, body and piece.
    EXPECT_TRUE(idle->empty());
    EXPECT_EQ(manifest->findEntry("body", "male", "run_down"), nullptr);
    EXPECT_EQ(manifest->findEntry("body", "elf", "walk_down"), nullptr);
    EXPECT_EQ(manifest->findEntry("cape", "male", "walk_down"), nullptr);

    const auto& male = manifest->pieces.at("body").bodies.at("male");
    ASSERT_TRUE(male.ride.has_value());
    EXPECT_EQ(male.ride->image, "img/ride/body.webp");
    EXPECT_EQ(male.ride->anchorX, 3);
    EXPECT_EQ(male.ride->anchorY, -4);
    EXPECT_EQ(male.ride->animations.at("ride_down").at(0).x, 1);

    // Text members of a wrong type become empty; an "animations" array is ignored.
    const auto& female = manifest->pieces.at("body").bodies.at("female");
    // A numeric image comes through as its decimal text.
    EXPECT_EQ(female.image, "7");
    // An animations array instead of an object leaves the map empty without an error.
    EXPECT_TRUE(female.animations.empty());
    EXPECT_FALSE(female.ride.has_value());
}

TEST(LayerManifest, MinimalDocumentAndIgnoredCollider) {
    // A collider that is not an object is ignored, leaving every field at 0.
    for (const char* text : {R"({"pieces": {}})", R"({"pieces": {}, "collider": 5})", R"({"pieces": {}, "collider": null})"}) {
        const auto manifest = readLayerManifest(text);
        ASSERT_TRUE(manifest.has_value()) << text;
        EXPECT_EQ(manifest->version, 0);
        EXPECT_EQ(manifest->colliderWidth, 0);
        EXPECT_TRUE(manifest->pieces.empty());
    }
    // Collider fields accept integer text.
    EXPECT_EQ(readLayerManifest(R"({"pieces": {}, "collider": {"width": "24"}})")->colliderWidth, 24);
    // The low 32 bits of a larger integer.
    EXPECT_EQ(readLayerManifest(R"({"pieces": {}, "version": 4294967297})")->version, 1);
}

TEST(LayerManifest, Errors) {
    // Trailing content after the root makes the JSON invalid. Version 1e300 does not fit an int.
    // Text must hold an integer, so "1.5" fails. Animation and frame errors name the piece and the
    // animation but not the body.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "layer manifest: invalid JSON"},
        {R"({"pieces": {})", "layer manifest: invalid JSON"},
        {R"({"pieces": {}} 1)", "layer manifest: invalid JSON"},
        {"[]", "layer manifest: bad root"},
        {R"({"pieces": {}, "version": true})", "layer manifest: bad version"},
        {R"({"pieces": {}, "version": 1e300})", "layer manifest: bad version"},
        {R"({"pieces": {}, "collider": {"width": [16]}})", "layer manifest: bad collider"},
        {R"({"pieces": {}, "collider": {"x": "1.5"}})", "layer manifest: bad collider"},
        {R"({})", "layer manifest: bad pieces"},
        {R"({"pieces": []})", "layer manifest: bad pieces"},
        {R"({"pieces": {"hair": 3}})", "layer manifest: bad piece hair"},
        {R"({"pieces": {"hair": {"kind": "hair"}}})", "layer manifest: bad bodies of hair"},
        {R"({"pieces": {"hair": {"bodies": []}}})", "layer manifest: bad bodies of hair"},
        {withBody("[]"), "layer manifest: bad body hair.male"},
        {withBody(R"({"animations": {"walk_down": {}}})"), "layer manifest: bad animation hair.walk_down"},
        {withBody(R"({"animations": {"walk_down": [[0, 0, 64, 64]]}})"), "layer manifest: bad frame in hair.walk_down"},
        {withBody(R"({"animations": {"walk_down": [{"x": 0}, {"ox": true}]}})"), "layer manifest: bad frame in hair.walk_down"},
        {withBody(R"({"animations": {"walk_down": [{"h": {}}]}})"), "layer manifest: bad frame in hair.walk_down"},
    };
    // Each message is compared whole, and the input is printed on failure.
    for (const auto& c : cases) EXPECT_EQ(layerErrorOf(c.text), c.error) << c.text;
}

TEST(LayerManifest, FirstErrorFollowsDocumentOrder) {
    // "zeta" comes first in the file, so it is reported although "alpha" sorts first.
    EXPECT_EQ(layerErrorOf(R"({"pieces": {"zeta": 1, "alpha": 2}})"), "layer manifest: bad piece zeta");
    // walk_up comes before idle_down in the text, so its bad frame is reported even though
    // idle_down is malformed too and would sort first.
    EXPECT_EQ(layerErrorOf(R"({"pieces": {"hair": {"bodies": {"male": {"animations": {
                  "walk_up": [[1]], "idle_down": 5}}}}}})"),
              "layer manifest: bad frame in hair.walk_up");
    // The kept record is still ordered by name.
    const auto manifest = readLayerManifest(R"({"pieces": {"zeta": {"bodies": {}}, "alpha": {"bodies": {}}}})");
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->pieces.begin()->first, "alpha");
}

TEST(LayerManifest, DefectiveRideIsDropped) {
    const std::string frames = R"("animations": {"ride_down": [{"x": 1}]})";
    // Each ride lacks or spoils one required part: a three-element or fractional anchor, a missing
    // anchor, an empty or non-text image, missing animations, a frame list that is not an array, a
    // frame that is not an object, or a ride that is not an object at all.
    const std::string rides[] = {
        R"({"image": "r.webp", "anchor": [1, 2, 3], )" + frames + "}",
        R"({"image": "r.webp", "anchor": [1.5, 2], )" + frames + "}",
        R"({"image": "r.webp", )" + frames + "}",
        R"({"image": "", "anchor": [1, 2], )" + frames + "}",
        R"({"image": true, "anchor": [1, 2], )" + frames + "}",
        R"({"image": "r.webp", "anchor": [1, 2]})",
        R"({"image": "r.webp", "anchor": [1, 2], "animations": {"ride_down": {}}})",
        R"({"image": "r.webp", "anchor": [1, 2], "animations": {"ride_down": [5]}})",
        R"("r.webp")",
        R"(null)",
    };
    for (const auto& ride : rides) {
        const auto manifest = readLayerManifest(withBody(R"({"image": "m.webp", "ride": )" + ride + "}"));
        // A bad ride never fails the read; the body keeps its own image and loses only the ride.
        ASSERT_TRUE(manifest.has_value()) << ride;
        const auto& body = manifest->pieces.at("hair").bodies.at("male");
        EXPECT_EQ(body.image, "m.webp") << ride;
        EXPECT_FALSE(body.ride.has_value()) << ride;
    }
}

TEST(LayerManifest, Readers) {
    const auto value = nlohmann::json::parse(R"({"a": [1, 2], "f": [1.0, 2], "n": "12", "t": [1], "big": [4294967297, -1]})");
    int x = -1, y = -1;
    // readPoint requires an array of exactly two integers.
    EXPECT_TRUE(readPoint(value, "a", x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    // 1.0 is refused, because a float is not an integer even when it is whole.
    EXPECT_FALSE(readPoint(value, "f", x, y));
    EXPECT_FALSE(readPoint(value, "t", x, y));
    EXPECT_FALSE(readPoint(value, "missing", x, y));
    // Out-of-range integers keep their low 32 bits, so 4294967297 becomes 1.
    EXPECT_TRUE(readPoint(value, "big", x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, -1);

    int out = 0;
    // Integer text is accepted, a missing member yields the given default and still succeeds, and
    // a member of the wrong type fails.
    EXPECT_TRUE(readIntMember(value, "n", out, 0));
    EXPECT_EQ(out, 12);
    EXPECT_TRUE(readIntMember(value, "missing", out, 9));
    EXPECT_EQ(out, 9);
    EXPECT_FALSE(readIntMember(value, "a", out, 0));

    // layerManifestError adds the shared prefix and the word "bad" before its argument.
    EXPECT_EQ(layerManifestError("root"), "layer manifest: bad root");
}

}  // namespace
}  // namespace talmire::assets
