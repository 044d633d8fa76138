/*
 * Reads a horse ride manifest from JSON text and checks it top to bottom: the root object, the
 * cell, every animation's frames, every animation's saddle points, that the two maps pair up frame
 * for saddle point, then the rider. Each check returns at its first failure with "horse ride: bad
 * " and a detail. The gallop section is read last, against the animations already read, and
 * anything wrong with it only leaves gallop empty. animation and saddlePointsOf look a name up in
 * the finished maps and return a pointer into them, or null.
 */
#include "assets/HorseRideManifest.h"

#include <cstdint>

#include "assets/LayerManifest.h"
#include "core/JsonFields.h"

namespace talmire::assets {
namespace {

using core::json;

std::unexpected<std::string> bad(const std::string& what) { return std::unexpected("horse ride: bad " + what); }

// Gallop needs a positive frame_ms, a non-empty rider_title string and a non-empty titles array in
// which every entry names an animation with at least one frame. Any miss gives nullopt rather than
// an error. The titles are only checked, never kept in the result.
std::optional<HorseRideManifest::Gallop> readGallop(const json& document,
                                                    const std::map<std::string, std::vector<HorseRideManifest::RideFrame>>& animations) {
    const json* gallop = core::findField(document, "gallop");
    if (gallop == nullptr || !gallop->is_object()) return std::nullopt;
    const auto frameMs = core::readIntField(*gallop, "frame_ms", 0);
    // A failed read and a value of zero or below, for example 0 or -40, are both treated as no
    // gallop.
    if (!frameMs || *frameMs <= 0) return std::nullopt;
    const json* riderTitle = core::findField(*gallop, "rider_title");
    if (riderTitle == nullptr || !riderTitle->is_string() || riderTitle->get_ref<const std::string&>().empty())
        return std::nullopt;
    const json* titles = core::findField(*gallop, "titles");
    if (titles == nullptr || !titles->is_array() || titles->empty()) return std::nullopt;
    for (const json& title : *titles) {
        if (!title.is_string()) return std::nullopt;
        const auto frames = animations.find(title.get_ref<const std::string&>());
        // Titles are looked up among animations already read, so this must run after the
        // animations loop has filled the map.
        if (frames == animations.end() || frames->second.empty()) return std::nullopt;
    }
    return HorseRideManifest::Gallop{low32(*frameMs), riderTitle->get<std::string>()};
}

}  // namespace

// The pointer refers into the manifest's map, so it is only usable while the manifest lives and
// the entry is not erased.
const std::vector<HorseRideManifest::RideFrame>* HorseRideManifest::animation(const std::string& name) const {
    const auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
}

const std::vector<HorseRideManifest::SaddlePoint>* HorseRideManifest::saddlePointsOf(const std::string& name) const {
    const auto it = saddlePoints.find(name);
    return it == saddlePoints.end() ? nullptr : &it->second;
}

std::expected<HorseRideManifest, std::string> readHorseRideManifest(std::string_view text) {
    const auto document = core::parseJson(text);
    if (!document) return std::unexpected("horse ride: " + document.error());
    if (!document->is_object()) return bad("root");

    HorseRideManifest manifest;
    const auto cell = core::readIntField(*document, "cell", 0);
    if (!cell) return bad("cell");
    manifest.cell = low32(*cell);

    const json* animations = core::findField(*document, "animations");
    if (animations == nullptr || !animations->is_object()) return bad("animations");
    for (const auto& [name, frames] : animations->items()) {
        if (!frames.is_array()) return bad("animation " + name);
        // operator[] creates the entry before any frame is read, so an empty frames array still
        // gives an animation with no frames, which is accepted here but rejected as a gallop
        // title.
        auto& out = manifest.animations[name];
        out.reserve(frames.size());
        for (const json& element : frames) {
            if (!element.is_object()) return bad("frame in " + name);
            const auto x = core::readIntField(element, "x", 0);
            const auto y = core::readIntField(element, "y", 0);
            HorseRideManifest::RideFrame frame;
            // x and y go through the core reader while w and h go through readIntMember. All four
            // are read with 0 as the fallback, and any failure names the animation.
            if (!x || !y || !readIntMember(element, "w", frame.w, 0) || !readIntMember(element, "h", frame.h, 0))
                return bad("frame in " + name);
            frame.x = low32(*x);
            frame.y = low32(*y);
            out.push_back(frame);
        }
    }

    const json* saddlePoints = core::findField(*document, "saddle_points");
    if (saddlePoints == nullptr || !saddlePoints->is_object()) return bad("saddle_points");
    for (const auto& [name, points] : saddlePoints->items()) {
        if (!points.is_array()) return bad("saddle points of " + name);
        auto& out = manifest.saddlePoints[name];
        out.reserve(points.size());
        for (const json& point : points) {
            // Each saddle point must be a two-element array of numbers. Integers and floats are
            // both accepted and stored as doubles.
            if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number())
                return bad("saddle point in " + name);
            out.push_back({point[0].get<double>(), point[1].get<double>()});
        }
    }

    // Equal map sizes, together with every animation being found below, make the two name sets
    // identical. For example, animations {trot, walk} and saddle points {jump, walk} pass this
    // size test but fail below at trot.
    if (manifest.animations.size() != manifest.saddlePoints.size()) return bad("saddle point titles");
    for (const auto& [name, frames] : manifest.animations) {
        const auto points = manifest.saddlePoints.find(name);
        // Counts are compared per name: an animation of 4 frames needs exactly 4 saddle points.
        if (points == manifest.saddlePoints.end() || points->second.size() != frames.size())
            return bad("saddle point count for " + name);
    }

    const json* rider = core::findField(*document, "rider");
    if (rider == nullptr || !rider->is_object()) return bad("rider");
    if (!readIntMember(*rider, "cell", manifest.riderCell, 0)) return bad("rider cell");
    // readPoint only succeeds for an anchor that is an array of exactly two integers.
    if (!readPoint(*rider, "anchor", manifest.riderAnchorX, manifest.riderAnchorY)) return bad("rider anchor");

    manifest.gallop = readGallop(*document, manifest.animations);
    return manifest;
}

}  // namespace talmire::assets
