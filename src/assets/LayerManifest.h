#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace talmire::assets {

// Where every frame of every animation of each paperdoll layer lies in its image, per piece
// and body type, and how the layer looks on horseback.
struct LayerManifest {
    struct Frame {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        int ox = 0;  // drawing offset added to the character's position
        int oy = 0;
    };

    struct Ride {
        std::string image;
        std::map<std::string, std::vector<Frame>> animations;
        int anchorX = 0;
        int anchorY = 0;
    };

    struct Body {
        std::string image;
        std::map<std::string, std::vector<Frame>> animations;
        std::optional<Ride> ride;
    };

    struct Piece {
        std::string kind;
        std::map<std::string, Body> bodies;
    };

    int version = 0;
    int colliderX = 0;
    int colliderY = 0;
    int colliderWidth = 0;
    int colliderHeight = 0;
    std::map<std::string, Piece> pieces;

    // Null when the piece, the body or the animation is unknown.
    const std::vector<Frame>* findEntry(const std::string& piece, const std::string& body,
                                        const std::string& animation) const;
};

// The first problem in document order is the error: "layer manifest: " and the parse
// error, or "layer manifest: bad " and what was wrong.
std::expected<LayerManifest, std::string> readLayerManifest(std::string_view text);

// The reader's building blocks, shared with the horse-ride reader. They accept the plain
// and the order-keeping JSON types; integers are kept as their low 32 bits.
using OrderedJson = nlohmann::ordered_json;

// False when `value` is not an object or a member has the wrong type.
bool readLayerFrame(const OrderedJson& value, LayerManifest::Frame& out);
// Empty when anything in the ride is wrong.
std::optional<LayerManifest::Ride> readRide(const OrderedJson& value);
// The lenient integer reader: true and `out` set (the fallback when the member is missing)
// unless the member has the wrong type.
bool readIntMember(const nlohmann::json& value, const char* name, int& out, int fallback);
bool readIntMember(const OrderedJson& value, const char* name, int& out, int fallback);
// True when the member is an array of exactly two integers (floats do not count).
bool readPoint(const nlohmann::json& value, const char* name, int& x, int& y);
bool readPoint(const OrderedJson& value, const char* name, int& x, int& y);
std::string layerManifestError(std::string what);
// An integer as the readers keep it: its low 32 bits.
inline int low32(std::int64_t value) { return static_cast<int>(static_cast<std::uint32_t>(value)); }

}  // namespace talmire::assets
