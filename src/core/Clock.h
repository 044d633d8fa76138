#pragma once

#include <cstdint>

namespace talmire::core {

// Time source in milliseconds. Components take it by reference so tests can supply time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now() const = 0;
};

// Monotonic milliseconds; the zero point is arbitrary, only differences mean anything.
class RealClock final : public Clock {
public:
    std::int64_t now() const override;
};

// Milliseconds since 1970-01-01 00:00 UTC.
class WallClock final : public Clock {
public:
    std::int64_t now() const override;
};

}  // namespace talmire::core
