/*
 * Turns a layered appearance and the layer manifest into the ordered layers to draw for one
 * animation frame. appearanceLayers collects body, underwear, race parts, hair and worn items, one
 * per group with later ones replacing earlier, and keeps only the groups the drawing order names,
 * in that order. The order depends on the facing direction, a few animations with fixed orders,
 * and whether a bow is held. paperdollLayers then takes each layer's frame from its animation,
 * from the animation's fallbacks, or from the direction's idle.
 */
#include "render/PaperdollLayers.h"

#include <algorithm>

#include "game/world/SpritesheetRegistry.h"

namespace talmire::render {

namespace {

// Earlier groups are drawn first. The left order puts main_hand right after underwear and off_hand
// last, the right order the reverse, and the cast order only swaps the two hands at the end.
constexpr LayerOrder kDefaultOrder = {"body",  "underwear", "legs_feet", "chest",    "hair",
                                      "ears",  "horns",     "head",      "off_hand", "main_hand"};
constexpr LayerOrder kLeftOrder = {"body", "underwear", "main_hand", "legs_feet", "chest",
                                   "hair", "ears",      "horns",     "head",      "off_hand"};
constexpr LayerOrder kRightOrder = {"body", "underwear", "off_hand", "legs_feet", "chest",
                                    "hair", "ears",      "horns",    "head",      "main_hand"};
constexpr LayerOrder kCastOrder = {"body", "underwear", "legs_feet", "chest",     "hair",
                                   "ears", "horns",     "head",      "main_hand", "off_hand"};

const std::vector<assets::LayerManifest::Frame>* nonEmpty(const std::vector<assets::LayerManifest::Frame>* frames) {
    return frames != nullptr && !frames->empty() ? frames : nullptr;
}

// The frames under the name itself, else under its first diagonal fallback that has some.
const std::vector<assets::LayerManifest::Frame>* findLayerFrames(const assets::LayerManifest& manifest,
                                                                 const std::string& key, const std::string& body,
                                                                 const std::string& name, std::string* foundName) {
    if (auto* frames = nonEmpty(manifest.findEntry(key, body, name))) {
        if (foundName != nullptr) *foundName = name;
        return frames;
    }
    // foundName is written only on success, so a caller's earlier value stays when nothing is
    // found.
    for (const std::string& fallback : game::animationFallbacks(name)) {
        if (auto* frames = nonEmpty(manifest.findEntry(key, body, fallback))) {
            if (foundName != nullptr) *foundName = fallback;
            return frames;
        }
    }
    return nullptr;
}

}  // namespace

const LayerOrder& orderForDirection(std::string_view direction) {
    // Diagonals follow their horizontal side; up, down and any unknown direction use the default
    // order.
    if (direction == "right" || direction == "downright" || direction == "upright") return kRightOrder;
    if (direction == "left" || direction == "downleft" || direction == "upleft") return kLeftOrder;
    return kDefaultOrder;
}

const LayerOrder& layerOrder(std::string_view animation) {
    // These animations override their direction's order: bowshot_up, for one, uses the left order.
    if (animation == "spellcast1_downleft" || animation == "melee_downleft") return kCastOrder;
    if (animation == "bowshot_up") return kLeftOrder;
    if (animation == "bowshot_left" || animation == "bowshot_upleft") return kDefaultOrder;
    return orderForDirection(game::animationDirection(animation));
}

LayerOrder drawingOrder(const game::LayeredAppearance& appearance, std::string_view animation) {
    LayerOrder order = layerOrder(animation);
    const bool holdsBow = std::ranges::any_of(appearance.layers, [](const game::AppearanceLayer& layer) {
        return layer.slot == "main_hand" && layer.key == "weapon_bow";
    });
    // Every order holds both hand groups, so both finds succeed. Example: in the default order the
    // swap makes main_hand ninth and off_hand tenth.
    if (holdsBow && !animation.starts_with("bowshot_")) {
        auto main = std::ranges::find(order, std::string_view("main_hand"));
        auto off = std::ranges::find(order, std::string_view("off_hand"));
        std::iter_swap(main, off);
    }
    return order;
}

const assets::LayerManifest::Body* findLayerBody(const assets::LayerManifest& manifest, const std::string& key,
                                                 const game::LayeredAppearance& appearance) {
    auto piece = manifest.pieces.find(key);
    if (piece == manifest.pieces.end()) return nullptr;
    // The piece must have an entry for the appearance's body type; a piece made only for other
    // bodies gives null.
    auto body = piece->second.bodies.find(appearance.body);
    return body == piece->second.bodies.end() ? nullptr : &body->second;
}

const std::vector<assets::LayerManifest::Frame>* layerAnimationFrames(const assets::LayerManifest& manifest,
                                                                      const std::string& key,
                                                                      const game::LayeredAppearance& appearance,
                                                                      const std::string& animation,
                                                                      std::string* foundName) {
    // Falls back to idle_ plus the animation's direction, which in turn tries its own fallbacks.
    if (auto* frames = findLayerFrames(manifest, key, appearance.body, animation, foundName)) return frames;
    return findLayerFrames(manifest, key, appearance.body, "idle_" + game::animationDirection(animation),
                           foundName);
}

std::vector<LayerSource> appearanceLayers(const game::LayeredAppearance& appearance,
                                          const assets::LayerManifest& manifest, const LayerOrder& order,
                                          bool mounted) {
    std::vector<LayerSource> result;
    // A costume gives no layers at all; so does a missing body piece or, when mounted, a body
    // without a ride variant.
    if (appearance.costume) return result;
    const auto* bodyPiece = findLayerBody(manifest, "body_" + appearance.body, appearance);
    if (bodyPiece == nullptr || (mounted && !bodyPiece->ride)) return result;

    std::vector<LayerSource> collected;
    const auto addLayer = [&](std::string group, const std::string& key, const std::string& tint,
                              std::uint8_t mode) {
        const auto* body = findLayerBody(manifest, key, appearance);
        if (body == nullptr || (mounted && !body->ride)) return;
        // Mounted layers take the ride image. A layer without a tint gets mode 0 whatever mode was
        // asked, so it draws untinted.
        LayerSource source{std::move(group), key, mounted ? body->ride->image : body->image, tint,
                           tint.empty() ? std::uint8_t{0} : mode};
        // One layer per group: a later layer of the same group takes the earlier one's place, so
        // an appearance layer in slot "body" replaces the body.
        auto same = std::ranges::find(collected, source.group, &LayerSource::group);
        if (same != collected.end()) *same = std::move(source);
        else collected.push_back(std::move(source));
    };

    addLayer("body", "body_" + appearance.body, appearance.skinTint, 1);
    addLayer("underwear", "underwear_" + appearance.body, "", 0);
    // Ears get the skin tint in mode 1 like the body, and hair gets its tint in mode 2; horns show
    // only with nothing in the head slot.
    if (appearance.race == "elf" && !appearance.hidesEars) addLayer("ears", "ears_elf", appearance.skinTint, 1);
    const bool wearsHead = std::ranges::any_of(appearance.layers, [](const game::AppearanceLayer& layer) {
        return layer.slot == "head";
    });
    if (appearance.race == "half_demon" && !wearsHead) addLayer("horns", "horns_demon", "", 0);
    if (appearance.hair && !appearance.hair->empty() && !appearance.hidesHair)
        addLayer("hair", "hair_" + *appearance.hair, appearance.hairTint, 2);
    for (const game::AppearanceLayer& layer : appearance.layers) addLayer(layer.slot, layer.key, layer.tint, 1);

    // Groups the order does not name are dropped, so an item in any other slot is never drawn.
    for (std::string_view group : order) {
        auto found = std::ranges::find(collected, group, &LayerSource::group);
        if (found != collected.end()) result.push_back(std::move(*found));
    }
    return result;
}

std::vector<PaperdollLayer> paperdollLayers(const game::LayeredAppearance& appearance,
                                            const assets::LayerManifest& manifest, const std::string& animation,
                                            int frame, double x, double y) {
    std::string orderName = animation;
    std::string found;
    // The order comes from the name the body's frames were found under, so a fallback animation
    // draws in its own order.
    if (layerAnimationFrames(manifest, "body_" + appearance.body, appearance, animation, &found) != nullptr)
        orderName = found;
    const LayerOrder order = drawingOrder(appearance, orderName);

    std::vector<PaperdollLayer> layers;
    for (LayerSource& source : appearanceLayers(appearance, manifest, order, false)) {
        const auto* frames = layerAnimationFrames(manifest, source.key, appearance, animation);
        // Frames count from 1; a layer with fewer frames than asked is left out rather than
        // wrapped.
        if (frames == nullptr || frame < 1 || static_cast<std::size_t>(frame) > frames->size()) continue;
        const assets::LayerManifest::Frame& f = (*frames)[static_cast<std::size_t>(frame) - 1];
        // Each frame's own offset is added to the character's screen position.
        layers.push_back({std::move(source), f, f.ox + x, f.oy + y});
    }
    return layers;
}

}  // namespace talmire::render
