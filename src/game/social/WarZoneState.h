#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/records/ObjectReader.h"

namespace talmire::game {

// Who holds the current war zone and how the capture stands.
struct WarZoneState {
    std::string owner;
    double meter = 0;
    std::string filling_side;
    bool contested = false;
    std::int64_t lock_until = 0;  // clock ms at which the lock ends; 0 when not locked

    // Milliseconds the lock still holds at now; 0 when it is not locked.
    std::int64_t lockRemainingMs(std::int64_t now) const;
    // The meter held to 0..100 (a value that is not a number counts as 0).
    double meterPercent() const;
};

// None for a payload that is not an object (the zone is then no war zone); an error only for a
// member of the wrong type.
ReadResult<std::optional<WarZoneState>> readWarZoneState(const json& payload, std::int64_t now);

}  // namespace talmire::game
