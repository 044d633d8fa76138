/*
 * Converts a texture region into a whole-region icon by taking the texture coordinates of a quad
 * the region's size.
 */
#include "app/WholeImageIcon.h"

#include "render/Quad.h"
#include "render/TextureRegion.h"

namespace talmire::app {

WholeImageIcon wholeImageIcon(const render::TextureRegion* region) {
    if (region == nullptr || region->texture == 0 || region->textureW <= 0 || region->textureH <= 0) return {};
    const render::Quad q = region->quad(0, 0, region->w, region->h, 0, 0);
    return {q.texture, q.u0, q.v0, q.u1, q.v1};
}

}  // namespace talmire::app
