/*
 * Reads layer manifests with the order-keeping JSON type and provides the field readers, for both
 * JSON types, that the horse ride reader also uses. Members of the ordered type reach the core
 * readers through singleMember. readLayerManifest checks version, an optional collider, then
 * pieces, their bodies, the bodies' animations and each frame, returning at the first bad member
 * with "layer manifest: bad " and its path. A ride section that fails to read only leaves the body
 * without a ride. findEntry answers a piece, body and animation lookup over the finished maps.
 */
#include "assets/LayerManifest.h"

#include <cstdint>

#include "core/JsonFields.h"

namespace talmire::assets {
namespace {

using core::json;

// The core field readers take the plain JSON type. For the order-keeping type they get a
// one-member object holding a copy of the member; containers are never copied (the readers
// only look at their kind), so a deeply nested member costs nothing here.
json singleMember(const OrderedJson& object, const char* name) {
    // When the value is not an object or lacks the member, the holder stays empty, so the core
    // reader sees the member as absent.
    json holder = json::object();
    if (!object.is_object()) return holder;
    const auto it = object.find(name);
    if (it == object.end()) return holder;
    // Objects and arrays become empty ones of the same kind, keeping the kind while dropping the
    // contents.
    if (it->is_object()) {
        holder[name] = json::object();
    } else if (it->is_array()) {
        holder[name] = json::array();
    } else {
        holder[name] = json(*it);
    }
    return holder;
}

std::expected<std::string, std::string> readString(const OrderedJson& object, const char* name) {
    return core::readStringField(singleMember(object, name), name, "");
}

// Serves both JSON types. It needs an array of exactly two integer elements, so a float such as
// 1.5 or a three-element array fails, and x and y are left unchanged on any failure.
template <class Json>
bool readPointOf(const Json& value, const char* name, int& x, int& y) {
    if (!value.is_object()) return false;
    const auto it = value.find(name);
    if (it == value.end() || !it->is_array() || it->size() != 2) return false;
    const Json& first = (*it)[0];
    const Json& second = (*it)[1];
    if (!first.is_number_integer() || !second.is_number_integer()) return false;
    // The template keyword is needed because get is called on a type that depends on the template
    // parameter.
    x = low32(first.template get<std::int64_t>());
    y = low32(second.template get<std::int64_t>());
    return true;
}

// Frames of one animation, in array order; false at the first frame that fails.
bool readFrames(const OrderedJson& array, std::vector<LayerManifest::Frame>& out) {
    // Frames read before a failure stay in out. Both callers abandon the whole result when this
    // returns false.
    for (const OrderedJson& element : array) {
        LayerManifest::Frame frame;
        if (!readLayerFrame(element, frame)) return false;
        out.push_back(frame);
    }
    return true;
}

}  // namespace

// Each of the three levels returns null if its name is missing. The pointer refers into the
// manifest's nested maps.
const std::vector<LayerManifest::Frame>* LayerManifest::findEntry(const std::string& piece, const std::string& body,
                                                                  const std::string& animation) const {
    const auto p = pieces.find(piece);
    if (p == pieces.end()) return nullptr;
    const auto b = p->second.bodies.find(body);
    if (b == p->second.bodies.end()) return nullptr;
    const auto a = b->second.animations.find(animation);
    if (a == b->second.animations.end()) return nullptr;
    return &a->second;
}

std::string layerManifestError(std::string what) { return "layer manifest: bad " + what; }

// out is only written when the read succeeds, so it keeps its old value on failure.
bool readIntMember(const json& value, const char* name, int& out, int fallback) {
    const auto read = core::readIntField(value, name, fallback);
    if (!read) return false;
    out = low32(*read);
    return true;
}

bool readIntMember(const OrderedJson& value, const char* name, int& out, int fallback) {
    return readIntMember(singleMember(value, name), name, out, fallback);
}

bool readPoint(const json& value, const char* name, int& x, int& y) { return readPointOf(value, name, x, y); }

bool readPoint(const OrderedJson& value, const char* name, int& x, int& y) {
    return readPointOf(value, name, x, y);
}

// The && chain stops at the first missing or bad field among x, y, w, h, ox and oy, leaving the
// fields already read written into out.
bool readLayerFrame(const OrderedJson& value, LayerManifest::Frame& out) {
    if (!value.is_object()) return false;
    return readIntMember(value, "x", out.x, 0) && readIntMember(value, "y", out.y, 0) &&
           readIntMember(value, "w", out.w, 0) && readIntMember(value, "h", out.h, 0) &&
           readIntMember(value, "ox", out.ox, 0) && readIntMember(value, "oy", out.oy, 0);
}

// A ride needs a non-empty image string, an anchor of two integers and an animations object whose
// members are all arrays of valid frames. Any miss gives nullopt.
std::optional<LayerManifest::Ride> readRide(const OrderedJson& value) {
    if (!value.is_object()) return std::nullopt;
    LayerManifest::Ride ride;
    auto image = readString(value, "image");
    if (!image || image->empty()) return std::nullopt;
    ride.image = std::move(*image);
    if (!readPoint(value, "anchor", ride.anchorX, ride.anchorY)) return std::nullopt;
    const auto animations = value.find("animations");
    if (animations == value.end() || !animations->is_object()) return std::nullopt;
    for (const auto& [name, frames] : animations->items()) {
        if (!frames.is_array()) return std::nullopt;
        if (!readFrames(frames, ride.animations[name])) return std::nullopt;
    }
    return ride;
}

std::expected<LayerManifest, std::string> readLayerManifest(std::string_view text) {
    // Order-keeping parse: the first error must name the first bad member in document order.
    const OrderedJson document = OrderedJson::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return std::unexpected("layer manifest: invalid JSON");
    if (!document.is_object()) return std::unexpected(layerManifestError("root"));

    LayerManifest manifest;
    if (!readIntMember(document, "version", manifest.version, 0)) return std::unexpected(layerManifestError("version"));

    const auto collider = document.find("collider");
    // The collider is optional: an absent or non-object collider is skipped, keeping the defaults.
    // An object must yield all four fields.
    if (collider != document.end() && collider->is_object()) {
        if (!readIntMember(*collider, "x", manifest.colliderX, 0) || !readIntMember(*collider, "y", manifest.colliderY, 0) ||
            !readIntMember(*collider, "width", manifest.colliderWidth, 0) ||
            !readIntMember(*collider, "height", manifest.colliderHeight, 0))
            return std::unexpected(layerManifestError("collider"));
    }

    const auto pieces = document.find("pieces");
    if (pieces == document.end() || !pieces->is_object()) return std::unexpected(layerManifestError("pieces"));
    for (const auto& [pieceName, pieceValue] : pieces->items()) {
        if (!pieceValue.is_object()) return std::unexpected(layerManifestError("piece " + pieceName));
        LayerManifest::Piece piece;
        // A missing or unreadable kind becomes an empty string rather than an error; the body's
        // image below is read the same way.
        piece.kind = readString(pieceValue, "kind").value_or("");
        const auto bodies = pieceValue.find("bodies");
        if (bodies == pieceValue.end() || !bodies->is_object())
            return std::unexpected(layerManifestError("bodies of " + pieceName));

        for (const auto& [bodyName, bodyValue] : bodies->items()) {
            if (!bodyValue.is_object())
                return std::unexpected(layerManifestError("body " + pieceName + "." + bodyName));
            LayerManifest::Body body;
            body.image = readString(bodyValue, "image").value_or("");
            const auto animations = bodyValue.find("animations");
            // Unlike a ride's animations, a body's animations object is optional, and an absent or
            // non-object value leaves the body with none.
            if (animations != bodyValue.end() && animations->is_object()) {
                for (const auto& [animationName, frames] : animations->items()) {
                    if (!frames.is_array())
                        return std::unexpected(layerManifestError("animation " + pieceName + "." + animationName));
                    if (!readFrames(frames, body.animations[animationName]))
                        return std::unexpected(layerManifestError("frame in " + pieceName + "." + animationName));
                }
            }
            const auto ride = bodyValue.find("ride");
            // A ride that fails to read sets ride to nullopt instead of failing the manifest. An
            // absent ride leaves the default.
            if (ride != bodyValue.end()) body.ride = readRide(*ride);
            // insert_or_assign replaces any entry already stored under the same name.
            piece.bodies.insert_or_assign(bodyName, std::move(body));
        }
        manifest.pieces.insert_or_assign(pieceName, std::move(piece));
    }
    return manifest;
}

}  // namespace talmire::assets
