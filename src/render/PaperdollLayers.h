#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/LayerManifest.h"
#include "game/world/Character.h"

namespace talmire::render {

// One chosen layer of a layered character.
struct LayerSource {
    std::string group;  // "body", "hair", an equipment slot, or for mounts "horse", "saddle", ...
    std::string key;    // the manifest piece
    std::string image;  // asset path
    std::string tint;
    std::uint8_t mode = 0;  // recolour mode: 0 none, 1 multiply, 2 ramp, 3 white
};

// One positioned layer: the frame's top-left goes to (x, y) in screen units.
struct PaperdollLayer {
    LayerSource source;
    assets::LayerManifest::Frame frame;
    double x = 0;
    double y = 0;
};

// The ten drawing groups in drawing order, first drawn first.
using LayerOrder = std::array<std::string_view, 10>;

// The table of a direction: right-facing, left-facing or the default.
const LayerOrder& orderForDirection(std::string_view direction);
// The table of an animation, with the casting and bow-shot exceptions.
const LayerOrder& layerOrder(std::string_view animation);
// layerOrder, with main and off hand swapped while a bow is held outside a bow shot.
LayerOrder drawingOrder(const game::LayeredAppearance& appearance, std::string_view animation);

// The piece's entry for the appearance's body type, or null.
const assets::LayerManifest::Body* findLayerBody(const assets::LayerManifest& manifest, const std::string& key,
                                                 const game::LayeredAppearance& appearance);
// Frames of the piece for the animation, else for its diagonal fallbacks, else for
// "idle_" + its direction; null when none. `foundName` receives the name that had them.
const std::vector<assets::LayerManifest::Frame>* layerAnimationFrames(const assets::LayerManifest& manifest,
                                                                      const std::string& key,
                                                                      const game::LayeredAppearance& appearance,
                                                                      const std::string& animation,
                                                                      std::string* foundName = nullptr);

// The layers an appearance shows, one per group of the order, in its order. Mounted layers
// take the ride images and leave out pieces without a ride variant.
std::vector<LayerSource> appearanceLayers(const game::LayeredAppearance& appearance,
                                          const assets::LayerManifest& manifest, const LayerOrder& order,
                                          bool mounted);

// The standing and walking layout at screen point (x, y). Frames beyond an animation's length
// draw nothing of that layer.
std::vector<PaperdollLayer> paperdollLayers(const game::LayeredAppearance& appearance,
                                            const assets::LayerManifest& manifest, const std::string& animation,
                                            int frame, double x, double y);

}  // namespace talmire::render
