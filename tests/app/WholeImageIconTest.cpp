/*
 * Checks that wholeImageIcon maps a texture region to its texture and normalized corners, traced
 * here as u0 = 16/64 = 0.25, v0 = 32/64 = 0.5, u1 = (16+16)/64 = 0.5, v1 = (32+8)/64 = 0.625.
 */
#include "app/WholeImageIcon.h"

#include <gtest/gtest.h>

#include "render/TextureRegion.h"

namespace talmire::app {
namespace {

TEST(WholeImageIcon, TheRegionsCornersOrNoIcon) {
    const render::TextureRegion region{7, 16, 32, 16, 8, 64, 64};
    const WholeImageIcon icon = wholeImageIcon(&region);
    EXPECT_EQ(icon.texture, 7);
    EXPECT_FLOAT_EQ(icon.u0, 0.25f);
    EXPECT_FLOAT_EQ(icon.v0, 0.5f);
    EXPECT_FLOAT_EQ(icon.u1, 0.5f);
    EXPECT_FLOAT_EQ(icon.v1, 0.625f);

    struct Case {
        const char* what;
        render::TextureRegion region;
    } cases[] = {
        {"no texture", {0, 0, 0, 16, 16, 64, 64}},
        {"a texture without a width", {7, 0, 0, 16, 16, 0, 64}},
        {"a texture without a height", {7, 0, 0, 16, 16, 64, 0}},
    };
    // No texture, a zero-sized texture, or a null region each give texture 0 with u1 of 1, with no
    // division by the zero size.
    for (const Case& c : cases) {
        const WholeImageIcon none = wholeImageIcon(&c.region);
        EXPECT_EQ(none.texture, 0) << c.what;
        EXPECT_EQ(none.u1, 1) << c.what << ": the coordinates stay finite";
    }
    EXPECT_EQ(wholeImageIcon(nullptr).texture, 0);
}

}  // namespace
}  // namespace talmire::app
