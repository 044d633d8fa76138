#include "game/world/KeyboardMovement.h"

#include <cmath>

#include "game/records/PayloadText.h"
#include "game/records/SaturatingMath.h"

namespace talmire::game {

WalkOrder clickWalkOrder(Vec2 own, Vec2 point, Vec2 reference) {
    double dx = point.x - reference.x;
    double dy = point.y - reference.y;
    const double length = std::hypot(dx, dy);
    if (length > kLongestClickOffset) {
        const double scale = kLongestClickOffset / length;
        dx *= scale;
        dy *= scale;
    }
    return {{own.x + dx, own.y + dy}, kWalkSpeed, "click_movement"};
}

bool KeyboardMovement::echoGateOpen() const {
    return !(awaitingEcho_ && subtractSaturated(clock_.now(), sentAt_) < kKeyboardOrderGateMs);
}

MovementDecision KeyboardMovement::makeOrder(Vec2 position) {
    if (clock_.now() < holdUntil_) return {};
    const bool vertical = keys_.up || keys_.down;
    const bool horizontal = keys_.left || keys_.right;
    const double step = vertical && horizontal ? kKeyboardStep / std::sqrt(2.0) : kKeyboardStep;
    const double dy = keys_.down ? step : keys_.up ? -step : 0.0;
    const double dx = keys_.right ? step : keys_.left ? -step : 0.0;
    const Vec2 target{position.x + dx, position.y + dy};
    if (target.x == position.x && target.y == position.y) return {};
    sentAt_ = clock_.now();
    awaitingEcho_ = true;
    return {WalkOrder{target, kWalkSpeed, "keyboard_movement"}, false};
}

MovementDecision KeyboardMovement::setKeys(Keys keys, Vec2 position, bool keyboardWalkActive) {
    const bool heldBefore = keys_.any();
    keys_ = keys;
    if (!keys_.any()) {
        const bool stop = heldBefore && (keyboardWalkActive || !echoGateOpen());
        awaitingEcho_ = false;
        return {std::nullopt, stop};
    }
    if (keyboardWalkActive || !echoGateOpen()) return {};
    return makeOrder(position);
}

MovementDecision KeyboardMovement::poll(Vec2 position, std::optional<Vec2> walkTarget) {
    if (!keys_.any() || !echoGateOpen()) return {};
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
