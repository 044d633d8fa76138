/*
 * Rate-limits outgoing game requests. classOf maps a request name to a send class through a table
 * built on first use, and enqueue tags each message with its class. takeReady releases, in queue
 * order, each message whose class has fewer releases inside its sliding window than its limit, and
 * records the release time. Messages of a full class stay queued in order while later messages of
 * other classes pass them. The unlimited class 14 is released on every call, takeClass removes one
 * class without touching the windows, and clear resets both queue and windows.
 */
#include "net/SendThrottle.h"

#include <string_view>
#include <unordered_map>

namespace talmire::net {

namespace {

// Window length in milliseconds and how many releases one window allows.
struct ClassLimits {
    std::int64_t windowMs;
    int limit;
};

// Indexed by send class: class 0 allows 17 releases in any 1000 ms, class 3 allows 2 per 1200 ms.
// The last entry, for class 14, is read only by windowOf and limitOf, never by takeReady.
constexpr std::array<ClassLimits, SendThrottle::kClassCount> kLimits{{
    {1000, 17}, {1000, 20}, {1200, 5}, {1200, 2}, {1200, 2}, {1200, 5}, {1200, 5}, {1200, 3},
    {1200, 3}, {1200, 3}, {1200, 5}, {1200, 2}, {1200, 2}, {1200, 3}, {0, 0},
}};

// Built once on the first call as a function-local static. Its keys are string_views of string
// literals, which live for the whole program.
const std::unordered_map<std::string_view, int>& classTable() {
    static const std::unordered_map<std::string_view, int> table = [] {
        struct Row {
            int sendClass;
            std::initializer_list<std::string_view> names;
        };
        const Row rows[] = {
            {0, {"requestWorldState"}},
            {1, {"requestCharacterWalkTo", "requestStopMovement"}},
            {2, {"requestUseAbility"}},
            {3, {"requestSendMessage", "requestWorldChat", "requestWhisper", "requestGuildChat",
                 "requestPartyChat"}},
            {4, {"requestRespawn", "requestSaveAbilityBar"}},
            {5, {"requestCharacterBuyMerchantInventoryItem", "requestCharacterSellMerchantInventoryItem"}},
            {6, {"requestInteractQuestNPC", "requestAcceptQuest", "requestTurnInQuest", "requestQuestLog"}},
            {7, {"requestCollectionJournal"}},
            {8, {"requestPlaceAnvil", "requestPlaceFurnace", "requestPlaceCookingFire",
                 "requestPlaceAlchemyStation", "requestPlaceFarmPlot", "requestStartSmithing",
                 "requestStartSmelt", "requestStartCook", "requestStartBrew", "requestCollectBrew",
                 "requestPlantSeed", "requestHarvestCrop", "requestPickUpAnvil", "requestPickUpFurnace",
                 "requestPickUpCookingFire", "requestPickUpAlchemyStation", "requestPickUpPlot"}},
            {9, {"requestHarvestMiningNode", "requestHarvestForageItem"}},
            {10, {"requestGetMarketListings", "requestGetMyMarketListings", "requestListMarketItem",
                  "requestBuyMarketItem", "requestCancelMarketListing", "requestCollectMarketEarnings"}},
            {11, {"requestCreateGuild", "requestDisbandGuild", "requestGuildInvite",
                  "requestGuildInviteRespond", "requestLeaveGuild", "requestGuildKick",
                  "requestGuildPromote", "requestGuildDemote", "requestGuildTransferLeader",
                  "requestGuildSetMotd", "requestGuildRoster"}},
            {12, {"requestPartyInvite", "requestPartyAcceptInvite", "requestPartyDeclineInvite",
                  "requestPartyLeave", "requestPartyKick", "requestPartyDisband",
                  "requestPartyTransferLeader"}},
            {13, {"requestSummonMount", "requestMount", "requestDismount", "requestSprint"}},
        };
        std::unordered_map<std::string_view, int> built;
        for (const auto& row : rows)
            for (auto name : row.names) built.emplace(name, row.sendClass);  // first row wins
        return built;
    }();
    return table;
}

}  // namespace

SendThrottle::SendThrottle(const core::Clock& clock) : clock(&clock) {}

int SendThrottle::classOf(const std::string& name) {
    const auto& table = classTable();
    const auto it = table.find(name);
    // Any name absent from the table, the empty name included, goes to the unlimited class.
    return it == table.end() ? kUnlimitedClass : it->second;
}

std::int64_t SendThrottle::windowOf(int sendClass) {
    // Classes below 0 or from 15 up give 0 instead of indexing past the array.
    return sendClass >= 0 && sendClass < kClassCount ? kLimits[sendClass].windowMs : 0;
}

int SendThrottle::limitOf(int sendClass) {
    return sendClass >= 0 && sendClass < kClassCount ? kLimits[sendClass].limit : 0;
}

void SendThrottle::enqueue(OutgoingMessage&& message) {
    const int sendClass = classOf(message.name);
    // The class is computed before message.name is moved out.
    queue.push_back({sendClass, std::move(message.name), std::move(message.payload)});
}

std::vector<OutgoingMessage> SendThrottle::takeReady() {
    // One timestamp serves the whole call, so every release in it records the same time.
    const std::int64_t now = clock->now();
    for (int c = 0; c < kUnlimitedClass; ++c) {
        auto& window = windows[c];
        while (!window.empty() && now - window.front() >= kLimits[c].windowMs) window.pop_front();
    }

    std::vector<OutgoingMessage> released;
    // Held messages move to a new deque in their original order.
    std::deque<QueuedMessage> waiting;
    for (auto& message : queue) {
        const int c = message.sendClass;
        if (c != kUnlimitedClass) {
            // Example: class 3 has limit 2. With two releases in the last 1200 ms, a third chat
            // message is held, while a walk request queued behind it still goes out.
            if (static_cast<int>(windows[c].size()) >= kLimits[c].limit) {
                waiting.push_back(std::move(message));
                continue;
            }
            // Recorded at release, so later messages of the same class in this call see the added
            // entry.
            windows[c].push_back(now);
        }
        released.push_back({std::move(message.name), std::move(message.payload)});
    }
    queue = std::move(waiting);
    return released;
}

std::vector<OutgoingMessage> SendThrottle::takeClass(int sendClass) {
    std::vector<OutgoingMessage> taken;
    std::deque<QueuedMessage> kept;
    for (auto& message : queue) {
        // No release time is recorded, so these messages do not count against their class window.
        if (message.sendClass == sendClass)
            taken.push_back({std::move(message.name), std::move(message.payload)});
        else
            kept.push_back(std::move(message));
    }
    queue = std::move(kept);
    return taken;
}

void SendThrottle::clear() {
    queue.clear();
    // With the windows emptied, the next takeReady sees every class as having full room.
    for (auto& window : windows) window.clear();
}

}  // namespace talmire::net
