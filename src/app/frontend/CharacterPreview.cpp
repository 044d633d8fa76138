/*
 * Draws a character's layered figure, or a two-block silhouette, into a screen rectangle through
 * its own asset store, texture and tint caches and paperdoll drawer. The constructor starts the
 * manifest request, and update() takes the parsed manifest once that request stops pending. draw()
 * collects each layer's texture region and the figure's bounds, then scales and centres the quads.
 * Any missing piece sends it to drawPlaceholder, and both paths submit their own draw list
 * straight to the renderer.
 */
#include "app/frontend/CharacterPreview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Log.h"
#include "render/DrawList.h"
#include "render/PaperdollLayers.h"
#include "render/Renderer.h"

namespace talmire::app {
namespace {

constexpr std::uint32_t kSilhouette = 0x96546c78;

render::TintCacheOptions previewTints() {
    render::TintCacheOptions options;
    options.byteBudget = 256u * 1024 * 1024;
    options.pageSize = 0;
    options.worker = true;
    options.forceAfterFrames = 30;
    options.uploadBudget = 0;
    return options;
}

}  // namespace

// Members are built in declaration order, so the store and both caches exist before the drawer
// gets pointers to them, and the store exists before the manifest request is made.
CharacterPreview::CharacterPreview(render::Renderer& r, assets::AssetStoreConfig config)
    : renderer(&r),
      store(std::make_unique<assets::AssetStore>(std::move(config))),
      textures(r, 0),
      tints(r, previewTints()),
      drawer(store.get(), &textures, &tints),
      manifestHandle(store->requestText(kManifestPath)) {}

CharacterPreview::~CharacterPreview() = default;

void CharacterPreview::update() {
    if (manifestPolled) return;
    // bytes() answers only once the request is ready; a failed one leaves the silhouette for good.
    if (manifestHandle.state() == assets::AssetState::Pending) return;
    // Set before the result is read, so a missing body or an unreadable manifest is never asked
    // for again.
    manifestPolled = true;
    const auto text = manifestHandle.bytes();
    if (!text) return;
    auto read = assets::readLayerManifest(*text);
    if (!read) {
        core::log(core::kWarn, read.error());  // the reader's text names the manifest
        return;
    }
    manifest = std::move(*read);
    // The drawer points into the optional, which stays valid because manifest is assigned at most
    // once.
    drawer.manifest = &*manifest;
}

void CharacterPreview::draw(const game::LayeredAppearance* appearance, const std::string& facing,
                            const ui::Rect& rect) {
    textures.beginFrame();
    drawer.beginFrame();
    if (appearance == nullptr || !manifest || appearance->costume) {
        drawPlaceholder(rect);
        return;
    }
    const auto layers = render::paperdollLayers(*appearance, *manifest, "idle_" + facing, 1, 0, 0);
    if (layers.empty()) {
        drawPlaceholder(rect);
        return;
    }
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    std::vector<render::Quad> quads;
    bool ready = true;
    for (const render::PaperdollLayer& layer : layers) {
        minX = std::min(minX, layer.x);
        minY = std::min(minY, layer.y);
        maxX = std::max(maxX, layer.x + layer.frame.w);
        maxY = std::max(maxY, layer.y + layer.frame.h);
        const render::TextureRegion* region = drawer.layerRegion(layer);
        // A null region makes the figure wait: the loop still visits the other layers, but this
        // frame falls back to the silhouette.
        if (region == nullptr) {
            ready = false;
            continue;
        }
        quads.push_back(region->quad(layer.frame.x, layer.frame.y, layer.frame.w, layer.frame.h, layer.x, layer.y));
    }
    if (!ready || maxX <= minX || maxY <= minY) {
        drawPlaceholder(rect);
        return;
    }
    // Largest whole scale that fits both ways, at least 1. Example: a 200x300 rect and a figure 64
    // wide and 96 tall give min(3.125, 3.125), floored to 3, so the figure is 192x288 and ox puts
    // its left edge (200 - 192) / 2 = 4 pixels in.
    const double s = std::max(std::floor(std::min(rect.h / (maxY - minY), rect.w / (maxX - minX))), 1.0);
    const double ox = rect.x + (rect.w - (maxX - minX) * s) / 2 - s * minX;
    const double oy = rect.y + (rect.h - (maxY - minY) * s) / 2 - s * minY;
    render::DrawList list;
    list.beginLayer(0, "preview");
    for (render::Quad quad : quads) {
        quad.x = static_cast<float>(quad.x * s + ox);
        quad.y = static_cast<float>(quad.y * s + oy);
        quad.w = static_cast<float>(quad.w * s);
        quad.h = static_cast<float>(quad.h * s);
        list.add(quad);
    }
    const render::PixelSize size = renderer->logicalSize();
    list.build(static_cast<float>(size.w), static_cast<float>(size.h));
    renderer->submit(list);
}

void CharacterPreview::drawPlaceholder(const ui::Rect& rect) {
    const float s = std::min(rect.w, rect.h);
    const float cx = rect.x + rect.w / 2;
    // b is the figure's bottom, 0.4 s below the rect's centre; head, 0.03 gap and body stack 0.75
    // s high. For a 100x100 rect the body spans y+40 to y+90 and the head y+15 to y+37.
    const float b = rect.y + (rect.h + 0.8f * s) / 2;
    render::DrawList list;
    list.beginLayer(0, "preview");
    render::Quad head;
    head.x = cx - 0.11f * s;
    head.y = b - 0.5f * s - 0.22f * s - 0.03f * s;
    head.w = head.h = 0.22f * s;
    head.colour = kSilhouette;
    list.add(head);
    render::Quad body;
    body.x = cx - 0.2f * s;
    body.y = b - 0.5f * s;
    body.w = 0.4f * s;
    body.h = 0.5f * s;
    body.colour = kSilhouette;
    list.add(body);
    const render::PixelSize size = renderer->logicalSize();
    list.build(static_cast<float>(size.w), static_cast<float>(size.h));
    renderer->submit(list);
}

}  // namespace talmire::app
