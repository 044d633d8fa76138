#pragma once

namespace talmire::render {
struct TextureRegion;
}  // namespace talmire::render

namespace talmire::app {

// A texture region drawn whole as an icon: its texture and the texture coordinates of its
// corners. Texture 0 means no icon.
struct WholeImageIcon {
    int texture = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// The whole region as an icon; none for no region, no texture or a texture without a size (its
// coordinates would divide by zero).
WholeImageIcon wholeImageIcon(const render::TextureRegion* region);

}  // namespace talmire::app
