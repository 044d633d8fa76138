#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Clock.h"
#include "game/sprites/Vec2.h"

namespace talmire::game {

// A walk request for the player's own character.
struct WalkOrder {
    Vec2 target;
    double speed = 0;
    std::string notes;  // where the order came from: "click_movement", "keyboard_movement", ...
};

// What one keyboard step decides: a new order, a stop, or (neither set) nothing.
struct MovementDecision {
    std::optional<WalkOrder> order;
    bool stop = false;
};

inline constexpr double kWalkSpeed = 7.0;
inline constexpr double kKeyboardStep = 128.0;
inline constexpr double kLongestClickOffset = 2000.0;
inline constexpr std::int64_t kKeyboardOrderGateMs = 1000;
inline constexpr double kKeyboardRestepDistance = 64.0;
// How long no keyboard order is made after the server stopped a keyboard walk on a collision.
inline constexpr std::int64_t kCollisionHoldOffMs = 500;

// Click-to-move: the offset of `point` from `reference`, at most 2000 units long, laid from
// the own position. The world scene passes the view's centre as the reference and the click
// already scaled towards it by the zoom, so the offset is in world units.
WalkOrder clickWalkOrder(Vec2 own, Vec2 point, Vec2 reference);

// The held direction keys turned into 128-unit walk steps. Owned by the world scene, which
// feeds it every key change and polls it once per update.
class KeyboardMovement {
public:
    struct Keys {
        bool up = false;
        bool down = false;
        bool left = false;
        bool right = false;
        bool any() const { return up || down || left || right; }
    };

    explicit KeyboardMovement(const core::Clock& clock) : m_clock(clock) {}

    // Stores the keys and decides: releasing every key stops a keyboard walk that is under way
    // (`keyboardWalkActive`) or was ordered less than a second ago; pressing keys orders a step
    // unless a keyboard walk is under way or an order still waits for its echo.
    MovementDecision setKeys(Keys keys, Vec2 position, bool keyboardWalkActive);

    // While keys are held, the next step once the current keyboard walk (`walkTarget`, absent
    // when the own character is not on a keyboard walk) is within 64 units of its target.
    MovementDecision poll(Vec2 position, std::optional<Vec2> walkTarget);

    // One step from `position` in the held direction; nothing while held off or with no
    // direction. A step made starts the wait for the server's echo.
    MovementDecision makeOrder(Vec2 position);

    const Keys& keys() const { return m_keys; }
    bool awaitingEcho() const { return m_awaitingEcho; }
    std::int64_t sentAt() const { return m_sentAt; }
    std::int64_t holdUntil() const { return m_holdUntil; }

    // The world scene clears the wait when the server echoes a keyboard walk.
    void setAwaitingEcho(bool awaiting) { m_awaitingEcho = awaiting; }
    // No keyboard order is made while the clock reads less than this.
    void setHoldUntil(std::int64_t clockMs) { m_holdUntil = clockMs; }

private:
    bool echoGateOpen() const;

    const core::Clock& m_clock;
    Keys m_keys;
    std::int64_t m_sentAt = 0;
    bool m_awaitingEcho = false;
    std::int64_t m_holdUntil = 0;
};

// The requestCharacterWalkTo payload text: character_id, notes, speed, x, y.
std::string characterWalkToPayload(const std::string& characterId, const WalkOrder& order);

}  // namespace talmire::game
