/*
 * Builds the layers of a character riding a horse, and keeps per-character gallop clocks that pick
 * the gallop frame. mountedLayers chooses idle, walk or gallop. It moves the horse by the offset
 * between the rider's and the horse's first collider feet, stacks the tack on one ride rect, seats
 * each rider layer on the saddle point and ends with the front piece. rideFrameIndex wraps any
 * frame number onto its list. MountFrameClock needs beginFrame once per drawn frame, before
 * gallopFrame stamps the characters that gallop in it.
 */
#include "render/MountedLayers.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/world/SpritesheetRegistry.h"

namespace talmire::render {

namespace {

// A sheet's frame coordinate in whole pixels, cut toward zero; none when it is not finite or
// does not fit an int.
std::optional<int> wholePixels(double value) {
    // The negated test also rejects NaN, whose comparisons are all false; the bounds lie one past
    // the int range, so every value strictly between them cuts toward zero into an int.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

void MountFrameClock::beginFrame() {
    // During a frame m_generation is the value gallopFrame stamps, so this drops every entry not
    // stamped since the last beginFrame; a later gallopFrame for it creates it afresh with startMs
    // = now.
    std::erase_if(m_entries, [this](const auto& entry) { return entry.second.generation < m_generation; });
    ++m_generation;
}

int MountFrameClock::gallopFrame(const std::string& characterId, std::int64_t nowMs, int frameMs) {
    auto [it, created] = m_entries.try_emplace(characterId);
    Entry& entry = it->second;
    if (created) entry.startMs = nowMs;
    entry.generation = m_generation;
    // Frames count from 1: with frameMs 100, 250 ms after the start gives 250 / 100 + 1 = 3. A
    // clock that went back gives elapsed 0, a frameMs below 1 counts as 1, and the cap of 2^30
    // keeps the result within an int.
    const std::int64_t elapsed = std::max<std::int64_t>(0, nowMs - entry.startMs);
    const std::int64_t frame = elapsed / std::max(1, frameMs) + 1;
    entry.frame = static_cast<int>(std::min<std::int64_t>(frame, 1 << 30));
    return entry.frame;
}

void MountFrameClock::remove(const std::string& characterId) { m_entries.erase(characterId); }

int MountFrameClock::frameOf(const std::string& characterId) const {
    auto found = m_entries.find(characterId);
    // An entry kept from the previous frame but not stamped in this one reads as not galloping.
    if (found == m_entries.end() || found->second.generation != m_generation) return 0;
    return found->second.frame;
}

AnchorOffset footAnchorOffset(const std::vector<game::ColliderShape>& a, const std::vector<game::ColliderShape>& b) {
    if (a.empty() || b.empty()) return {};
    // Example: a at x 10, width 20 (centre 20) and b at x 0, width 64 (centre 32) give dx = -12.
    const auto centre = [](const game::ColliderShape& s) { return s.x + s.width / 2; };
    const auto bottom = [](const game::ColliderShape& s) { return s.y + s.height; };
    return {centre(a.front()) - centre(b.front()), bottom(a.front()) - bottom(b.front())};
}

std::size_t rideFrameIndex(std::size_t n, int frame) {
    if (n == 0) return 0;
    const auto count = static_cast<std::int64_t>(n);
    // C++ % keeps the dividend's sign, so n is added before the second %: with n 4, frame 1 gives
    // 0, frame 6 gives 1 and frame 0 gives (4 + -1) % 4 = 3; int64 keeps frame - 1 from
    // overflowing.
    const std::int64_t index = (count + (static_cast<std::int64_t>(frame) - 1) % count) % count;
    return static_cast<std::size_t>(index);
}

const std::vector<assets::LayerManifest::Frame>* rideFrames(const assets::LayerManifest::Ride& ride,
                                                            const std::string& animation,
                                                            const std::string& direction) {
    auto found = ride.animations.find(animation);
    // An animation that is present but empty also falls back to idle; the idle list is returned
    // even when empty, so callers check for that.
    if (found != ride.animations.end() && !found->second.empty()) return &found->second;
    auto idle = ride.animations.find("idle_" + direction);
    return idle != ride.animations.end() ? &idle->second : nullptr;
}

std::vector<PaperdollLayer> mountedLayers(const game::LayeredAppearance& appearance,
                                          const assets::LayerManifest& manifest,
                                          const assets::HorseRideManifest& ride,
                                          const game::MountRideLayers& rideLayers,
                                          const game::Spritesheet& horseSheet,
                                          const std::vector<game::ColliderShape>& riderShapes,
                                          const std::string& animation, int frame, double x, double y,
                                          bool gallop) {
    // Only walk and idle have ride data, so any other animation rides as the idle of its
    // direction. Gallop also needs the manifest's gallop entry, a gallop image and a walking
    // animation; the rider then plays the gallop's rider title for the direction.
    const std::string dir = game::animationDirection(animation);
    const std::string base = (animation.starts_with("walk_") ? "walk_" : "idle_") + dir;
    const bool galloping = gallop && ride.gallop && !rideLayers.gallop.empty() && base.starts_with("walk_");
    const std::string rideAnim = galloping ? "gallop_" + dir : base;
    const std::string riderAnim = galloping ? ride.gallop->riderTitle + "_" + dir : base;

    const game::SpriteAnimation* horseAnimation = nullptr;
    // A galloping horse is drawn from the single gallop image with the ride's rects, so it needs
    // no animation from the horse sheet.
    if (!galloping) {
        horseAnimation = game::findAnimation(horseSheet, rideAnim);
        if (horseAnimation == nullptr || horseAnimation->steps.empty()) return {};
    }
    const auto* rideRects = ride.animation(rideAnim);
    const auto* saddlePoints = ride.saddlePointsOf(rideAnim);
    if (rideRects == nullptr || rideRects->empty() || saddlePoints == nullptr || saddlePoints->empty()) return {};

    // The gallop image, else the animation's own image, else the sheet's image.
    std::string horseImage = galloping ? rideLayers.gallop
                             : !horseAnimation->image_path.empty() ? horseAnimation->image_path
                                                                   : horseSheet.image_path;
    if (horseImage.empty()) return {};

    // The horse is moved so that its first collider's bottom centre meets the rider's; with no
    // colliders on either side it stays at x, y.
    const AnchorOffset offset = footAnchorOffset(riderShapes, horseSheet.colliders);
    const double hx = x + offset.dx;
    const double hy = y + offset.dy;

    // One ride rect with zero offsets serves every tack layer, and the horse too while galloping,
    // all placed at the horse's position.
    const auto& rideRect = (*rideRects)[rideFrameIndex(rideRects->size(), frame)];
    const assets::LayerManifest::Frame tackFrame{rideRect.x, rideRect.y, rideRect.w, rideRect.h, 0, 0};
    assets::LayerManifest::Frame horseFrame = tackFrame;
    if (!galloping) {
        const auto& step = horseAnimation->steps[rideFrameIndex(horseAnimation->steps.size(), frame)];
        const auto x = wholePixels(step.x);
        const auto y = wholePixels(step.y);
        const auto w = wholePixels(step.width);
        const auto h = wholePixels(step.height);
        if (!x || !y || !w || !h) return {};
        horseFrame = {*x, *y, *w, *h, 0, 0};
    }

    std::vector<PaperdollLayer> layers;
    layers.push_back({{"horse", horseSheet.id, std::move(horseImage), "", 0}, horseFrame, hx, hy});
    for (const auto& [group, image] : {std::pair<const char*, const std::string*>{"saddle", &rideLayers.saddle},
                                       {"bridle", &rideLayers.bridle},
                                       {"reins", &rideLayers.reins}}) {
        layers.push_back({{group, group, *image, "", 0}, tackFrame, hx, hy});
    }

    const auto& saddle = (*saddlePoints)[rideFrameIndex(saddlePoints->size(), frame)];
    // The saddle point is rounded half up to a whole pixel (3.5 gives 4, -3.5 gives -3), then
    // moved with the horse.
    const double seatX = std::floor(saddle.x + 0.5) + hx;
    const double seatY = std::floor(saddle.y + 0.5) + hy;
    for (LayerSource& source : appearanceLayers(appearance, manifest, orderForDirection(dir), true)) {
        const auto* body = findLayerBody(manifest, source.key, appearance);
        const auto* frames = body != nullptr && body->ride ? rideFrames(*body->ride, riderAnim, dir) : nullptr;
        if (frames == nullptr || frames->empty()) {
            // A body with no ride frames empties the whole figure; any other layer is only left
            // out.
            if (source.group == "body") return {};
            continue;
        }
        const auto& f = (*frames)[rideFrameIndex(frames->size(), frame)];
        // The rider frame is moved so that the ride's anchor lands on the seat, plus the frame's
        // own offset.
        const double px = f.ox + (seatX - body->ride->anchorX);
        const double py = f.oy + (seatY - body->ride->anchorY);
        layers.push_back({std::move(source), f, px, py});
    }

    layers.push_back({{"front", "front", rideLayers.front, "", 0}, tackFrame, hx, hy});
    return layers;
}

}  // namespace talmire::render
