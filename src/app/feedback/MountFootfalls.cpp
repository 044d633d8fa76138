/*
 * Picks hoof sounds for mounted characters showing a walk spritesheet, one random playlist sound
 * per footfall frame, placed at the rider's anchor. Each call rebuilds the last-seen trot and
 * gallop frame of every rider. A sound fires only when a rider's frame changes to a footfall
 * frame, and riders absent from a call lose their memory.
 */
#include "app/feedback/MountFootfalls.h"

#include "game/world/World.h"

namespace talmire::app {

namespace {

// A missing or empty playlist counts as none, which keeps the random pick from drawing over an
// empty range.
const game::SoundPlaylist* nonEmptyPlaylist(const game::World& world, std::string_view id) {
    const auto it = world.soundPlaylists.playlists.find(id);
    if (it == world.soundPlaylists.playlists.end() || it->second.sounds.empty()) return nullptr;
    return &it->second;
}

}  // namespace

std::vector<QueuedSound> MountFootfalls::collect(const game::World& world, const FrameSource& trotFrame,
                                                 const FrameSource& gallopFrame) {
    std::vector<QueuedSound> sounds;
    std::map<std::string, std::int32_t, std::less<>> trotFrames;
    std::map<std::string, std::int32_t, std::less<>> gallopFrames;
    const auto addSound = [&](const game::SoundPlaylist& playlist, const game::Character& rider) {
        std::uniform_int_distribution<std::size_t> pick(0, playlist.sounds.size() - 1);
        const game::Vec2 anchor = world.characterAnchor(rider);
        sounds.push_back({playlist.sounds[pick(m_random)].id, anchor.x, anchor.y, true, {}});
    };
    for (const auto& [id, rider] : world.characters) {
        if (!rider.mounted || !rider.spritesheet_selected.starts_with("walk_")) continue;
        if (rider.sprinting) {
            // A sprinting rider uses gallop timing and skips trot only when its gallop frame is
            // above 0 and it has a gallop playlist; otherwise it falls through to trot.
            const std::int32_t g = gallopFrame ? gallopFrame(id) : 0;
            const game::SoundPlaylist* gallop = nonEmptyPlaylist(world, rider.gallop_sound_playlist_id);
            if (g > 0 && gallop != nullptr) {
                gallopFrames[id] = g;
                const auto previous = m_gallopFrames.find(id);
                if (previous == m_gallopFrames.end() || previous->second != g) {
                    // Frames are counted from 1 in cycles of 8: frame 9 gives phase 0 and sounds,
                    // while frame 11 gives phase 2 and stays silent.
                    const int phase = static_cast<int>((static_cast<std::int64_t>(g) - 1) % 8);
                    if (phase == 0 || phase == 1 || phase == 3 || phase == 4) addSound(*gallop, rider);
                }
                continue;
            }
        }
        const game::SoundPlaylist* trot = nonEmptyPlaylist(world, rider.trot_sound_playlist_id);
        if (trot == nullptr) continue;
        // Without a trot source every rider reports frame 1, so a rider sounds only on the first
        // collect after it starts trotting.
        const std::int32_t t = trotFrame ? trotFrame(id) : 1;
        trotFrames[id] = t;
        const auto previous = m_trotFrames.find(id);
        if (previous != m_trotFrames.end() && previous->second == t) continue;
        if (t == 1 || t == 5) addSound(*trot, rider);
    }
    m_trotFrames = std::move(trotFrames);
    m_gallopFrames = std::move(gallopFrames);
    return sounds;
}

}  // namespace talmire::app
