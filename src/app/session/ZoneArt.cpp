/*
 * Loads and tracks the art a session's world needs: the character layer manifest once, and the
 * current zone's ground tilemap with its atlas image. The constructor builds one asset store and
 * gives it to the texture cache, world renderer and paperdoll drawer, and gives the renderer and
 * drawer one image filter backed by sprite residency. Each update polls pending handles, resets
 * the ground when the zone or its tilemap path changes, and records failures per path, and isReady
 * combines those flags. releaseDistantSprites drops unwanted images from every holder.
 */
#include "app/session/ZoneArt.h"

#include "assets/GroundTilemapReader.h"
#include "core/Log.h"

namespace talmire::app {
namespace {

constexpr std::size_t kUploadBudget = 4 * 1024 * 1024;
constexpr const char* kLayerManifestPath = "img/characters/layers/manifest.json";

render::TintCacheOptions tintOptions() {
    render::TintCacheOptions options;
    options.byteBudget = 268435456;
    options.pageSize = 0;
    options.worker = true;
    options.forceAfterFrames = 30;
    options.uploadBudget = kUploadBudget;
    return options;
}

bool pending(const assets::AssetHandle& handle) { return handle.state() == assets::AssetState::Pending; }

// Searches from the back, so when several zones share an id the last one in the list is used.
const game::Zone* lastZoneWithId(const game::World& world, const std::string& id) {
    for (auto it = world.zones.rbegin(); it != world.zones.rend(); ++it) {
        if (it->id == id) return &*it;
    }
    return nullptr;
}

}  // namespace

// Members are built in declaration order, so the asset store and texture cache exist before the
// world renderer and drawer that take them.
ZoneArt::ZoneArt(render::Renderer& renderer, assets::AssetStoreConfig config)
    : m_assets(std::make_unique<assets::AssetStore>(std::move(config))),
      m_textures(renderer, 0),
      m_tints(renderer, tintOptions()),
      m_worldRenderer(renderer, *m_assets, m_textures),
      m_drawer(m_assets.get(), &m_textures, &m_tints) {
    m_textures.setUploadBudget(kUploadBudget);
    m_worldRenderer.setCharacterDrawer(&m_drawer);
    m_worldRenderer.setTintCache(&m_tints);
    // One predicate is shared by the renderer and the drawer, so both ask the same residency
    // whether an image is wanted.
    auto wanted = [this](const std::string& path) { return m_residency.isWanted(path); };
    m_worldRenderer.setImageFilter(wanted);
    m_drawer.imageFilter = wanted;
    m_layerManifestHandle = m_assets->requestText(kLayerManifestPath);
}

void ZoneArt::update(const game::World& world) {
    // The manifest is settled once. After its handle stops pending, success, a read error and
    // absent bytes all mark it done, and only success hands the drawer a manifest.
    if (!m_layerManifestDone && !pending(m_layerManifestHandle)) {
        m_layerManifestDone = true;
        if (const auto text = m_layerManifestHandle.bytes()) {
            auto manifest = assets::readLayerManifest(*text);
            if (manifest) {
                m_layerManifest = std::move(*manifest);
                m_drawer.manifest = &*m_layerManifest;
            } else {
                core::log(core::kWarn, manifest.error());  // the reader's text names the manifest
            }
        }
        if (!m_layerManifest) m_drawer.manifestFailed = true;
    }

    // A zone change discards the old ground and any failure, and bumps the generation that callers
    // can compare.
    if (world.currentZoneId != m_zoneId) {
        m_zoneId = world.currentZoneId;
        ++m_generation;
        m_worldRenderer.clearGround();
        clearGround();
        m_tilemapPath.clear();
        m_tilemapHandle = {};
        m_tilemapFailed = false;
    }

    const game::Zone* zone = lastZoneWithId(world, m_zoneId);
    m_zoneKnown = zone != nullptr;
    // The same zone may later report a new tilemap path; that also clears the ground and starts a
    // fresh request, or none for an empty path.
    if (zone != nullptr && zone->ground_tilemap != m_tilemapPath) {
        m_tilemapPath = zone->ground_tilemap;
        clearGround();
        m_tilemapFailed = false;  // a failure belongs to the path it happened on
        m_tilemapHandle = m_tilemapPath.empty() ? assets::AssetHandle() : m_assets->requestText(m_tilemapPath);
    }

    const bool haveHandle = !m_tilemapPath.empty();  // the handle is held exactly while there is a path
    if (!haveHandle && !m_tilemap) return;

    if (!m_tilemap) {
        // A failure is not retried until the path changes, and absent bytes count as a failure
        // just as a parse error does.
        if (!m_tilemapFailed && !pending(m_tilemapHandle)) {
            if (const auto text = m_tilemapHandle.bytes()) {
                assets::GroundTilemapReader reader;
                auto tilemap = reader.load(*text);
                if (tilemap) {
                    m_tilemap = std::move(*tilemap);
                    ++m_tilemapLoads;
                    m_worldRenderer.setGroundTilemap(&*m_tilemap);
                    m_groundTextureHandle = m_assets->requestImage(m_tilemap->atlas);
                } else {
                    m_tilemapFailed = true;
                    core::log(core::kWarn, "ground tilemap " + m_tilemapPath + ": " + tilemap.error());
                }
            } else {
                m_tilemapFailed = true;
            }
        }
        if (!m_tilemap) return;
    }

    // The atlas counts as ready once it is uploaded, and also when no upload is under way for it,
    // so a failed atlas does not hold up isReady.
    if (!m_groundTextureReady && !pending(m_groundTextureHandle)) {
        m_groundTextureReady = m_textures.get(m_groundTextureHandle) != nullptr ||
                               !m_textures.isUploading(m_groundTextureHandle.path());
    }
}

void ZoneArt::clearGround() {
    m_worldRenderer.setGroundTilemap(nullptr);
    m_tilemap.reset();
    m_groundTextureHandle = {};
    m_groundTextureReady = false;
}

// For example, a zone the world does not list, or one without a tilemap path, is ready as soon as
// the manifest is done.
bool ZoneArt::isReady() const {
    return m_layerManifestDone &&
           (!m_zoneKnown || m_tilemapPath.empty() || m_tilemapFailed || (m_tilemap && m_groundTextureReady));
}

const render::TextureRegion* ZoneArt::imageRegion(const std::string& path) {
    if (path.empty()) return nullptr;
    return m_textures.get(m_assets->requestImage(path));
}

std::pair<double, double> ZoneArt::imageSize(const std::string& path, double fallback) {
    if (path.empty()) return {fallback, fallback};
    const assets::AssetHandle handle = m_assets->requestImage(path);
    if (const assets::Image* image = handle.image()) {
        return {static_cast<double>(image->width), static_cast<double>(image->height)};
    }
    return {fallback, fallback};
}

// Each path the residency gives up is forgotten by the renderer and drawer before its texture and
// stored asset are released.
void ZoneArt::releaseDistantSprites(const game::World& world, const render::Camera& camera, std::int64_t now) {
    for (const std::string& path : m_residency.update(world, camera, now)) {
        m_worldRenderer.forgetImage(path);
        m_drawer.forgetImage(path);
        m_textures.release(path);
        m_assets->evict(path);
    }
}

}  // namespace talmire::app
