/*
 * Draws a layered character by turning its appearance into layers, finding each layer's region
 * through the texture and tint caches, and adding one quad per layer to the draw list only when
 * every region is ready. A mounted character is laid out mounted first and falls back to on foot.
 * When the current look is incomplete, the last complete look remembered for the character is
 * drawn, if it was in the same mounted state. beginFrame must run once per frame before draw; it
 * drops the remembered look of characters not seen since the previous beginFrame.
 */
#include "render/PaperdollDrawer.h"

#include "assets/AssetStore.h"
#include "core/Log.h"
#include "game/world/World.h"
#include "render/HexColor.h"
#include "render/Recolour.h"
#include "render/TextureCache.h"
#include "render/TintCache.h"

namespace talmire::render {

PaperdollDrawer::PaperdollDrawer(assets::AssetStore* assets, TextureCache* textures, TintCache* tints)
    : m_assets(assets), m_textures(textures), m_tints(tints) {}

void PaperdollDrawer::beginFrame() {
    if (m_tints != nullptr) m_tints->beginFrame();
    m_mountClock.beginFrame();
    // Erasing comes before the reset, so an entry survives only if draw or commit marked it since
    // the previous call.
    std::erase_if(m_lastDrawn, [](const auto& entry) { return !entry.second.seenThisFrame; });
    for (auto& [id, last] : m_lastDrawn) last.seenThisFrame = false;
}

const TextureRegion* PaperdollDrawer::layerRegion(const PaperdollLayer& layer) {
    const std::string& path = layer.source.image;
    // The filter is checked before any request, so this call asks the asset store nothing for a
    // filtered path.
    if (imageFilter && !imageFilter(path)) return nullptr;
    auto found = m_images.find(path);
    if (found == m_images.end()) {
        if (m_assets == nullptr) return nullptr;
        // The request is made once per path; later calls reuse the stored handle until forgetImage
        // drops it.
        found = m_images.emplace(path, m_assets->requestImage(path)).first;
    }
    // A tint that does not parse falls through to the untinted image rather than leaving the layer
    // undrawable.
    if (layer.source.mode != 0 && m_tints != nullptr) {
        if (auto colour = parseHexColor(layer.source.tint))
            return m_tints->get(found->second, *colour, layer.source.mode);
    }
    const TextureRegion* plain = m_textures != nullptr ? m_textures->get(found->second) : nullptr;
    // An untinted layer is also copied into the tint pages, so that a figure's layers share
    // their pages and draw in one batch rather than one per change of page; the image's own
    // region serves until the copy is there.
    if (plain != nullptr && m_tints != nullptr) {
        if (const TextureRegion* copy = m_tints->get(found->second, 0xffffffffu, kRecolourCopy)) return copy;
    }
    return plain;
}

const assets::HorseRideManifest* PaperdollDrawer::rideManifest(const std::string& path) {
    auto found = m_rideManifests.find(path);
    if (found == m_rideManifests.end()) {
        if (m_assets == nullptr) return nullptr;
        found = m_rideManifests.emplace(path, RideManifestEntry{m_assets->requestText(path), std::nullopt, false}).first;
    }
    RideManifestEntry& entry = found->second;
    // Parsing happens once, on the first call after the text stops pending; a failed load or a bad
    // manifest then leaves the entry without a manifest for good, and the warning is logged only
    // once.
    if (!entry.parsed && entry.handle.state() != assets::AssetState::Pending) {
        entry.parsed = true;
        if (const auto text = entry.handle.bytes()) {
            auto manifest = assets::readHorseRideManifest(*text);
            if (manifest) entry.manifest = std::move(*manifest);
            else core::log(core::kWarn, path + ": " + manifest.error());
        }
    }
    return entry.manifest ? &*entry.manifest : nullptr;
}

bool PaperdollDrawer::placeLayers() {
    m_sprites.clear();
    bool complete = true;
    for (const PaperdollLayer& layer : m_layers) {
        const TextureRegion* region = layerRegion(layer);
        if (region == nullptr) {
            complete = false;  // keep asking the rest, so that every image loads at once
            continue;
        }
        m_sprites.push_back(region->quad(layer.frame.x, layer.frame.y, layer.frame.w, layer.frame.h, layer.x,
                                         layer.y));
    }
    // An empty layer list counts as incomplete, so a figure with no layers falls back like one
    // still loading.
    return complete && !m_layers.empty();
}

bool PaperdollDrawer::anyImageFailed() const {
    for (const PaperdollLayer& layer : m_layers) {
        auto found = m_images.find(layer.source.image);
        // Only images already requested are checked; a layer stopped by the filter, or with no
        // asset store, has no handle and never counts as failed.
        if (found != m_images.end() && found->second.state() == assets::AssetState::Failed) return true;
    }
    return false;
}

bool PaperdollDrawer::layoutOnFoot(const CharacterDrawContext& context, const game::LayeredAppearance& appearance,
                                   const Camera::Point& pos) {
    const std::string animation =
        context.animation != nullptr && !context.animation->empty() ? *context.animation : "idle_down";
    // The caller must have checked that manifest is set; draw does so before any layout.
    m_layers = paperdollLayers(appearance, *manifest, animation, context.frame, pos.x, pos.y);
    return placeLayers();
}

bool PaperdollDrawer::layoutMounted(const CharacterDrawContext& context, const game::LayeredAppearance& appearance,
                                    const Camera::Point& pos) {
    const game::Character& c = *context.character;
    const game::MountRideLayers& tack = c.mount_ride_layers;
    m_layers.clear();
    // Every tack image and the ride meta path must be named, or mounted layout fails at once with
    // no layers and draw falls back to on foot.
    if (c.mount_spritesheet_id.empty() || tack.meta.empty() || tack.saddle.empty() || tack.bridle.empty() ||
        tack.reins.empty() || tack.front.empty())
        return false;
    const assets::HorseRideManifest* ride = rideManifest(tack.meta);
    if (ride == nullptr || context.world == nullptr || manifest == nullptr) return false;
    const game::Spritesheet* horse = context.world->spritesheets.find(c.mount_spritesheet_id);
    if (horse == nullptr) return false;
    // Static, so the reference below stays valid when the rider has no sheet.
    static const std::vector<game::ColliderShape> kNoShapes;
    const game::SpriteLookup rider = context.world->spritesheets.lookup(spriteStateOf(c));
    const std::vector<game::ColliderShape>& riderShapes = rider.sheet != nullptr ? rider.sheet->colliders : kNoShapes;
    const std::string animation = context.animation != nullptr ? *context.animation : std::string();

    bool gallop = false;
    // Gallop is chosen only once the gallop image's region is drawable; probing it through
    // layerRegion also requests it, and until then the walk is drawn.
    if (c.sprinting && animation.starts_with("walk_") && ride->gallop && !tack.gallop.empty()) {
        const PaperdollLayer probe{{"horse", horse->id, tack.gallop, "", 0}, {}, 0, 0};
        gallop = layerRegion(probe) != nullptr;
    }
    int frame = context.frame;
    // A gallop runs on its own clock at the manifest's frame length; any other state removes the
    // clock, so the next gallop starts at frame 1.
    if (gallop) frame = m_mountClock.gallopFrame(c.id, context.nowMs, ride->gallop->frameMs);
    else m_mountClock.remove(c.id);

    m_layers = mountedLayers(appearance, *manifest, *ride, tack, *horse, riderShapes, animation, frame, pos.x, pos.y,
                             gallop);
    // If the gallop layout comes out empty, the plain walk is laid out with the caller's frame
    // instead.
    if (gallop && m_layers.empty()) {
        m_layers = mountedLayers(appearance, *manifest, *ride, tack, *horse, riderShapes, animation, context.frame,
                                 pos.x, pos.y, false);
    }
    return placeLayers();
}

void PaperdollDrawer::commit(const game::Character& character, const game::LayeredAppearance& appearance,
                             bool mounted, DrawList& list) {
    for (const Quad& quad : m_sprites) list.add(quad);
    auto [it, created] = m_lastDrawn.try_emplace(character.id);
    LastDrawn& last = it->second;
    // The appearance is copied only when the entry is new or the look changed.
    if (created || !(last.appearance == appearance)) last.appearance = appearance;
    last.mounted = mounted;
    last.seenThisFrame = true;
}

CharacterDrawStatus PaperdollDrawer::draw(const CharacterDrawContext& context, DrawList& list) {
    const game::Character& c = *context.character;
    const Camera::Point pos = context.camera->worldToScreen(c.x, c.y);
    // beginLayer is called before any early return, so it runs even for a character that adds no
    // quads.
    list.beginLayer(context.depth, c.id);
    if (manifest == nullptr || !c.layered_appearance) {
        // Failed only when the manifest itself failed; a missing appearance, or a manifest not
        // read yet, gives Loading.
        return manifestFailed && manifest == nullptr ? CharacterDrawStatus::Failed : CharacterDrawStatus::Loading;
    }
    const game::LayeredAppearance& current = *c.layered_appearance;

    LastDrawn* last = nullptr;
    // Finding the entry marks it seen, so the last look survives the next beginFrame even when
    // nothing new is committed.
    if (auto found = m_lastDrawn.find(c.id); found != m_lastDrawn.end()) {
        last = &found->second;
        last->seenThisFrame = true;
    }

    bool failed = false;
    if (c.mounted) {
        if (layoutMounted(context, current, pos)) {
            commit(c, current, true, list);
            return CharacterDrawStatus::Drawn;
        }
        failed = anyImageFailed();
        if (last != nullptr && last->mounted) {
            // The previous look is laid out at the current position and frame, and its quads are
            // added without commit, so the remembered look is kept.
            const game::LayeredAppearance previous = last->appearance;
            if (layoutMounted(context, previous, pos)) {
                for (const Quad& quad : m_sprites) list.add(quad);
                return CharacterDrawStatus::DrawnLast;
            }
        }
    }

    if (layoutOnFoot(context, current, pos)) {
        commit(c, current, false, list);
        return CharacterDrawStatus::Drawn;
    }
    // The status is taken before the fallback layout, because that layout replaces m_layers, which
    // anyImageFailed reads.
    const CharacterDrawStatus status =
        failed || anyImageFailed() ? CharacterDrawStatus::Failed : CharacterDrawStatus::Loading;
    // A remembered mounted look is never drawn for a character now on foot, and a remembered
    // on-foot look never for a mounted one.
    if (last != nullptr && !last->mounted) {
        const game::LayeredAppearance previous = last->appearance;
        if (layoutOnFoot(context, previous, pos)) {
            for (const Quad& quad : m_sprites) list.add(quad);
            return CharacterDrawStatus::DrawnLast;
        }
    }
    return status;
}

}  // namespace talmire::render
