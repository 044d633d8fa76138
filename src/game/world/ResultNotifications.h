#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/JsonFields.h"

namespace talmire::game {

// What a result shows over the own character: gains, crafted goods, quest progress, skill points.
struct NotificationLine {
    std::int32_t kind = 0;  // a floating-text kind
    std::string text;
};

// One row of the notification table: the result it answers and how it makes its lines from the
// parsed payload and the own character id.
struct ResultNotification {
    std::string_view name;
    void (*rule)(const core::json& payload, std::string_view ownCharacterId, std::vector<NotificationLine>& lines);
};

// The fourteen results that show notification lines, each once.
const std::vector<ResultNotification>& resultNotifications();
bool isNotificationResult(std::string_view name);
// The lines a result shows, in order; none for other names or an unreadable payload. The
// payload is the parsed value (readPayloadJson).
std::vector<NotificationLine> notificationLinesFor(std::string_view name, const core::json& payload,
                                                   std::string_view ownCharacterId);

// A floating combat text for one character.
struct CombatText {
    std::string characterId;
    std::int32_t kind = 0;
    std::string text;
};
// Only an "evade" of a named character has a text ("Evade", kind 11).
std::optional<CombatText> combatText(const core::json& payload);

// A picked-up item: "+<n>g" in kind 7 for currency, else "+<n> <name>" in kind 6; a quantity of
// 0 or less counts as 1.
NotificationLine pickupLine(std::int64_t quantity, std::string_view itemType, const std::string& itemName);
// "+<quantity> <name>" in kind 8 from the payload's "quantity" and `nameKey` members: a missing,
// mistyped or zero quantity counts as 1, a missing, mistyped or empty name is `defaultName`.
NotificationLine quantityLine(const core::json& payload, const char* nameKey, const char* defaultName);

}  // namespace talmire::game
