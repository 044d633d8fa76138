#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/AssetHandle.h"
#include "assets/HorseRideManifest.h"
#include "assets/LayerManifest.h"
#include "render/CharacterDrawer.h"
#include "render/MountedLayers.h"
#include "render/PaperdollLayers.h"
#include "render/Quad.h"
#include "render/TextureRegion.h"

namespace talmire::assets {
class AssetStore;
}

namespace talmire::render {

class TextureCache;
class TintCache;

// Draws layered characters, on foot and mounted. A change of look keeps showing the last
// complete look until every new layer image is ready, instead of flickering through partial
// ones. Owns no texture: images belong to the caches, whose owners outlive the drawer.
class PaperdollDrawer : public CharacterDrawer {
public:
    struct RideManifestEntry {
        assets::AssetHandle handle;
        std::optional<assets::HorseRideManifest> manifest;
        bool parsed = false;
    };

    struct LastDrawn {
        game::LayeredAppearance appearance;
        bool mounted = false;
        bool seenThisFrame = false;
    };

    PaperdollDrawer(assets::AssetStore* assets, TextureCache* textures, TintCache* tints);

    void beginFrame() override;
    CharacterDrawStatus draw(const CharacterDrawContext& context, DrawList& list) override;

    // The layer's image region (tinted when it has a mode and a tint that parses); null while
    // it is not drawable.
    const TextureRegion* layerRegion(const PaperdollLayer& layer);
    // Null until the ride manifest at the path is loaded and read.
    const assets::HorseRideManifest* rideManifest(const std::string& path);
    // Fills the sprites for a mounted character; true when every layer had a region.
    bool layoutMounted(const CharacterDrawContext& context, const game::LayeredAppearance& appearance,
                       const Camera::Point& pos);

    const MountFrameClock& mountClock() const { return m_mountClock; }
    const std::vector<PaperdollLayer>& layers() const { return m_layers; }
    // Drops the handle of an image the owner evicts.
    void forgetImage(const std::string& path) { m_images.erase(path); }

    // Set by the owner once the layer manifest is read, or marked failed when it is not.
    const assets::LayerManifest* manifest = nullptr;
    bool manifestFailed = false;
    // When set and false for a path, that layer is not drawable now.
    std::function<bool(const std::string&)> imageFilter;

private:
    bool layoutOnFoot(const CharacterDrawContext& context, const game::LayeredAppearance& appearance,
                      const Camera::Point& pos);
    bool placeLayers();
    bool anyImageFailed() const;
    void commit(const game::Character& character, const game::LayeredAppearance& appearance, bool mounted,
                DrawList& list);

    assets::AssetStore* m_assets;
    TextureCache* m_textures;
    TintCache* m_tints;
    std::unordered_map<std::string, RideManifestEntry> m_rideManifests;
    std::unordered_map<std::string, assets::AssetHandle> m_images;
    std::vector<Quad> m_sprites;
    std::vector<PaperdollLayer> m_layers;
    std::unordered_map<std::string, LastDrawn> m_lastDrawn;
    MountFrameClock m_mountClock;
};

}  // namespace talmire::render
