#pragma once

#include <memory>
#include <optional>
#include <string>

#include "assets/AssetHandle.h"
#include "assets/AssetStore.h"
#include "assets/AssetStoreConfig.h"
#include "assets/LayerManifest.h"
#include "game/world/Character.h"
#include "render/PaperdollDrawer.h"
#include "render/TextureCache.h"
#include "render/TintCache.h"
#include "ui/Geometry.h"

namespace talmire::render {
class Renderer;
}

namespace talmire::app {

// Draws an account character's layered figure into a rectangle of the character screens,
// before there is any world. It has its own asset store, caches and paperdoll drawer, and
// reads the layer manifest once. Until the figure can be drawn (no manifest yet, a layer
// still loading, no appearance, a costume) it draws a neutral silhouette. Main thread only.
class CharacterPreview {
public:
    static constexpr const char* kManifestPath = "img/characters/layers/manifest.json";

    CharacterPreview(render::Renderer& renderer, assets::AssetStoreConfig config);
    ~CharacterPreview();
    CharacterPreview(const CharacterPreview&) = delete;
    CharacterPreview& operator=(const CharacterPreview&) = delete;

    // Once per scene update: takes the manifest in once its request has finished.
    void update();
    // Draws straight into the renderer (after the UI has rendered), centred in rect at the
    // largest whole-number scale that fits, never below 1.
    void draw(const game::LayeredAppearance* appearance, const std::string& facing, const ui::Rect& rect);

    bool hasManifest() const { return manifest.has_value(); }
    bool manifestDone() const { return manifestPolled; }

private:
    void drawPlaceholder(const ui::Rect& rect);

    render::Renderer* renderer;
    std::unique_ptr<assets::AssetStore> store;
    render::TextureCache textures;
    render::TintCache tints;
    render::PaperdollDrawer drawer;
    assets::AssetHandle manifestHandle;
    std::optional<assets::LayerManifest> manifest;
    bool manifestPolled = false;
};

}  // namespace talmire::app
