/*
 * Turns a war zone payload into a WarZoneState and answers questions about it at a given clock
 * time. The lock comes in as a remaining duration and is stored as an absolute clock time, so
 * lockRemainingMs must be given the same clock that was passed to readWarZoneState.
 */
#include "game/social/WarZoneState.h"

#include "game/records/SaturatingMath.h"

namespace talmire::game {

std::int64_t WarZoneState::lockRemainingMs(std::int64_t now) const {
    // An unlocked state (lock_until 0) or a lock already past gives 0. Saturated subtraction keeps
    // a very large gap from overflowing.
    return now < lock_until ? subtractSaturated(lock_until, now) : 0;
}

double WarZoneState::meterPercent() const {
    // Written as !(meter > 0) so that NaN, which fails every comparison, also gives 0.
    if (!(meter > 0)) return 0;
    return meter > 100 ? 100 : meter;
}

ReadResult<std::optional<WarZoneState>> readWarZoneState(const json& payload, std::int64_t now) {
    if (!payload.is_object()) return std::optional<WarZoneState>();
    ObjectReader reader(payload, "war zone state");
    WarZoneState state;
    state.owner = reader.optionalString("owner");
    state.meter = reader.optionalNumber("meter", 0);
    state.filling_side = reader.optionalString("filling_side");
    state.contested = reader.optionalBool("contested");
    const std::int64_t lockRemaining = reader.optionalInt("lock_remaining_ms", 0);
    // Example: now 10000 and lock_remaining_ms 2500 give lock_until 12500. Zero or a negative
    // value stays 0, which means not locked.
    state.lock_until = lockRemaining < 1 ? 0 : addSaturated(now, lockRemaining);
    if (reader.hasError()) return std::unexpected(reader.error());
    return std::optional<WarZoneState>(std::move(state));
}

}  // namespace talmire::game
