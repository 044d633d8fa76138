/*
 * Checks SessionManifest's states: a new session is not done and holds no manifest, markDone alone
 * finishes it without one, and setManifest both finishes it and stores a manifest. A pointer taken
 * from an earlier setManifest keeps that manifest's contents after a later one.
 */
#include "assets/SessionManifest.h"

#include <gtest/gtest.h>

namespace talmire::assets {
namespace {

TEST(SessionManifest, StartsNotDoneAndMarkDoneKeepsNoManifest) {
    SessionManifest session;
    EXPECT_FALSE(session.isDone());
    EXPECT_EQ(session.manifest(), nullptr);
    session.markDone();
    EXPECT_TRUE(session.isDone());
    EXPECT_EQ(session.manifest(), nullptr);
}

TEST(SessionManifest, SetManifestStoresItAndEarlierPointersStayValid) {
    SessionManifest session;
    session.setManifest(ClientManifest{"7", "/f/{sha256}/{path}", {{"a.png", {std::string(64, 'a'), 3, ""}}}});
    EXPECT_TRUE(session.isDone());
    const auto first = session.manifest();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->version, "7");

    session.setManifest(ClientManifest{"8", "", {}});
    // markDone after setManifest keeps the stored manifest rather than clearing it.
    session.markDone();
    EXPECT_EQ(session.manifest()->version, "8");
    EXPECT_EQ(first->version, "7");
    EXPECT_EQ(first->files.at("a.png").size, 3);
}

}  // namespace
}  // namespace talmire::assets
