#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/records/ObjectReader.h"

namespace talmire::game {

// The own character's standing with one faction.
struct Faction {
    std::string id;
    std::string name;
    std::int64_t standing = 0;
    std::string attitude;  // the server's word, kept as read; the client shows attitudeFor instead
    bool is_base = false;
};

// The ends of the standing scale and where Hostile and Allied begin.
struct FactionScale {
    double min_standing = 0;
    double max_standing = 0;
    double hostile_at_or_below = 0;
    double allied_at_or_above = 0;
};

// resultFactionStanding.
struct FactionStanding {
    FactionScale scale;
    std::vector<Faction> factions;
};

enum class Attitude : std::int32_t {
    Hated = 0,
    Hostile = 1,
    Neutral = 2,
    Friendly = 3,
    Allied = 4,
};

// The upper ends of Hated, Hostile and Neutral, and the lower end of Allied.
struct AttitudeBounds {
    double hatedUpTo = 0;
    double hostileUpTo = 0;
    double neutralUpTo = 0;
    double alliedFrom = 0;
};

// One faction whose standing changed, for the chat.
struct StandingChange {
    std::string name;
    Attitude oldAttitude = Attitude::Neutral;
    Attitude newAttitude = Attitude::Neutral;
    bool worse = false;  // the new standing is lower than the old one
};

// Both results may arrive as JSON text in a string.
ReadResult<FactionStanding> readFactionStanding(const json& payload);
// resultFactionStandingUpdate: the factions that changed.
ReadResult<std::vector<Faction>> readFactionStandingUpdate(const json& payload);
ReadResult<Faction> readFaction(const json& value);
ReadResult<FactionScale> readFactionScale(const json& value);

// Any standing has an attitude, also one outside the scale.
Attitude attitudeFor(const FactionScale& scale, double standing);
AttitudeBounds attitudeBounds(const FactionScale& scale);
std::string attitudeName(Attitude attitude);
std::string standingChangeText(const StandingChange& change);

}  // namespace talmire::game
