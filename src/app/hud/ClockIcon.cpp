/*
 * Keeps the texture and the UV rectangle of a region and draws them over the widget's rectangle,
 * or nothing while it has no texture.
 */
#include "app/hud/ClockIcon.h"

#include <utility>

#include "render/Quad.h"
#include "render/TextureRegion.h"
#include "ui/Painter.h"

namespace talmire::app {

void ClockIcon::set(const render::TextureRegion* region, std::string tooltipText) {
    if (region != nullptr) {
        // A quad over the whole region from its origin gives the region's UVs within its texture.
        const render::Quad q = region->quad(0, 0, region->w, region->h, 0, 0);
        texture = q.texture;
        u0 = q.u0;
        v0 = q.v0;
        u1 = q.u1;
        v1 = q.v1;
    } else {
        // Texture 0 makes draw skip the icon, and the UVs go back to the full range.
        texture = 0;
        u0 = v0 = 0;
        u1 = v1 = 1;
    }
    tooltip = std::move(tooltipText);
}

void ClockIcon::draw(ui::Painter& painter, const ui::Theme&) const {
    if (texture == 0) return;
    painter.drawImage(texture, rect, u0, v0, u1, v1, 0xffffffffu);
}

}  // namespace talmire::app
