#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/AssetHandle.h"
#include "assets/GroundTilemap.h"
#include "game/combat/EffectSprite.h"
#include "game/world/Zone.h"
#include "game/sprites/Spritesheet.h"
#include "render/BackgroundLayer.h"
#include "render/Camera.h"
#include "render/CharacterDrawer.h"
#include "render/DrawList.h"
#include "render/DrawStats.h"
#include "render/GroundLayer.h"
#include "render/RenderState.h"
#include "render/TextureRegion.h"

namespace talmire::assets {
class AssetStore;
}

namespace talmire::game {
class World;
struct Station;
}

namespace talmire::render {

class Renderer;
class TextureCache;
class TintCache;

// Where a character that could not be drawn yet stands, for the loading motes.
struct LoadingMarker {
    std::string id;
    double x = 0;  // world x of the sprite's horizontal centre
    double sortY = 0;
    std::int64_t waitedMs = 0;
    bool failed = false;  // the sprite cannot be loaded
};

struct DrawOffset {
    double dx = 0;
    double dy = 0;
};

// Draws one frame of the zone: the clear colour, the ground, then zone objects, stations,
// items, characters and spell visuals as one list sorted by depth, so that things further down
// the screen cover things further up. Main thread only.
class WorldRenderer {
public:
    WorldRenderer(Renderer& renderer, assets::AssetStore& assets, TextureCache& textures);
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    void setCharacterDrawer(CharacterDrawer* drawer) { m_characterDrawer = drawer; }
    void setTintCache(TintCache* tints) { m_tints = tints; }
    // When set and false for a path, that image is not used now.
    void setImageFilter(std::function<bool(const std::string&)> filter) { m_imageFilter = std::move(filter); }
    // The tilemap is borrowed; a zone change clears it.
    void setGroundTilemap(const assets::GroundTilemap* tilemap);
    // Also forgets every render state.
    void clearGround();

    void setHighlights(std::unordered_map<std::string, double> intensities) { m_highlights = std::move(intensities); }
    void setDrawOffsets(std::unordered_map<std::string, DrawOffset> offsets) { m_drawOffsets = std::move(offsets); }

    // Draws into whatever render target is current and adds both lists' statistics.
    void render(DrawStats& stats, const game::World& world, const Camera& camera, std::int64_t now,
                const std::vector<app::EffectSprite>& sprites);
    // Follows the middle of the own character's sprite.
    Camera makeCamera(const game::World& world, std::int32_t screenWidth, std::int32_t screenHeight);

    // The image's region, requested on first use; null while filtered out or not loaded.
    const TextureRegion* imageRegion(const std::string& path);
    // The step shown for a character, 1 when it has not been drawn.
    std::int32_t shownStep(const game::Character& character) const;

    const std::vector<LoadingMarker>& loadingMarkers() const { return m_loadingMarkers; }
    const DrawList& groundList() const { return m_groundList; }
    const DrawList& entityList() const { return m_entityList; }
    const SpriteFades& fades() const { return m_fades; }
    // Drops the handle of an image the owner evicts.
    void forgetImage(const std::string& path) { m_images.erase(path); }

    // The own character, dimmed by the scene; set every frame.
    std::string dimmedId;
    double dimAlpha = 1.0;

    FadeResult fade(const char* prefix, const std::string& id, bool ready, std::int64_t now);
    void clearFadeMarks() { render::clearFadeMarks(m_fades); }
    void pruneFades() { render::pruneFades(m_fades); }
    void dropFade(const std::string& key) { render::dropFade(m_fades, key); }
    const game::AnimationFrame* frameFor(const std::string& key, const game::Spritesheet& sheet,
                                         const game::SpriteAnimation& animation, std::int32_t givenStep, bool tick,
                                         std::int64_t now);

private:
    FadeResult drawSprite(const std::string& id, const char* prefix, double x, double y, double z,
                          std::optional<double> explicitOffset, const std::vector<game::ColliderShape>* shapes,
                          const std::string& image, const game::AnimationFrame* frame, const Camera& camera,
                          std::int64_t now, double rotation, double extraOffset);
    void drawZoneObjects(const game::World& world, const Camera& camera, bool tick, std::int64_t now);
    void drawStations(const game::World& world, const Camera& camera, bool tick, std::int64_t now);
    // What a station is drawn from: its image, its animation's frame and that frame's image, where
    // it stands and the line it sorts by.
    struct StationArt {
        const TextureRegion* base = nullptr;
        const game::AnimationFrame* frame = nullptr;
        const TextureRegion* spriteRegion = nullptr;
        game::Bounds box;
        double sortY = 0;
    };
    void drawFarmPlot(const std::string& id, const game::Station& station, const StationArt& art,
                      const Camera& camera, std::int64_t now);
    void drawPlacedStation(const std::string& id, const game::Station& station, const StationArt& art,
                           const Camera& camera, std::int64_t now);
    // The footprints of the zone objects that fixed stations without colliders sort against.
    const std::vector<game::Bounds>& fixedFootprints(const game::World& world);
    void drawZoneItem(const game::World& world, const game::ZoneItem& item, const Camera& camera, bool tick,
                      std::int64_t now);
    void drawCharacter(const game::World& world, const game::Character& character, const Camera& camera, bool tick,
                       std::int64_t now);
    void drawHighlight(const std::string& id, const std::string& image, const game::AnimationFrame* frame, double x,
                       double y, double alpha, const Camera& camera);
    void drawEffectSprite(const app::EffectSprite& sprite, std::size_t index, const Camera& camera);
    void dimAndOffset(const std::string& id, const Camera& camera);
    void addLoadingMarker(const game::Character& character, const game::AnimationFrame* frame,
                          const std::vector<game::ColliderShape>* shapes, std::int64_t waitedMs, bool failed);
    // Requests the image when no handle is held.
    const assets::AssetHandle& imageHandle(const std::string& path);
    // The handle held for the image, without requesting it; null when there is none.
    const assets::AssetHandle* heldImage(const std::string& path) const;

    Renderer& m_renderer;
    assets::AssetStore& m_assets;
    TextureCache& m_textures;
    CharacterDrawer* m_characterDrawer = nullptr;
    std::function<bool(const std::string&)> m_imageFilter;
    std::unordered_map<std::string, DrawOffset> m_drawOffsets;
    TintCache* m_tints = nullptr;
    std::unordered_map<std::string, double> m_highlights;
    GroundLayer m_ground;
    BackgroundLayer m_background;
    AnimationTick m_tick;
    RenderStates m_states;
    std::unordered_map<std::string, assets::AssetHandle> m_images;
    double m_lastFrameWidth = 0;
    double m_lastFrameHeight = 0;
    DrawList m_groundList;
    DrawList m_entityList;
    SpriteFades m_fades;
    std::vector<LoadingMarker> m_loadingMarkers;
    std::vector<game::Bounds> m_fixedFootprints;  // built at most once per pass
    bool m_fixedFootprintsBuilt = false;
    std::string m_key;  // scratch for prefixed keys
};

// Prefixes of the render state and fade keys.
inline constexpr const char* kObjectPrefix = "o:";
inline constexpr const char* kStationPrefix = "s:";
inline constexpr const char* kItemPrefix = "i:";
inline constexpr const char* kCharacterPrefix = "c:";

}  // namespace talmire::render
