/*
 * Checks readHorseRideManifest, which turns JSON text into a horse ride manifest or an error
 * string that starts with "horse ride: ". The helpers build a document from a cell size, an
 * animations object, a saddle_points object and a rider member, so each case changes only the part
 * under test. The tests cover a full read that includes the optional gallop block, the exact error
 * for each malformed part, and gallop blocks that are dropped while the rest of the manifest still
 * reads.
 */
#include "assets/HorseRideManifest.h"

#include <gtest/gtest.h>

namespace talmire::assets {
namespace {

// Default rider member with cell 2 and anchor (10, -20), which the first test reads back.
const std::string kRider = R"("rider": {"cell": 2, "anchor": [10, -20]})";

// rest is placed after the saddle points, so a caller can replace the rider or add a gallop member
// after it; passing text without a rider exercises the missing-rider error.
std::string manifestWith(const std::string& animations, const std::string& points, const std::string& rest = kRider) {
    return R"({"cell": 64, "animations": )" + animations + R"(, "saddle_points": )" + points + ", " + rest + "}";
}

// Folds a result into one string so the error table can compare whole messages; "(read)" marks a
// success.
std::string rideErrorOf(const std::string& text) {
    const auto manifest = readHorseRideManifest(text);
    return manifest ? "(read)" : manifest.error();
}

// The second walk_down frame gives x as the text "64" and leaves out w and h; the first test
// expects 64 and two zeros.
const std::string kAnimations = R"({"walk_down": [{"x": 0, "y": 0, "w": 64, "h": 48}, {"x": "64", "y": 0}],
                                    "idle_down": [{"x": 0, "y": 48, "w": 64, "h": 48}]})";
// One point per frame, two for walk_down and one for idle_down, matching kAnimations; 4.5 checks
// that fractions survive.
const std::string kPoints = R"({"walk_down": [[3, 4.5], [3, 5]], "idle_down": [[2, 2]]})";

TEST(HorseRideManifest, ReadsFramesPointsRiderAndGallop) {
    const auto manifest = readHorseRideManifest(manifestWith(
        kAnimations, kPoints, kRider + R"(, "gallop": {"frame_ms": "80", "rider_title": "gallop_rider", "titles": ["walk_down"]})"));
    ASSERT_TRUE(manifest.has_value()) << manifest.error();
    EXPECT_EQ(manifest->cell, 64);
    const auto* walk = manifest->animation("walk_down");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->size(), 2u);
    EXPECT_EQ((*walk)[0].w, 64);
    EXPECT_EQ((*walk)[1].x, 64);
    EXPECT_EQ((*walk)[1].w, 0);
    EXPECT_EQ((*walk)[1].h, 0);
    const auto* points = manifest->saddlePointsOf("walk_down");
    ASSERT_NE(points, nullptr);
    EXPECT_DOUBLE_EQ((*points)[0].x, 3.0);
    EXPECT_DOUBLE_EQ((*points)[0].y, 4.5);
    // A title that is in neither object yields null rather than an error.
    EXPECT_EQ(manifest->animation("gallop_down"), nullptr);
    EXPECT_EQ(manifest->saddlePointsOf("gallop_down"), nullptr);
    EXPECT_EQ(manifest->riderCell, 2);
    EXPECT_EQ(manifest->riderAnchorX, 10);
    EXPECT_EQ(manifest->riderAnchorY, -20);
    ASSERT_TRUE(manifest->gallop.has_value());
    // frame_ms given as the text "80" still reads as the number 80.
    EXPECT_EQ(manifest->gallop->frameMs, 80);
    EXPECT_EQ(manifest->gallop->riderTitle, "gallop_rider");
}

TEST(HorseRideManifest, Errors) {
    // The table shows that a saddle point must be an array of exactly two numbers. When
    // saddle_points has fewer members than animations, the titles error comes first. With equal
    // member counts, an animation that has no list of its own is reported as a count mismatch. A
    // missing rider cell is not reported ahead of a bad anchor.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "horse ride: invalid JSON"},
        {"{", "horse ride: invalid JSON"},
        {"[]", "horse ride: bad root"},
        {R"({"cell": "x"})", "horse ride: bad cell"},
        {R"({"cell": 1})", "horse ride: bad animations"},
        {manifestWith("[]", kPoints), "horse ride: bad animations"},
        {manifestWith(R"({"walk_down": {}})", kPoints), "horse ride: bad animation walk_down"},
        {manifestWith(R"({"walk_down": [[0, 0]]})", kPoints), "horse ride: bad frame in walk_down"},
        {manifestWith(R"({"walk_down": [{"w": true}]})", kPoints), "horse ride: bad frame in walk_down"},
        {manifestWith(R"({"walk_down": [{"x": 1e300}]})", kPoints), "horse ride: bad frame in walk_down"},
        {manifestWith(kAnimations, "7"), "horse ride: bad saddle_points"},
        {manifestWith(kAnimations, R"({"walk_down": 1})"), "horse ride: bad saddle points of walk_down"},
        {manifestWith(kAnimations, R"({"walk_down": [[3]]})"), "horse ride: bad saddle point in walk_down"},
        {manifestWith(kAnimations, R"({"walk_down": [[3, "x"]]})"), "horse ride: bad saddle point in walk_down"},
        {manifestWith(kAnimations, R"({"walk_down": [[3, 4, 5]]})"), "horse ride: bad saddle point in walk_down"},
        {manifestWith(kAnimations, R"({"walk_down": [{"x": 3, "y": 4}]})"), "horse ride: bad saddle point in walk_down"},
        {manifestWith(R"({"a": [{}, {}], "b": [{}]})", R"({"a": [[1, 1], [2, 2]]})"), "horse ride: bad saddle point titles"},
        {manifestWith(R"({"a": [{}, {}], "b": [{}]})", R"({"a": [[1, 1], [2, 2]], "c": [[1, 1]]})"),
         "horse ride: bad saddle point count for b"},
        {manifestWith(R"({"a": [{}, {}]})", R"({"a": [[1, 1]]})"), "horse ride: bad saddle point count for a"},
        {manifestWith(kAnimations, kPoints, R"("other": 1)"), "horse ride: bad rider"},
        {manifestWith(kAnimations, kPoints, R"("rider": [1, 2])"), "horse ride: bad rider"},
        {manifestWith(kAnimations, kPoints, R"("rider": {"cell": [], "anchor": [1, 2]})"), "horse ride: bad rider cell"},
        {manifestWith(kAnimations, kPoints, R"("rider": {"cell": 1})"), "horse ride: bad rider anchor"},
        {manifestWith(kAnimations, kPoints, R"("rider": {"anchor": [1.5, 2]})"), "horse ride: bad rider anchor"},
        {manifestWith(kAnimations, kPoints, R"("rider": {"anchor": [1, 2, 3]})"), "horse ride: bad rider anchor"},
    };
    // Each message is compared whole, prefix included, and the offending input is printed on
    // failure.
    for (const auto& c : cases) EXPECT_EQ(rideErrorOf(c.text), c.error) << c.text;
}

TEST(HorseRideManifest, IncompleteGallopIsNoError) {
    // Each entry spoils one part of an otherwise complete gallop: it is not an object, frame_ms is
    // zero, non-numeric or missing, the rider title is empty or not text, titles is empty or not
    // an array, a title names an absent or frameless animation, or a title is not text.
    const char* gallops[] = {
        R"(5)",
        R"({"frame_ms": 0, "rider_title": "r", "titles": ["walk_down"]})",
        R"({"frame_ms": "x", "rider_title": "r", "titles": ["walk_down"]})",
        R"({"rider_title": "r", "titles": ["walk_down"]})",
        R"({"frame_ms": 80, "rider_title": "", "titles": ["walk_down"]})",
        R"({"frame_ms": 80, "rider_title": 7, "titles": ["walk_down"]})",
        R"({"frame_ms": 80, "rider_title": "r", "titles": []})",
        R"({"frame_ms": 80, "rider_title": "r", "titles": ["walk_down", "gallop_down"]})",
        R"({"frame_ms": 80, "rider_title": "r", "titles": ["empty"]})",
        R"({"frame_ms": 80, "rider_title": "r", "titles": [1]})",
        R"({"frame_ms": 80, "rider_title": "r", "titles": "walk_down"})",
    };
    // empty has no frames and no points, so it passes the count check with zero and can only be
    // rejected as a gallop title.
    const std::string animations = R"({"walk_down": [{}], "empty": []})";
    const std::string points = R"({"walk_down": [[0, 0]], "empty": []})";
    for (const char* gallop : gallops) {
        const auto manifest = readHorseRideManifest(manifestWith(animations, points, kRider + R"(, "gallop": )" + gallop));
        ASSERT_TRUE(manifest.has_value()) << gallop << ": " << manifest.error();
        // The manifest itself must still read, and only its gallop is absent.
        EXPECT_FALSE(manifest->gallop.has_value()) << gallop;
    }
}

}  // namespace
}  // namespace talmire::assets
