#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/GroundTilemap.h"

namespace talmire::assets {

// Reads a ground tilemap file without building a JSON document: the parser's events go
// straight into compact working state (cells into an integer vector), and a final step
// checks the sections in a fixed order. Errors read "ground tilemap: invalid JSON" or
// "ground tilemap: bad " and a detail. One reader may load many files, one at a time.
class GroundTilemapReader {
public:
    std::expected<GroundTilemap, std::string> load(std::string_view text);

    // Event operations called by nlohmann's SAX parser; not for other callers.
    bool null();
    bool boolean(bool value);
    bool number_integer(std::int64_t value);
    bool number_unsigned(std::uint64_t value);
    bool number_float(double value, const std::string& text);
    bool string(std::string& value);
    bool binary(nlohmann::json::binary_t& value);
    bool start_object(std::size_t elements);
    bool key(std::string& name);
    bool end_object();
    bool start_array(std::size_t elements);
    bool end_array();
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error);

private:
    enum ScopeKind : int {
        kRoot = 0,
        kOrigin = 1,
        kTileXY = 2,
        kTilePair = 3,
        kCells = 4,
        kAnimated = 5,
        kAnimatedEntry = 6,
        kFrameIds = 7,
        kIgnored = 8,
    };
    enum Section : int {
        kHeaderField = 0,
        kOriginSection = 1,
        kAtlasSection = 2,
        kManifestHashSection = 3,
        kTileXYSection = 4,
        kCellsSection = 5,
        kAnimatedSection = 6,
        kOtherSection = 7,
    };

    // One open object or array.
    struct Scope {
        int kind = kIgnored;
        std::string key;  // last key seen in this object
        std::uint64_t count = 0;  // child values seen so far
    };

    struct IntField {
        int value = 0;
        bool present = false;
        bool bad = false;
    };

    // One JSON scalar as the parser reported it.
    struct Scalar {
        enum Kind { kNull, kBoolean, kSigned, kUnsigned, kFloat, kString } kind = kNull;
        std::int64_t signedValue = 0;
        std::uint64_t unsignedValue = 0;
        double floatValue = 0;
        std::string_view text;

        bool isInteger() const { return kind == kSigned || kind == kUnsigned; }
        int low32() const;
    };

    void reset();
    void onValue(const Scalar& value);
    void onStart(bool isObject);
    // The kind of an object or array opened under the root's current section, or under `parent`;
    // what the new container fills is reset.
    int sectionKind(bool isObject);
    int childKind(Scope& parent, bool isObject);
    void onKey(std::string& name);
    void onEnd();
    void endTilePair(const Scope& pair);
    void endAnimatedEntry(const Scope& entry);
    void noteBadTileKey(const std::string& key);
    void setAnimatedMessage(const char* message);
    IntField* originField(const std::string& key);
    std::expected<GroundTilemap, std::string> build();

    static void toInt(const Scalar& value, IntField& field);
    static std::string toText(const Scalar& value);

    std::vector<Scope> scopes;
    // Containers nested inside an ignored subtree are only counted, never stacked.
    std::uint64_t ignoredDepth = 0;
    Section section = kOtherSection;
    int headerIndex = 0;
    bool invalidJson = false;
    bool rootIsObject = false;

    IntField header[6];  // version, width, height, tile_size, frame_ms, frames

    bool originIsObject = false;
    IntField originX;
    IntField originY;

    std::string atlas;
    std::string manifestHash;

    bool tileXYIsObject = false;
    std::unordered_map<int, TileXY> tiles;
    TileXY pendingPair;
    bool badPair = false;
    std::optional<std::string> offendingKey;

    bool cellsIsArray = false;
    std::vector<int> cells;
    std::uint64_t cellCount = 0;
    bool badCell = false;

    bool animatedIsArray = false;
    std::unordered_map<int, std::vector<int>> animated;
    const char* animatedMessage = nullptr;
    int entryCell = 0;
    bool entryCellPresent = false;
    std::vector<int> entryFrameIds;
    bool badEntry = false;
    bool badId = false;
    bool framesSeen = false;
};

}  // namespace talmire::assets
