/*
 * Draws one frame of the world in two passes: the frame is cleared to the zone's background
 * colour, then a ground list is filled from the zone's tilemap or background spritesheet and
 * submitted, then an entity list is filled with zone objects, stations, zone items, characters and
 * effect sprites and submitted after it. Each entity opens a layer keyed by depthKey and its id,
 * and its alpha is scaled by a fade looked up by a prefixed key. Per-key animation state lives in
 * m_states and carries across frames, so makeCamera reads the steps the previous render left
 * there. Image handles are requested once per path and kept in m_images, and m_key is a scratch
 * buffer reused for state and fade keys. Each render calls clearFadeMarks before drawing anything
 * and pruneFades after the last fade of the frame.
 */
#include "render/WorldRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "assets/AssetStore.h"
#include "game/crafting/StationStore.h"
#include "game/world/World.h"
#include "render/HexColor.h"
#include "render/Renderer.h"
#include "render/SpriteDepth.h"
#include "render/TextureCache.h"
#include "render/TintCache.h"

namespace talmire::render {

namespace {

// Used when there is no current zone, and also when the zone's background colour fails to parse,
// through value_or.
constexpr std::uint32_t kOpaqueBlack = 0xff000000u;
constexpr std::uint32_t kHighlightColour = 0x001424ffu;  // RGB of the outline; alpha is added per frame

// Returns null only when the sheet has no animations. Most callers check that first and then
// dereference the result, while drawStations checks the pointer instead.
const game::SpriteAnimation* animationOrFirst(const game::Spritesheet& sheet, std::string_view name) {
    if (const game::SpriteAnimation* found = game::findAnimation(sheet, name)) return found;
    return sheet.animations.empty() ? nullptr : &sheet.animations.front();
}

// Precedence is the animation's own image, then the sheet's image, then the fallback. The result
// is a reference, so the fallback must outlive the caller's use of it, which is why drawZoneItem
// passes a static empty string.
const std::string& imageOf(const game::SpriteAnimation* animation, const game::Spritesheet* sheet,
                           const std::string& fallback) {
    if (animation != nullptr && !animation->image_path.empty()) return animation->image_path;
    if (sheet != nullptr && !sheet->image_path.empty()) return sheet->image_path;
    return fallback;
}

// The source rectangle comes from the frame's x, y, width and height, and it is placed at screen
// position x, y.
Quad frameQuad(const TextureRegion& region, const game::AnimationFrame& frame, double x, double y) {
    return region.quad(frame.x, frame.y, frame.width, frame.height, x, y);
}

// Uses the whole region as the source, at its full width and height.
Quad wholeQuad(const TextureRegion& region, double x, double y) { return region.quad(0, 0, region.w, region.h, x, y); }

}  // namespace

WorldRenderer::WorldRenderer(Renderer& renderer, assets::AssetStore& assets, TextureCache& textures)
    : m_renderer(renderer), m_assets(assets), m_textures(textures), m_ground(renderer) {
    // Sprites alternate between the image and tint atlas pages in depth order.
    m_entityList.setMergeBatches(true);
}

// Passing the tilemap that is already set returns early, so setTilemap runs only when the pointer
// changes.
void WorldRenderer::setGroundTilemap(const assets::GroundTilemap* tilemap) {
    if (tilemap == m_ground.tilemap()) return;
    m_ground.setTilemap(tilemap);
}

// Drops every per-key animation state, whether for characters, objects, stations or items, and
// detaches the tilemap. Fades and requested image handles are left as they are.
void WorldRenderer::clearGround() {
    m_states.clear();
    m_ground.setTilemap(nullptr);
}

// The first call for a path asks the asset store for the image. Later calls for the same path
// return the stored handle without asking again.
const assets::AssetHandle& WorldRenderer::imageHandle(const std::string& path) {
    auto found = m_images.find(path);
    if (found == m_images.end()) found = m_images.emplace(path, m_assets.requestImage(path)).first;
    return found->second;
}

// Unlike imageHandle, this never requests anything. It yields null for a path that was never asked
// for.
const assets::AssetHandle* WorldRenderer::heldImage(const std::string& path) const {
    auto found = m_images.find(path);
    return found == m_images.end() ? nullptr : &found->second;
}

// The filter is checked before imageHandle, so a rejected path is never requested and never enters
// m_images. Null also comes back whenever the texture cache has no region for the handle.
const TextureRegion* WorldRenderer::imageRegion(const std::string& path) {
    if (m_imageFilter && !m_imageFilter(path)) return nullptr;
    return m_textures.get(imageHandle(path));
}

// Falls back to step 1 when this character has no recorded render state.
std::int32_t WorldRenderer::shownStep(const game::Character& character) const {
    auto found = m_states.find(kCharacterPrefix + character.id);
    return found == m_states.end() ? 1 : found->second.step;
}

// Fast path: when the caller is ready and no fades are tracked, a default FadeResult is returned
// without building the key. Otherwise m_key is overwritten here, so any caller that used m_key for
// frameFor must be done with it first.
FadeResult WorldRenderer::fade(const char* prefix, const std::string& id, bool ready, std::int64_t now) {
    if (ready && m_fades.empty()) return {};
    m_key.assign(prefix).append(id);
    return fadeFor(m_fades, m_key, ready, now);
}

// Forwards to the free function of the same name, passing this renderer's state map.
const game::AnimationFrame* WorldRenderer::frameFor(const std::string& key, const game::Spritesheet& sheet,
                                                    const game::SpriteAnimation& animation, std::int32_t givenStep,
                                                    bool tick, std::int64_t now) {
    return render::frameFor(m_states, key, sheet, animation, givenStep, tick, now);
}

// The camera follows the player's own character. Its frame size comes from the step the previous
// render stored in m_states, or from the character's sprite state when there is none. When no
// frame can be found, the last known size is kept, and with no own character the position stays at
// 0, 0 while the old frame size is still reported.
Camera WorldRenderer::makeCamera(const game::World& world, std::int32_t screenWidth, std::int32_t screenHeight) {
    Camera camera{screenWidth, screenHeight, 0, 0, 0, 0, 1.0};
    const game::Character* own = world.myCharacter();
    if (own != nullptr) {
        const game::SpriteState state = spriteStateOf(*own);
        const game::SpriteLookup lookup = world.spritesheets.lookup(state);
        auto rendered = m_states.find(kCharacterPrefix + own->id);
        const std::int64_t step = rendered != m_states.end() ? rendered->second.step : state.step;
        if (lookup.sheet != nullptr && !lookup.sheet->animations.empty()) {
            const game::SpriteAnimation* animation = animationOrFirst(*lookup.sheet, state.animation);
            if (const game::AnimationFrame* frame = frameOfStep(*animation, step)) {
                m_lastFrameWidth = frame->width;
                m_lastFrameHeight = frame->height;
            }
        }
        camera.x = own->x;
        camera.y = own->y;
    }
    camera.frameWidth = m_lastFrameWidth;
    camera.frameHeight = m_lastFrameHeight;
    return camera;
}

void WorldRenderer::render(DrawStats& stats, const game::World& world, const Camera& camera, std::int64_t now,
                           const std::vector<app::EffectSprite>& sprites) {
    // Computed once per frame, so every animation advanced during this render sees the same tick.
    const bool tick = m_tick.tick(now);
    if (m_characterDrawer != nullptr) m_characterDrawer->beginFrame();
    clearFadeMarks();
    m_loadingMarkers.clear();
    // Resetting this flag makes fixedFootprints rebuild at most once per frame, and only if some
    // station asks for it.
    m_fixedFootprintsBuilt = false;

    // A linear scan for the current zone. The pointer stays null when no zone id matches.
    const game::Zone* zone = nullptr;
    for (const game::Zone& candidate : world.zones) {
        if (candidate.id == world.currentZoneId) {
            zone = &candidate;
            break;
        }
    }
    m_renderer.clear(zone != nullptr ? parseHexColor(zone->background_color).value_or(kOpaqueBlack) : kOpaqueBlack);

    m_groundList.clear();
    // A zone that names a ground tilemap never falls back to its background spritesheet. If
    // m_ground has no tilemap, or the atlas region isn't ready, the ground list simply stays empty
    // this frame.
    if (zone != nullptr) {
        if (!zone->ground_tilemap.empty()) {
            if (const assets::GroundTilemap* map = m_ground.tilemap()) {
                if (const TextureRegion* tileset = imageRegion(map->atlas)) m_ground.draw(*tileset, camera, now, m_groundList);
            }
        } else if (!zone->background_spritesheet_id.empty()) {
            if (const game::Spritesheet* sheet = world.spritesheets.find(zone->background_spritesheet_id)) {
                // An empty name yields the first animation unless findAnimation matches it.
                // Because the fallback passed to imageOf is the sheet's own image, a null
                // animation still resolves to that image.
                const game::SpriteAnimation* animation = animationOrFirst(*sheet, "");
                const std::string& image = imageOf(animation, sheet, sheet->image_path);
                if (!image.empty()) {
                    if (const TextureRegion* region = imageRegion(image))
                        m_background.draw(*sheet, *region, camera, now, m_groundList);
                }
            }
        }
    }
    // The ground list is built and submitted before the entity list is filled, so ground and
    // entities go to the renderer as separate submissions.
    const auto screenW = static_cast<float>(camera.screenWidth);
    const auto screenH = static_cast<float>(camera.screenHeight);
    m_groundList.build(screenW, screenH);
    stats += m_renderer.submit(m_groundList);

    m_entityList.clear();
    drawZoneObjects(world, camera, tick, now);
    drawStations(world, camera, tick, now);
    for (const game::ZoneItem& item : world.zoneItems) drawZoneItem(world, item, camera, tick, now);
    for (const auto& [id, character] : world.characters) drawCharacter(world, character, camera, tick, now);
    // The index makes each effect sprite's layer id unique within this frame.
    for (std::size_t i = 0; i < sprites.size(); ++i) drawEffectSprite(sprites[i], i, camera);

    // Runs after every fade call of the frame, once all characters, stations, items and objects
    // have been drawn.
    pruneFades();
    m_entityList.build(screenW, screenH);
    stats += m_renderer.submit(m_entityList);
}

// An empty image counts as ready and draws nothing. A region that isn't ready records a not-ready
// fade and also opens no layer. Otherwise the sprite gets one layer whose alpha is scaled by the
// fade. The sort line is built from y, the explicit offset, the colliders or the region height,
// plus extraOffset.
FadeResult WorldRenderer::drawSprite(const std::string& id, const char* prefix, double x, double y, double z,
                                     std::optional<double> explicitOffset,
                                     const std::vector<game::ColliderShape>* shapes, const std::string& image,
                                     const game::AnimationFrame* frame, const Camera& camera, std::int64_t now,
                                     double rotation, double extraOffset) {
    if (image.empty()) return fade(prefix, id, true, now);
    const TextureRegion* region = imageRegion(image);
    const FadeResult faded = fade(prefix, id, region != nullptr, now);
    if (region == nullptr) return faded;

    const double sortY = sortLineY(y, explicitOffset, shapes, region->h) + extraOffset;
    const Camera::Point p = camera.worldToScreen(x, y);
    Quad quad;
    if (frame != nullptr) {
        quad = frameQuad(*region, *frame, p.x, p.y);
    } else if (rotation != 0 || std::isnan(rotation)) {
        const double w = region->w;
        const double h = region->h;
        const double cx = p.x + w / 2;
        const double cy = p.y + h / 2;
        quad = wholeQuad(*region, cx - h / 2, cy - w / 2);
        quad.rotation = static_cast<float>(rotation);
        quad.pivotX = static_cast<float>(cx);
        quad.pivotY = static_cast<float>(cy);
    } else {
        quad = wholeQuad(*region, p.x, p.y);
    }
    m_entityList.beginLayer(depthKey(z, sortY), id);
    m_entityList.add(quad);
    m_entityList.scaleLastLayerAlpha(faded.alpha);
    return faded;
}

// A non-empty spritesheet gives an animated frame from the object's state. Anything else is drawn
// from image_filepath as a whole image, still using the sheet's colliders when a sheet exists.
void WorldRenderer::drawZoneObjects(const game::World& world, const Camera& camera, bool tick, std::int64_t now) {
    for (const game::ZoneObject& object : world.zoneObjects) {
        const game::Spritesheet* sheet = object.spritesheet ? &*object.spritesheet : nullptr;
        if (sheet != nullptr && !sheet->animations.empty()) {
            const game::SpriteAnimation* animation = animationOrFirst(*sheet, "");
            // m_key serves here as the state key for frameFor. The fade inside drawSprite
            // overwrites it afterwards, once frameFor is finished with it.
            m_key.assign(kObjectPrefix).append(object.id);
            const game::AnimationFrame* frame = frameFor(m_key, *sheet, *animation, 1, tick, now);
            drawSprite(object.id, kObjectPrefix, object.x, object.y, object.z, object.y_sort_offset, &sheet->colliders,
                       imageOf(animation, sheet, object.image_filepath), frame, camera, now, 0, 0);
        } else {
            drawSprite(object.id, kObjectPrefix, object.x, object.y, object.z, object.y_sort_offset,
                       sheet != nullptr ? &sheet->colliders : nullptr, object.image_filepath, nullptr, camera, now,
                       game::parseTrimmedPositive(object), 0);
        }
    }
}

void WorldRenderer::drawStations(const game::World& world, const Camera& camera, bool tick, std::int64_t now) {
    for (const auto& [id, station] : world.stations.stations()) {
        const game::Spritesheet* sheet =
            station.spritesheet_id.empty() ? nullptr : world.spritesheets.find(station.spritesheet_id);
        // The station's state name, worked out from its timer and now, chooses the animation, and
        // animationOrFirst falls back to the first one.
        const std::string state = game::stationStateName(station, world.stations.findTimer(id), now);
        const game::SpriteAnimation* animation = sheet != nullptr ? animationOrFirst(*sheet, state) : nullptr;
        const game::AnimationFrame* frame = nullptr;
        if (animation != nullptr) {
            m_key.assign(kStationPrefix).append(id);
            frame = frameFor(m_key, *sheet, *animation, 1, tick, now);
        }
        const std::string& spriteImage = imageOf(animation, sheet, station.image_filepath);
        // The base image comes from image_filepath whether or not there is a sheet. Its size feeds
        // both the footprint and the default sort line.
        const TextureRegion* base = station.image_filepath.empty() ? nullptr : imageRegion(station.image_filepath);
        const double baseW = base != nullptr ? base->w : 0;
        const double baseH = base != nullptr ? base->h : 0;

        const std::vector<game::ColliderShape>* shapes = sheet != nullptr ? &sheet->colliders : nullptr;
        double sortY = sortLineY(station.y, std::nullopt, shapes,
                                 base != nullptr ? std::optional<double>(baseH) : std::nullopt);
        game::Bounds box = game::stationFootprint(station, baseW, baseH);

        // This applies only to fixed stations without colliders. The footprint is resized to the
        // animated frame, and the sort line moves to whatever bottom footprintBottom finds among
        // the fixed zone-object footprints.
        if (station.is_fixed && (shapes == nullptr || shapes->empty())) {
            if (frame != nullptr) box = game::stationFootprint(station, frame->width, frame->height);
            if (auto bottom = footprintBottom(box, fixedFootprints(world))) sortY = *bottom;
        }

        // The sheet image is requested only when a frame exists, so unanimated stations never
        // request it.
        const TextureRegion* spriteRegion = frame != nullptr ? imageRegion(spriteImage) : nullptr;
        const StationArt art{base, frame, spriteRegion, box, sortY};
        if (station.kind == game::StationKind::FarmPlot) {
            drawFarmPlot(id, station, art, camera, now);
        } else {
            drawPlacedStation(id, station, art, camera, now);
        }
    }
}

// A lazy cache valid for one frame. Colliders marked allow_farming are skipped, and every other
// collider of every zone object is moved to that object's position and reduced to its bounds.
const std::vector<game::Bounds>& WorldRenderer::fixedFootprints(const game::World& world) {
    if (!m_fixedFootprintsBuilt) {
        m_fixedFootprintsBuilt = true;
        m_fixedFootprints.clear();
        for (const game::ZoneObject& object : world.zoneObjects) {
            if (!object.spritesheet) continue;
            for (const game::ColliderShape& shape : object.spritesheet->colliders) {
                if (shape.allow_farming) continue;
                m_fixedFootprints.push_back(game::shapeBounds(game::translateShape(shape, object.x, object.y)));
            }
        }
    }
    return m_fixedFootprints;
}

// The plot's soil, and the crop growing on it as a layer of its own once it has sprouted.
void WorldRenderer::drawFarmPlot(const std::string& id, const game::Station& station, const StationArt& art,
                                 const Camera& camera, std::int64_t now) {
    const auto& [base, frame, spriteRegion, box, sortY] = art;
    // The soil layer uses depth 1, while the sprouted crop and placed stations use depth 2.
    m_entityList.beginLayer(depthKey(1, sortY), id);
    const bool baseDrawn = base != nullptr;
    if (baseDrawn) {
        const Camera::Point p = camera.worldToScreen(box.x, box.y);
        m_entityList.add(wholeQuad(*base, p.x, p.y));
    }
    // With no frame, only the soil is shown. Its alpha is forced to 0 when no base was drawn.
    if (frame == nullptr) {
        const FadeResult baseFade = fade(kStationPrefix, id, baseDrawn, now);
        m_entityList.scaleLastLayerAlpha(baseDrawn ? baseFade.alpha : 0);
        return;
    }
    // The crop is centred horizontally on the box, with its bottom at the box's vertical middle.
    // For a box (0,0,64,64) and a 32×48 frame, the crop sits at (16,-16).
    const double cropX = box.x + (box.w - frame->width) / 2;
    const double cropY = box.y + box.h / 2 - frame->height;
    const Camera::Point crop = camera.worldToScreen(cropX, cropY);
    // A sprouted crop gets its own ":plant" layer and fade, so the soil can appear while the crop
    // is still loading. An unsprouted crop shares the soil layer, and that layer stays hidden
    // until both images are ready.
    if (station.growth_stage > 0) {
        const FadeResult baseFade = fade(kStationPrefix, id, baseDrawn, now);
        m_entityList.scaleLastLayerAlpha(baseDrawn ? baseFade.alpha : 0);
        m_entityList.beginLayer(depthKey(2, sortY), id + ":plant");
        if (spriteRegion != nullptr) m_entityList.add(frameQuad(*spriteRegion, *frame, crop.x, crop.y));
        const FadeResult cropFade = fade(kStationPrefix, id + ":plant", spriteRegion != nullptr, now);
        m_entityList.scaleLastLayerAlpha(spriteRegion != nullptr ? cropFade.alpha : 0);
    } else {
        if (spriteRegion != nullptr) m_entityList.add(frameQuad(*spriteRegion, *frame, crop.x, crop.y));
        const bool ready = baseDrawn && spriteRegion != nullptr;
        const FadeResult faded = fade(kStationPrefix, id, ready, now);
        m_entityList.scaleLastLayerAlpha(ready ? faded.alpha : 0);
    }
}

// An animated frame takes precedence over the base image. When there is a frame but its region
// isn't ready, nothing is drawn even if the base is ready, and the layer's alpha becomes 0.
void WorldRenderer::drawPlacedStation(const std::string& id, const game::Station& station, const StationArt& art,
                                      const Camera& camera, std::int64_t now) {
    const auto& [base, frame, spriteRegion, box, sortY] = art;
    m_entityList.beginLayer(depthKey(2, sortY), id);
    bool drawn = false;
    if (frame != nullptr) {
        if (spriteRegion != nullptr) {
            // The footprint is recomputed from the frame's size, not from the base image's size
            // used to build art.box.
            const game::Bounds at = game::stationFootprint(station, frame->width, frame->height);
            const Camera::Point p = camera.worldToScreen(at.x, at.y);
            m_entityList.add(frameQuad(*spriteRegion, *frame, p.x, p.y));
            drawn = true;
        }
    } else if (base != nullptr) {
        const Camera::Point p = camera.worldToScreen(box.x, box.y);
        m_entityList.add(wholeQuad(*base, p.x, p.y));
        drawn = true;
    }
    const FadeResult faded = fade(kStationPrefix, id, drawn, now);
    m_entityList.scaleLastLayerAlpha(drawn ? faded.alpha : 0);
}

// Items without an animated frame go through drawSprite using the whole image_filepath. Animated
// items are centred on their position and sorted by the bottom of their box.
void WorldRenderer::drawZoneItem(const game::World& world, const game::ZoneItem& item, const Camera& camera,
                                 bool tick, std::int64_t now) {
    const game::Spritesheet* sheet =
        item.spritesheet_id.empty() ? nullptr : world.spritesheets.find(item.spritesheet_id);
    const game::SpriteAnimation* animation = nullptr;
    const game::AnimationFrame* frame = nullptr;
    if (sheet != nullptr && !sheet->animations.empty()) {
        animation = animationOrFirst(*sheet, "");
        m_key.assign(kItemPrefix).append(item.id);
        frame = frameFor(m_key, *sheet, *animation, 1, tick, now);
    }
    if (frame == nullptr) {
        drawSprite(item.id, kItemPrefix, item.x, item.y, item.z, std::nullopt, nullptr, item.image_filepath, nullptr,
                   camera, now, 0, 0);
        return;
    }
    const game::Bounds box{item.x - frame->width / 2, item.y - frame->height / 2, frame->width, frame->height};
    m_entityList.beginLayer(depthKey(item.z, box.y + box.h), item.id);
    // Static, because imageOf returns a reference to its fallback. In this branch image_filepath
    // is never used.
    static const std::string kNone;
    const std::string& image = imageOf(animation, sheet, kNone);
    const TextureRegion* region = image.empty() ? nullptr : imageRegion(image);
    if (region != nullptr) {
        const Camera::Point p = camera.worldToScreen(box.x, box.y);
        m_entityList.add(frameQuad(*region, *frame, p.x, p.y));
    }
    const FadeResult faded = fade(kItemPrefix, item.id, region != nullptr, now);
    m_entityList.scaleLastLayerAlpha(region != nullptr ? faded.alpha : 0);
}

void WorldRenderer::drawCharacter(const game::World& world, const game::Character& character, const Camera& camera,
                                  bool tick, std::int64_t now) {
    const game::SpriteState state = spriteStateOf(character);
    const game::SpriteLookup lookup = world.spritesheets.lookup(state);
    const std::string key = kCharacterPrefix + character.id;
    const game::SpriteAnimation* animation = nullptr;
    const game::AnimationFrame* frame = nullptr;
    std::int32_t step = 1;
    if (lookup.sheet != nullptr && !lookup.sheet->animations.empty()) {
        animation = animationOrFirst(*lookup.sheet, state.animation);
        // Creates the state on first use. setAnimation takes the wanted animation and step, and
        // advance then moves the step using the animation's step count and the sheet's frame_ms.
        RenderState& rendered = m_states[key];
        rendered.setAnimation(state.animation, state.step);
        rendered.advance(static_cast<std::int32_t>(animation->steps.size()), lookup.sheet->frame_ms, tick, now);
        step = rendered.step;
        frame = frameOfStep(*animation, step);
    } else if (auto found = m_states.find(key); found != m_states.end()) {
        step = found->second.step;
    }
    const std::vector<game::ColliderShape>* shapes = lookup.sheet != nullptr ? &lookup.sheet->colliders : nullptr;

    // Paperdoll characters are layered by the character drawer. Without a drawer an empty layer is
    // still opened, the status stays Loading, and a loading marker is added.
    if (character.usesPaperdoll()) {
        const double sortY = sortLineY(character.y, std::nullopt, shapes, std::nullopt);
        const double depth = depthKey(character.z, sortY);
        CharacterDrawStatus status = CharacterDrawStatus::Loading;
        if (m_characterDrawer != nullptr) {
            status = m_characterDrawer->draw({&world, &character, &camera, step, &state.animation, depth, now},
                                             m_entityList);
        } else {
            m_entityList.beginLayer(depth, character.id);
        }
        // Both Drawn and DrawnLast count as drawn. DrawnLast drops the fade instead of scaling the
        // last layer, and Failed marks the loading marker as failed.
        const bool drawn = status == CharacterDrawStatus::Drawn || status == CharacterDrawStatus::DrawnLast;
        const FadeResult faded = fade(kCharacterPrefix, character.id, drawn, now);
        if (status == CharacterDrawStatus::Drawn) m_entityList.scaleLastLayerAlpha(faded.alpha);
        else if (status == CharacterDrawStatus::DrawnLast) dropFade(key);
        if (drawn) dimAndOffset(character.id, camera);
        else addLoadingMarker(character, frame, shapes, faded.waitedMs, status == CharacterDrawStatus::Failed);
        return;
    }

    const std::string& image = imageOf(animation, lookup.sheet, character.image_filepath);
    // A mount's sort line is lifted by half a unit against what its y alone would give.
    const double lift = character.type == "npc_mount" ? -0.5 : 0;
    FadeResult faded;
    bool drawn = false;
    if (!image.empty()) {
        const TextureRegion* region = imageRegion(image);
        faded = fade(kCharacterPrefix, character.id, region != nullptr, now);
        if (region != nullptr) {
            const double sortY = sortLineY(character.y, std::nullopt, shapes, region->h) + lift;
            const Camera::Point p = camera.worldToScreen(character.x, character.y);
            m_entityList.beginLayer(depthKey(character.z, sortY), character.id);
            m_entityList.add(frame != nullptr ? frameQuad(*region, *frame, p.x, p.y) : wholeQuad(*region, p.x, p.y));
            m_entityList.scaleLastLayerAlpha(faded.alpha);
            drawn = true;
        }
    } else {
        // With no image the character counts as ready, and no layer is opened for it.
        faded = fade(kCharacterPrefix, character.id, true, now);
    }
    // While the fade is still waiting, a loading marker is shown, and the highlight and dim steps
    // are skipped.
    if (faded.waiting) {
        // Only an image that was asked for can have failed; a filtered one is never requested here.
        const assets::AssetHandle* held = heldImage(image);
        const bool failed = held != nullptr && held->state() == assets::AssetState::Failed;
        addLoadingMarker(character, frame, shapes, faded.waitedMs, failed);
        return;
    }
    // A character without an image began no layer: the last one belongs to someone else.
    if (!drawn) return;
    // The outline goes into this character's layer, which is the last layer at this point, and
    // then dimAndOffset acts on that same layer.
    drawHighlight(character.id, image, frame, character.x, character.y, faded.alpha, camera);
    dimAndOffset(character.id, camera);
}

// Acts on the last layer, so it must run straight after the character's own layer is filled.
// Offsets are multiplied by the zoom to turn world units into screen pixels.
void WorldRenderer::dimAndOffset(const std::string& id, const Camera& camera) {
    if (id == dimmedId && dimAlpha < 1) m_entityList.scaleLastLayerAlpha(dimAlpha);
    auto offset = m_drawOffsets.find(id);
    if (offset != m_drawOffsets.end()) {
        m_entityList.translateLastLayer(static_cast<float>(offset->second.dx * camera.zoom),
                                        static_cast<float>(offset->second.dy * camera.zoom));
    }
}

void WorldRenderer::addLoadingMarker(const game::Character& character, const game::AnimationFrame* frame,
                                     const std::vector<game::ColliderShape>* shapes, std::int64_t waitedMs,
                                     bool failed) {
    // Uses a 64×64 box when no frame is known. The marker's x is the character's x plus half that
    // width.
    const double width = frame != nullptr ? frame->width : 64;
    const double height = frame != nullptr ? frame->height : 64;
    m_loadingMarkers.push_back({character.id, character.x + width / 2,
                                sortLineY(character.y, std::nullopt, shapes, height), waitedMs, failed});
}

// This requires the tint cache, a highlight entry above 0 (NaN is rejected by the negated
// comparison) and a silhouette region that is ready. Eight silhouette copies are offset by
// m=2·zoom on the axes and by 0.7·m on the diagonals.
void WorldRenderer::drawHighlight(const std::string& id, const std::string& image, const game::AnimationFrame* frame,
                                  double x, double y, double alpha, const Camera& camera) {
    if (m_tints == nullptr || m_highlights.empty() || image.empty()) return;
    auto intensity = m_highlights.find(id);
    if (intensity == m_highlights.end() || !(intensity->second > 0)) return;
    const TextureRegion* silhouette = m_tints->get(imageHandle(image), 0xffffffffu, 3);
    if (silhouette == nullptr) return;

    const Camera::Point p = camera.worldToScreen(x, y);
    const double m = 2 * camera.zoom;
    const double d = 0.7 * m;
    const std::array<std::pair<double, double>, 8> offsets = {
        {{m, 0}, {-m, 0}, {0, m}, {0, -m}, {d, d}, {-d, d}, {d, -d}, {-d, -d}}};
    // With alpha 1, intensity 1 and zoom 1, this gives a=0.6, an alpha byte of 153, a colour of
    // 0x991424ff, and offsets of 2 and 1.4.
    const double a = std::clamp(alpha * intensity->second * 0.6, 0.0, 1.0);
    const auto alphaByte = static_cast<std::uint32_t>(std::lround(a * 255));
    std::array<Quad, 8> outline;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const double qx = p.x + offsets[i].first;
        const double qy = p.y + offsets[i].second;
        outline[i] = frame != nullptr ? frameQuad(*silhouette, *frame, qx, qy) : wholeQuad(*silhouette, qx, qy);
        outline[i].colour = kHighlightColour | (alphaByte << 24);
    }
    // Prepended so the outline copies come before the sprite's own quad in the same layer.
    m_entityList.prependToLastLayer(outline);
}

// Effect sprites get no fade. They are skipped when there is no sheet, the image is empty or the
// region isn't ready. The first animation's image wins over the sheet's, and the rotation pivots
// on the centre of the given frame.
void WorldRenderer::drawEffectSprite(const app::EffectSprite& sprite, std::size_t index, const Camera& camera) {
    if (!sprite.sheet) return;
    const game::Spritesheet& sheet = *sprite.sheet;
    const std::string& image = !sheet.animations.empty() && !sheet.animations.front().image_path.empty()
                                   ? sheet.animations.front().image_path
                                   : sheet.image_path;
    if (image.empty()) return;
    const TextureRegion* region = imageRegion(image);
    if (region == nullptr) return;
    const double sortY = sortLineY(sprite.y, std::nullopt, &sheet.colliders, region->h);
    const Camera::Point p = camera.worldToScreen(sprite.x, sprite.y);
    Quad quad = frameQuad(*region, sprite.frame, p.x, p.y);
    quad.rotation = static_cast<float>(sprite.rotation);
    quad.pivotX = static_cast<float>(p.x + sprite.frame.width / 2);
    quad.pivotY = static_cast<float>(p.y + sprite.frame.height / 2);
    // The layer id depends on the position in the list, so the same effect can get a different id
    // when the list changes.
    m_entityList.beginLayer(depthKey(sprite.depth, sortY), "spell:" + std::to_string(index));
    m_entityList.add(quad);
}

}  // namespace talmire::render
