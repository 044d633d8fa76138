/*
 * Reads a ground tilemap document in one streaming pass as an nlohmann::json SAX handler, without
 * building a JSON tree. load resets the reader, feeds it the text and lets build turn the gathered
 * state into a GroundTilemap or an error, then resets again. During the pass a stack of scopes
 * tells which known object or array each event belongs to: root keys pick a section, values and
 * nested containers fill per-section fields and set error flags, and containers nobody reads are
 * skipped by counting depth. Problems are recorded instead of stopping the parse, and build
 * reports them in a fixed order.
 */
#include "assets/GroundTilemapReader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

namespace talmire::assets {
namespace {

// Larger than any tile image a texture can hold.
constexpr int kMaxTileSize = 4096;

// The order matches the header indices build reads: 0 version, 1 width, 2 height, 3 tile_size, 4
// frame_ms, 5 frames.
constexpr const char* kHeaderNames[6] = {"version", "width", "height", "tile_size", "frame_ms", "frames"};

// A float truncated toward zero, or nothing when the result is outside the int range.
std::optional<int> truncatedInt(double value) {
    const double truncated = std::trunc(value);
    // The negated form also rejects NaN, whose comparisons are all false.
    if (!(truncated >= static_cast<double>(INT_MIN) && truncated <= static_cast<double>(INT_MAX)))
        return std::nullopt;
    return static_cast<int>(truncated);
}

// An optional "-" and decimal digits, nothing else, that fit the integer type.
template <class Int>
std::optional<Int> parseDecimal(std::string_view text) {
    Int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    // from_chars accepts a leading '-' but not '+' or spaces; stop != end rejects trailing
    // characters such as "12a".
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::string badDetail(const std::string& detail) { return "ground tilemap: bad " + detail; }

}  // namespace

int GroundTilemapReader::Scalar::low32() const {
    // A signed value is reinterpreted through its two's complement bits, so both kinds keep only
    // their low 32 bits: 4294967297 becomes 1 and -1 stays -1.
    const std::uint64_t bits = kind == kSigned ? static_cast<std::uint64_t>(signedValue) : unsignedValue;
    return static_cast<int>(static_cast<std::uint32_t>(bits));
}

std::expected<GroundTilemap, std::string> GroundTilemapReader::load(std::string_view text) {
    reset();
    try {
        // strict requires the input to end after the one value, and comments count as errors.
        nlohmann::json::sax_parse(text, this, nlohmann::json::input_format_t::json, /*strict=*/true,
                                  /*ignore_comments=*/false);
    } catch (const std::exception&) {
        invalidJson = true;
    }
    auto result = build();
    // Resetting after build clears what was not moved into the result.
    reset();
    return result;
}

void GroundTilemapReader::reset() {
    scopes.clear();
    ignoredDepth = 0;
    section = kOtherSection;
    headerIndex = 0;
    invalidJson = false;
    rootIsObject = false;
    for (IntField& field : header) field = {};
    originIsObject = false;
    originX = {};
    originY = {};
    atlas.clear();
    manifestHash.clear();
    tileXYIsObject = false;
    tiles.clear();
    pendingPair = {};
    badPair = false;
    offendingKey.reset();
    cellsIsArray = false;
    cells.clear();
    cells.shrink_to_fit();
    cellCount = 0;
    badCell = false;
    animatedIsArray = false;
    animated.clear();
    animatedMessage = nullptr;
    entryCell = 0;
    entryCellPresent = false;
    entryFrameIds.clear();
    badEntry = false;
    badId = false;
    framesSeen = false;
}

bool GroundTilemapReader::null() {
    onValue(Scalar{});
    return true;
}

bool GroundTilemapReader::boolean(bool) {
    Scalar scalar;
    scalar.kind = Scalar::kBoolean;
    onValue(scalar);
    return true;
}

bool GroundTilemapReader::number_integer(std::int64_t value) {
    Scalar scalar;
    scalar.kind = Scalar::kSigned;
    scalar.signedValue = value;
    onValue(scalar);
    return true;
}

bool GroundTilemapReader::number_unsigned(std::uint64_t value) {
    Scalar scalar;
    scalar.kind = Scalar::kUnsigned;
    scalar.unsignedValue = value;
    onValue(scalar);
    return true;
}

bool GroundTilemapReader::number_float(double value, const std::string&) {
    Scalar scalar;
    scalar.kind = Scalar::kFloat;
    scalar.floatValue = value;
    onValue(scalar);
    return true;
}

bool GroundTilemapReader::string(std::string& value) {
    Scalar scalar;
    scalar.kind = Scalar::kString;
    scalar.text = value;
    onValue(scalar);
    return true;
}

bool GroundTilemapReader::binary(nlohmann::json::binary_t&) { return true; }

bool GroundTilemapReader::start_object(std::size_t) {
    onStart(true);
    return true;
}

bool GroundTilemapReader::key(std::string& name) {
    onKey(name);
    return true;
}

bool GroundTilemapReader::end_object() {
    onEnd();
    return true;
}

bool GroundTilemapReader::start_array(std::size_t) {
    onStart(false);
    return true;
}

bool GroundTilemapReader::end_array() {
    onEnd();
    return true;
}

bool GroundTilemapReader::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    invalidJson = true;
    return false;
}

void GroundTilemapReader::toInt(const Scalar& value, IntField& field) {
    field = {};
    switch (value.kind) {
        case Scalar::kSigned:
        case Scalar::kUnsigned:
            // Integers are accepted at any size and cut to 32 bits; only floats are range checked.
            field = {value.low32(), true, false};
            break;
        case Scalar::kFloat:
            // Out of the int range is as bad as any other unusable value.
            if (const auto truncated = truncatedInt(value.floatValue)) {
                field = {*truncated, true, false};
            } else {
                field.bad = true;
            }
            break;
        case Scalar::kString:
            // A string such as "-12" counts as a number: it is parsed as 64-bit and then cut to
            // its low 32 bits, while digits beyond the 64-bit range make it bad.
            if (const auto number = parseDecimal<std::int64_t>(value.text)) {
                field = {static_cast<int>(static_cast<std::uint32_t>(*number)), true, false};
            } else {
                field.bad = true;
            }
            break;
        case Scalar::kBoolean:
            field.bad = true;
            break;
        case Scalar::kNull:
            // A null leaves the field neither present nor bad, as if it were absent.
            break;
    }
}

std::string GroundTilemapReader::toText(const Scalar& value) {
    switch (value.kind) {
        case Scalar::kString: return std::string(value.text);
        case Scalar::kSigned: return std::to_string(value.signedValue);
        case Scalar::kUnsigned: return std::to_string(value.unsignedValue);
        default: return {};
    }
}

GroundTilemapReader::IntField* GroundTilemapReader::originField(const std::string& key) {
    if (key == "x") return &originX;
    if (key == "y") return &originY;
    return nullptr;
}

void GroundTilemapReader::onKey(std::string& name) {
    if (ignoredDepth > 0 || scopes.empty()) return;
    Scope& top = scopes.back();
    if (top.kind == kRoot) {
        section = kOtherSection;
        // The loop sets kHeaderField for a header name; the chain below changes the section only
        // for the other known names, which never match a header name.
        for (int i = 0; i < 6; ++i) {
            if (name == kHeaderNames[i]) {
                section = kHeaderField;
                headerIndex = i;
            }
        }
        if (name == "origin") section = kOriginSection;
        else if (name == "atlas") section = kAtlasSection;
        else if (name == "manifest_hash") section = kManifestHashSection;
        else if (name == "tile_xy") section = kTileXYSection;
        else if (name == "cells") section = kCellsSection;
        else if (name == "animated") section = kAnimatedSection;
    }
    // Only objects whose keys matter keep them.
    if (top.kind == kRoot || top.kind == kOrigin || top.kind == kTileXY) top.key = name;
}

void GroundTilemapReader::onStart(bool isObject) {
    // Containers below a kIgnored scope are not pushed; ignoredDepth counts how deep inside them
    // the parser is, and onEnd unwinds it before popping any scope.
    if (ignoredDepth > 0 || (!scopes.empty() && scopes.back().kind == kIgnored)) {
        if (!scopes.empty() && ignoredDepth == 0) ++scopes.back().count;
        ++ignoredDepth;
        return;
    }

    int kind = kIgnored;
    if (scopes.empty()) {
        if (isObject) {
            rootIsObject = true;
            kind = kRoot;
        }
    } else {
        kind = childKind(scopes.back(), isObject);
    }
    // Every container reaching here gets a scope, an ignored one included, so each end event pops
    // exactly what its start pushed.
    scopes.push_back({kind, {}, 0});
}

int GroundTilemapReader::sectionKind(bool isObject) {
    int kind = kIgnored;
    switch (section) {
        case kHeaderField:
            // A header field given as an object or array is marked present and bad.
            header[headerIndex] = {0, false, true};
            break;
        case kOriginSection:
            originIsObject = isObject;
            // A non-object origin only clears originIsObject; build then leaves the origin at 0,
            // 0.
            if (isObject) {
                originX = {};
                originY = {};
                kind = kOrigin;
            }
            break;
        case kTileXYSection:
            tileXYIsObject = isObject;
            if (isObject) {
                // A repeated member starts over: a later tile_xy, cells or animated member
                // replaces what an earlier one collected.
                tiles.clear();
                offendingKey.reset();
                kind = kTileXY;
            }
            break;
        case kCellsSection:
            cellsIsArray = !isObject;
            if (!isObject) {
                cells.clear();
                cellCount = 0;
                badCell = false;
                kind = kCells;
            }
            break;
        case kAnimatedSection:
            animatedIsArray = !isObject;
            if (!isObject) {
                animated.clear();
                animatedMessage = nullptr;
                kind = kAnimated;
            }
            break;
        default:
            break;
    }
    return kind;
}

int GroundTilemapReader::childKind(Scope& parent, bool isObject) {
    int kind = kIgnored;
    // index is this child's position in the parent before it is counted; kAnimatedEntry uses it to
    // tell the cell from the frame list.
    const std::uint64_t index = parent.count++;
    switch (parent.kind) {
        case kRoot:
            kind = sectionKind(isObject);
            break;
        case kOrigin:
            // A container as the value of origin x or y makes that coordinate bad.
            if (IntField* field = originField(parent.key)) *field = {0, false, true};
            break;
        case kTileXY:
            if (isObject) {
                // A nested object as a tile's value makes that key offending; only arrays form
                // pairs.
                noteBadTileKey(parent.key);
            } else {
                kind = kTilePair;
                pendingPair = {};
                badPair = false;
            }
            break;
        case kTilePair:
            badPair = true;
            break;
        case kCells:
            // A nested container in cells still counts toward the cell total, so the count check
            // in build stays meaningful, but it marks the cells bad.
            ++cellCount;
            badCell = true;
            break;
        case kAnimated:
            if (isObject) {
                setAnimatedMessage("animated entry");
            } else {
                kind = kAnimatedEntry;
                entryCell = 0;
                entryCellPresent = false;
                entryFrameIds.clear();
                badEntry = false;
                badId = false;
                framesSeen = false;
            }
            break;
        case kAnimatedEntry:
            // An entry is [cell, [ids...]]: a container at index 0, or an object at index 1, is
            // malformed; containers after index 1 are ignored but counted, so the entry fails the
            // count of 2 at its end.
            if (index == 0 || (isObject && index == 1)) {
                badEntry = true;
            } else if (index == 1) {
                framesSeen = true;
                kind = kFrameIds;
            }
            break;
        case kFrameIds:
            badId = true;
            break;
        default:
            break;
    }
    return kind;
}

void GroundTilemapReader::onValue(const Scalar& value) {
    if (ignoredDepth > 0 || scopes.empty()) return;
    Scope& top = scopes.back();
    const std::uint64_t index = top.count++;
    switch (top.kind) {
        case kRoot:
            switch (section) {
                case kHeaderField: toInt(value, header[headerIndex]); break;
                // A scalar where a container is expected makes the section unusable: origin,
                // tile_xy and animated are then ignored, while cells must be an array, so build
                // fails.
                case kOriginSection: originIsObject = false; break;
                case kAtlasSection: atlas = toText(value); break;
                case kManifestHashSection: manifestHash = toText(value); break;
                case kTileXYSection: tileXYIsObject = false; break;
                case kCellsSection: cellsIsArray = false; break;
                case kAnimatedSection: animatedIsArray = false; break;
                case kOtherSection: break;
            }
            break;
        case kOrigin:
            if (IntField* field = originField(top.key)) toInt(value, *field);
            break;
        case kTileXY:
            noteBadTileKey(top.key);
            break;
        case kTilePair: {
            std::optional<int> coordinate;
            if (index < 2) {
                // Only the first two elements are read; a third leaves coordinate empty and marks
                // the pair bad.
                if (value.isInteger()) coordinate = value.low32();
                else if (value.kind == Scalar::kFloat) coordinate = truncatedInt(value.floatValue);
            }
            if (!coordinate) badPair = true;
            else if (index == 0) pendingPair.x = *coordinate;
            else pendingPair.y = *coordinate;
            break;
        }
        case kCells:
            ++cellCount;
            if (!value.isInteger()) badCell = true;
            else if (!badCell) cells.push_back(value.low32());
            break;
        case kAnimated:
            setAnimatedMessage("animated entry");
            break;
        case kAnimatedEntry:
            if (index == 0 && value.isInteger()) {
                entryCell = value.low32();
                entryCellPresent = true;
            } else if (index <= 1) {
                badEntry = true;
            }
            break;
        case kFrameIds:
            if (value.isInteger()) entryFrameIds.push_back(value.low32());
            else badId = true;
            break;
        default:
            break;
    }
}

void GroundTilemapReader::onEnd() {
    if (ignoredDepth > 0) {
        --ignoredDepth;
        return;
    }
    if (scopes.empty()) return;
    // Popping before the end handlers run makes scopes.back() the parent, which endTilePair relies
    // on for the tile's key.
    const Scope popped = std::move(scopes.back());
    scopes.pop_back();
    if (popped.kind == kTilePair) endTilePair(popped);
    else if (popped.kind == kAnimatedEntry) endAnimatedEntry(popped);
}

void GroundTilemapReader::endTilePair(const Scope& pair) {
    const std::string& key = scopes.back().key;  // the tile_xy object's current key
    // Example: key "12" with [64, 32] stores tile 12 at (64, 32); key "a", a one-element array, or
    // a float that does not fit the int range marks the key offending.
    const auto id = parseDecimal<std::int32_t>(key);
    if (!id || pair.count != 2 || badPair) {
        noteBadTileKey(key);
        return;
    }
    // Once any key is offending, pairs are no longer collected, since build will fail anyway.
    if (!offendingKey) tiles.insert_or_assign(*id, pendingPair);
}

void GroundTilemapReader::endAnimatedEntry(const Scope& entry) {
    if (entry.count == 2 && !badEntry && entryCellPresent && framesSeen) {
        if (animatedMessage == nullptr) {
            // Only the first problem across entries is reported; entries after it are parsed but
            // dropped.
            if (badId) animatedMessage = "animated tile id";
            else animated.insert_or_assign(entryCell, std::move(entryFrameIds));
        }
    } else {
        setAnimatedMessage("animated entry");
    }
    // entryFrameIds may have been moved from; clearing it leaves it empty for the next entry.
    entryFrameIds.clear();
}

void GroundTilemapReader::noteBadTileKey(const std::string& key) {
    // Keep the smallest, so that the error names the same key whatever the member order.
    if (!offendingKey || key < *offendingKey) offendingKey = key;
}

void GroundTilemapReader::setAnimatedMessage(const char* message) {
    if (animatedMessage == nullptr) animatedMessage = message;
}

std::expected<GroundTilemap, std::string> GroundTilemapReader::build() {
    // Checks run in a fixed order, so the same document always yields the same message whatever
    // else is wrong in it.
    if (invalidJson) return std::unexpected("ground tilemap: invalid JSON");
    if (!rootIsObject) return std::unexpected(badDetail("root"));

    for (const IntField& field : header)
        if (field.bad) return std::unexpected(badDetail("header"));
    GroundTilemap map;
    map.version = header[0].value;
    map.width = header[1].value;
    map.height = header[2].value;
    map.tileSize = header[3].value;
    map.frameMs = header[4].value;
    // Only frames has a default, 1, used when it is absent or null.
    map.frames = header[5].present ? header[5].value : 1;
    if (map.width < 1 || map.height < 1) return std::unexpected(badDetail("size"));
    // The ground's edge in pixels must stay inside the int range the renderer computes in.
    constexpr std::int64_t kMaxGroundEdge = std::numeric_limits<std::int32_t>::max();
    // Example: tile_size 4096 and width 600000 give 2457600000, above INT32_MAX, so the map is
    // rejected.
    if (map.tileSize < 0 || map.tileSize > kMaxTileSize ||
        static_cast<std::int64_t>(map.tileSize) * std::max(map.width, map.height) > kMaxGroundEdge)
        return std::unexpected(badDetail("tile_size"));

    // A missing or non-object origin leaves 0, 0 and is not an error.
    if (originIsObject) {
        if (originX.bad || originY.bad) return std::unexpected(badDetail("origin"));
        map.originX = originX.value;
        map.originY = originY.value;
    }

    map.atlas = std::move(atlas);
    map.manifestHash = std::move(manifestHash);

    // A missing or non-object tile_xy leaves the map without tile positions.
    if (tileXYIsObject) {
        if (offendingKey) return std::unexpected(badDetail("tile_xy " + *offendingKey));
        map.tiles = std::move(tiles);
    }

    if (!cellsIsArray) return std::unexpected(badDetail("cells"));
    // Comparing in 64 bits avoids overflow of width x height; the count includes bad cells, so a
    // length mismatch is reported before a bad value.
    if (cellCount != static_cast<std::uint64_t>(map.width) * static_cast<std::uint64_t>(map.height))
        return std::unexpected(badDetail("cells: count does not match width x height"));
    if (badCell) return std::unexpected(badDetail("cell value"));
    map.cells = std::move(cells);

    // animated is optional as well; only when it is an array can its entries fail the map.
    if (animatedIsArray) {
        if (animatedMessage != nullptr) return std::unexpected(badDetail(animatedMessage));
        map.animated = std::move(animated);
    }
    return map;
}

}  // namespace talmire::assets
