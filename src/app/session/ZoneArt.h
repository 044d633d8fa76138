#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "assets/AssetHandle.h"
#include "assets/AssetStore.h"
#include "assets/AssetStoreConfig.h"
#include "assets/GroundTilemap.h"
#include "assets/LayerManifest.h"
#include "game/world/World.h"
#include "render/Camera.h"
#include "render/PaperdollDrawer.h"
#include "render/Renderer.h"
#include "render/SpriteResidency.h"
#include "render/TextureCache.h"
#include "render/TintCache.h"
#include "render/WorldRenderer.h"

namespace talmire::app {

// The art machinery of one game session's world: its own asset store, the texture and tint
// caches, the world renderer and the paperdoll drawer. Follows the current zone's ground and
// says when the zone's art may be shown. Main thread only; never copied or moved.
class ZoneArt {
public:
    ZoneArt(render::Renderer& renderer, assets::AssetStoreConfig config);
    ~ZoneArt() = default;
    ZoneArt(const ZoneArt&) = delete;
    ZoneArt& operator=(const ZoneArt&) = delete;

    // One loading step, after the game session's update.
    void update(const game::World& world);
    // The zone's ground is loaded, absent or failed, and the layer manifest has been dealt with.
    bool isReady() const;

    // Null for an empty path or while the image is not uploaded.
    const render::TextureRegion* imageRegion(const std::string& path);
    // The decoded image's size once loaded, else (fallback, fallback).
    std::pair<double, double> imageSize(const std::string& path, double fallback);
    // Lets go of the sheets of characters no longer near the view.
    void releaseDistantSprites(const game::World& world, const render::Camera& camera, std::int64_t now);
    void clearGround();

    // The store of this session's art; the world scene fetches its weather pictures and sounds here.
    assets::AssetStore& assets() { return *m_assets; }
    render::WorldRenderer& worldRenderer() { return m_worldRenderer; }
    render::PaperdollDrawer& drawer() { return m_drawer; }
    render::TextureCache& textures() { return m_textures; }
    int generation() const { return m_generation; }
    // The current zone's ground tilemap; null while there is none.
    const assets::GroundTilemap* tilemap() const { return m_tilemap ? &*m_tilemap : nullptr; }
    // The decoded ground atlas of that tilemap; null while it loads or without a tilemap.
    const assets::Image* groundImage() const { return m_tilemap ? m_groundTextureHandle.image() : nullptr; }
    // Moves each time a tilemap is loaded (with it a new ground image is requested). A new load
    // may reuse the addresses of the last, so consumers compare this count, not pointers.
    int tilemapLoadCount() const { return m_tilemapLoads; }

private:
    std::unique_ptr<assets::AssetStore> m_assets;
    render::TextureCache m_textures;
    render::TintCache m_tints;
    render::WorldRenderer m_worldRenderer;
    render::PaperdollDrawer m_drawer;
    render::SpriteResidency m_residency;
    assets::AssetHandle m_layerManifestHandle;
    std::optional<assets::LayerManifest> m_layerManifest;
    bool m_layerManifestDone = false;
    std::string m_zoneId;
    int m_generation = 0;
    std::string m_tilemapPath;
    assets::AssetHandle m_tilemapHandle;
    std::optional<assets::GroundTilemap> m_tilemap;
    int m_tilemapLoads = 0;
    assets::AssetHandle m_groundTextureHandle;
    bool m_groundTextureReady = false;
    bool m_tilemapFailed = false;
    bool m_zoneKnown = false;
};

}  // namespace talmire::app
