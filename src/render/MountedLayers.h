#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/HorseRideManifest.h"
#include "assets/LayerManifest.h"
#include "game/world/Character.h"
#include "game/sprites/Spritesheet.h"
#include "render/PaperdollLayers.h"

namespace talmire::render {

// Gallop animation clocks per character. An entry not stamped in a frame is dropped at the
// next beginFrame, so an interrupted gallop starts again at frame 1.
class MountFrameClock {
public:
    struct Entry {
        std::int64_t startMs = 0;
        std::size_t generation = 0;
        int frame = 0;
    };

    // Drops the entries older than the current generation, then advances it.
    void beginFrame();
    // The gallop frame for nowMs, starting the clock when missing; stamps the entry.
    int gallopFrame(const std::string& characterId, std::int64_t nowMs, int frameMs);
    void remove(const std::string& characterId);
    // The gallop frame drawn this frame, 0 when the character is not galloping.
    int frameOf(const std::string& characterId) const;

private:
    std::unordered_map<std::string, Entry> m_entries;
    std::size_t m_generation = 0;
};

struct AnchorOffset {
    double dx = 0;
    double dy = 0;
};

// How far the bottom centre of a's first shape lies from b's: (0, 0) when either list is
// empty. Every kind counts by its x, y, width and height.
AnchorOffset footAnchorOffset(const std::vector<game::ColliderShape>& a, const std::vector<game::ColliderShape>& b);

// The entry of a list of n shown at a frame counted from 1; frames wrap both ways.
std::size_t rideFrameIndex(std::size_t n, int frame);

// The ride variant's frames of the animation, else of "idle_" + direction; null when neither.
const std::vector<assets::LayerManifest::Frame>* rideFrames(const assets::LayerManifest::Ride& ride,
                                                            const std::string& animation,
                                                            const std::string& direction);

// A mounted character: horse, saddle, bridle, reins, the rider on the saddle point, then the
// front piece, in drawing order. Empty when anything the horse or the rider's body needs is
// missing.
std::vector<PaperdollLayer> mountedLayers(const game::LayeredAppearance& appearance,
                                          const assets::LayerManifest& manifest,
                                          const assets::HorseRideManifest& ride,
                                          const game::MountRideLayers& rideLayers,
                                          const game::Spritesheet& horseSheet,
                                          const std::vector<game::ColliderShape>& riderShapes,
                                          const std::string& animation, int frame, double x, double y,
                                          bool gallop);

}  // namespace talmire::render
