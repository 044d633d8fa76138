/*
 * Builds walk orders for click and keyboard movement, and the payload that sends them.
 * KeyboardMovement turns held keys into one-step orders from the current position, and makeOrder
 * sends nothing before m_holdUntil. After each order, the gate stays shut while an echo is
 * awaited, until kKeyboardOrderGateMs have passed. setKeys handles key changes and poll re-steps
 * during a walk, and both respect that gate.
 */
#include "game/world/KeyboardMovement.h"

#include <cmath>

#include "game/records/PayloadText.h"
#include "game/records/SaturatingMath.h"

namespace talmire::game {

WalkOrder clickWalkOrder(Vec2 own, Vec2 point, Vec2 reference) {
    double dx = point.x - reference.x;
    double dy = point.y - reference.y;
    const double length = std::hypot(dx, dy);
    // A long click is clamped to kLongestClickOffset along the same direction. The offset is
    // measured from the reference but applied to the own position.
    if (length > kLongestClickOffset) {
        const double scale = kLongestClickOffset / length;
        dx *= scale;
        dy *= scale;
    }
    return {{own.x + dx, own.y + dy}, kWalkSpeed, "click_movement"};
}

bool KeyboardMovement::echoGateOpen() const {
    // The gate is open when no echo is awaited or the gate time has passed since sending; the
    // saturating subtraction guards the time difference against overflow.
    return !(m_awaitingEcho && subtractSaturated(m_clock.now(), m_sentAt) < kKeyboardOrderGateMs);
}

MovementDecision KeyboardMovement::makeOrder(Vec2 position) {
    if (m_clock.now() < m_holdUntil) return {};
    const bool vertical = m_keys.up || m_keys.down;
    const bool horizontal = m_keys.left || m_keys.right;
    // Diagonal steps are divided by sqrt(2), so a diagonal step covers the same distance as a
    // straight one.
    const double step = vertical && horizontal ? kKeyboardStep / std::sqrt(2.0) : kKeyboardStep;
    // Opposite keys do not cancel: down wins over up, and right wins over left.
    const double dy = m_keys.down ? step : m_keys.up ? -step : 0.0;
    const double dx = m_keys.right ? step : m_keys.left ? -step : 0.0;
    const Vec2 target{position.x + dx, position.y + dy};
    // When no direction is held, nothing is sent and the gate state is left as it was.
    if (target.x == position.x && target.y == position.y) return {};
    m_sentAt = m_clock.now();
    m_awaitingEcho = true;
    return {WalkOrder{target, kWalkSpeed, "keyboard_movement"}, false};
}

MovementDecision KeyboardMovement::setKeys(Keys keys, Vec2 position, bool keyboardWalkActive) {
    const bool heldBefore = m_keys.any();
    m_keys = keys;
    if (!m_keys.any()) {
        // On release, a stop is asked for only if keys were held and either a keyboard walk is
        // active or an order may still be in flight. The echo wait is cleared either way.
        const bool stop = heldBefore && (keyboardWalkActive || !echoGateOpen());
        m_awaitingEcho = false;
        return {std::nullopt, stop};
    }
    // While a keyboard walk runs or the gate is shut, a key change sends nothing; a later poll
    // picks it up.
    if (keyboardWalkActive || !echoGateOpen()) return {};
    return makeOrder(position);
}

MovementDecision KeyboardMovement::poll(Vec2 position, std::optional<Vec2> walkTarget) {
    if (!m_keys.any() || !echoGateOpen()) return {};
    // A new step is sent only once the current walk target is within kKeyboardRestepDistance, so
    // steps chain before the walk ends.
    if (walkTarget && std::hypot(walkTarget->x - position.x, walkTarget->y - position.y) > kKeyboardRestepDistance)
        return {};
    return makeOrder(position);
}

std::string characterWalkToPayload(const std::string& characterId, const WalkOrder& order) {
    return payloadText({{"character_id", characterId},
                        {"notes", order.notes},
                        {"speed", order.speed},
                        {"x", order.target.x},
                        {"y", order.target.y}});
}

}  // namespace talmire::game
