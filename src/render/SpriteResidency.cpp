/*
 * Keeps a stamp per mount image and decides each frame which of them the drawers may use. update
 * first tracks every image a mount or a mounted rider can show. It then sets the pass to now and
 * stamps the images of characters near the view, and returns the tracked images left idle for
 * kIdleMs. isWanted compares an image's stamp with the pass that update set last.
 */
#include "render/SpriteResidency.h"

#include "game/world/World.h"
#include "render/CharacterDrawer.h"

namespace talmire::render {

namespace {

// A ride counts only when its meta, saddle, bridle, reins and front layers are all named; gallop
// is not required.
bool completeRide(const game::MountRideLayers& ride) {
    return !ride.meta.empty() && !ride.saddle.empty() && !ride.bridle.empty() && !ride.reins.empty() &&
           !ride.front.empty();
}

}  // namespace

bool SpriteResidency::isWanted(const std::string& path) const {
    // An evicted image stays in m_tracked but has lost its stamp, so it answers false until it is
    // stamped again.
    if (!m_tracked.contains(path)) return true;
    auto found = m_lastUse.find(path);
    return found != m_lastUse.end() && found->second == m_pass;
}

void SpriteResidency::track(const std::string& path, std::int64_t now) {
    if (path.empty()) return;
    // A newly tracked image starts one tick before now, so it is not wanted this frame unless
    // stamped, and its idle time counts from now.
    if (m_tracked.insert(path).second) m_lastUse.try_emplace(path, now - 1);
}

void SpriteResidency::stamp(const std::string& path) {
    if (!path.empty() && m_tracked.contains(path)) m_lastUse[path] = m_pass;
}

void SpriteResidency::stampSheet(const game::Spritesheet& sheet) {
    stamp(sheet.image_path);
    for (const game::SpriteAnimation& animation : sheet.animations) stamp(animation.image_path);
}

std::vector<std::string> SpriteResidency::update(const game::World& world, const Camera& camera, std::int64_t now) {
    const auto trackSheet = [&](const game::Spritesheet& sheet) {
        track(sheet.image_path, now);
        for (const game::SpriteAnimation& animation : sheet.animations) track(animation.image_path, now);
    };
    for (const auto& [id, c] : world.characters) {
        if (c.type == "npc_mount") {
            if (const game::Spritesheet* sheet = world.spritesheets.lookup(spriteStateOf(c)).sheet) trackSheet(*sheet);
        }
        if (!c.mounted) continue;
        if (!c.mount_spritesheet_id.empty()) {
            if (const game::Spritesheet* sheet = world.spritesheets.find(c.mount_spritesheet_id)) trackSheet(*sheet);
        }
        if (completeRide(c.mount_ride_layers)) {
            track(c.mount_ride_layers.front, now);
            track(c.mount_ride_layers.gallop, now);
        }
    }

    // Set before stamping, so every stamp of this frame equals the pass that isWanted compares
    // against.
    m_pass = now;
    const WorldRect v = camera.visibleWorldRect();
    for (const auto& [id, c] : world.characters) {
        const bool near = c.x >= v.x - kMargin && c.x <= v.x + v.w + kMargin && c.y >= v.y - kMargin &&
                          c.y <= v.y + v.h + kMargin;
        if (!near) continue;
        if (const game::Spritesheet* sheet = world.spritesheets.lookup(spriteStateOf(c)).sheet) stampSheet(*sheet);
        if (!c.mounted) continue;
        if (!c.mount_spritesheet_id.empty()) {
            if (const game::Spritesheet* sheet = world.spritesheets.find(c.mount_spritesheet_id)) stampSheet(*sheet);
        }
        if (completeRide(c.mount_ride_layers)) {
            stamp(c.mount_ride_layers.front);
            if (c.sprinting) stamp(c.mount_ride_layers.gallop);
        }
    }

    std::vector<std::string> evicted;
    for (auto it = m_lastUse.begin(); it != m_lastUse.end();) {
        // Example: an image stamped at 1000 is evicted by the update at 31000, since it has been
        // idle 30000 and that is >= kIdleMs; a later stamp brings it back.
        if (now - it->second >= kIdleMs) {
            evicted.push_back(it->first);
            it = m_lastUse.erase(it);
        } else {
            ++it;
        }
    }
    return evicted;
}

}  // namespace talmire::render
