/*
 * Reads the faction standing results and turns a standing into an attitude for display. A full
 * standing needs a scale object next to the factions list, while an update carries only the list.
 * attitudeFor places a standing on that scale through the bounds attitudeBounds derives, and
 * attitudeName and standingChangeText word the result for the chat.
 */
#include "game/social/Faction.h"

namespace talmire::game {
namespace {

std::vector<Faction> readFactionList(ObjectReader& reader) { return reader.optionalArray("factions", readFaction); }

}  // namespace

ReadResult<Faction> readFaction(const json& value) {
    ObjectReader reader(value, "faction");
    Faction faction;
    faction.id = reader.requireString("id");
    faction.name = reader.optionalString("name");
    faction.standing = reader.optionalInt("standing", 0);
    faction.attitude = reader.optionalString("attitude");
    faction.is_base = reader.optionalBool("is_base");
    return reader.finish(std::move(faction));
}

ReadResult<FactionScale> readFactionScale(const json& value) {
    ObjectReader reader(value, "faction scale");
    FactionScale scale;
    scale.min_standing = reader.optionalNumber("min_standing", 0);
    scale.max_standing = reader.optionalNumber("max_standing", 0);
    scale.hostile_at_or_below = reader.optionalNumber("hostile_at_or_below", 0);
    scale.allied_at_or_above = reader.optionalNumber("allied_at_or_above", 0);
    return reader.finish(scale);
}

ReadResult<FactionStanding> readFactionStanding(const json& payload) {
    PayloadJson value(payload);
    if (!value) return std::unexpected(std::move(value.error()));
    ObjectReader reader(*value, "faction standing");
    if (reader.hasError()) return std::unexpected(reader.error());
    // A missing scale fails the whole read with its own message, before any faction is looked at.
    const json* scaleValue = reader.find("scale");
    if (scaleValue == nullptr) return std::unexpected(std::string("faction standing has no scale"));
    auto scale = readFactionScale(*scaleValue);
    if (!scale) return std::unexpected(std::move(scale.error()));
    FactionStanding standing{*scale, readFactionList(reader)};
    return reader.finish(std::move(standing));
}

ReadResult<std::vector<Faction>> readFactionStandingUpdate(const json& payload) {
    PayloadJson value(payload);
    if (!value) return std::unexpected(std::move(value.error()));
    ObjectReader reader(*value, "faction standing update");
    return reader.finish(readFactionList(reader));
}

// Each bound is inclusive except Allied's, which starts at alliedFrom itself; a standing below
// min_standing is Hated and one above the scale is Allied.
Attitude attitudeFor(const FactionScale& scale, double standing) {
    const AttitudeBounds bounds = attitudeBounds(scale);
    if (standing <= bounds.hatedUpTo) return Attitude::Hated;
    if (standing <= bounds.hostileUpTo) return Attitude::Hostile;
    if (standing <= bounds.neutralUpTo) return Attitude::Neutral;
    if (standing < bounds.alliedFrom) return Attitude::Friendly;
    return Attitude::Allied;
}

// Hated ends halfway between min_standing and the Hostile bound, Neutral halfway between the
// Hostile and Allied bounds. With min -1000, hostile -300 and allied 300 the bounds are -650,
// -300, 0 and 300, so -700 is Hated, -300 Hostile, 0 Neutral, 150 Friendly and 300 Allied.
AttitudeBounds attitudeBounds(const FactionScale& scale) {
    const double h = scale.hostile_at_or_below;
    const double a = scale.allied_at_or_above;
    return {(h + scale.min_standing) / 2, h, (a + h) / 2, a};
}

std::string attitudeName(Attitude attitude) {
    switch (attitude) {
        case Attitude::Hated: return "Hated";
        case Attitude::Hostile: return "Hostile";
        case Attitude::Friendly: return "Friendly";
        case Attitude::Allied: return "Allied";
        default: return "Neutral";
    }
}

// An unchanged attitude reports only whether the standing rose or fell; a new one is named, with
// any value outside the enum worded as neutral.
std::string standingChangeText(const StandingChange& change) {
    if (change.oldAttitude == change.newAttitude)
        return "Your standing with " + change.name + (change.worse ? " got worse." : " got better.");
    const char* word = "neutral";
    switch (change.newAttitude) {
        case Attitude::Hated: word = "hated"; break;
        case Attitude::Hostile: word = "hostile"; break;
        case Attitude::Friendly: word = "friendly"; break;
        case Attitude::Allied: word = "allied"; break;
        default: break;
    }
    return change.name + " now considers you " + word + ".";
}

}  // namespace talmire::game
