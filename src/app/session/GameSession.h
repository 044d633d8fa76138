#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "game/world/KeyboardMovement.h"
#include "game/crafting/Station.h"
#include "game/sprites/Vec2.h"
#include "game/world/World.h"
#include "net/GameConnection.h"
#include "net/Session.h"
#include "net/SocketTransport.h"

namespace talmire::app {

using json = core::json;

// Sees every handled server event. JSON text of an object or an array inside a string comes
// parsed (on the network thread; other JSON text here, once, for every reader alike); any other
// payload comes exactly as it arrived.
using ResultListener = std::function<void(std::string_view name, const json& payload)>;
// Sees a result the World does not apply, after every listener: it may move out of the payload
// what it keeps (a chat line, a notice, a dialogue), since nothing reads the payload after it.
using ResultTaker = std::function<void(std::string_view name, json& payload)>;
// Sees each resultUseAbility that reads, after the listeners saw its payload and before the World
// applies it: the record is read once and shared, since a use may carry a whole definition.
using UseAbilityListener = std::function<void(const game::UseAbilityResult& use)>;

// The 93 events the World applies, and the 23 only the listeners see; no name is in both.
const std::vector<std::string>& ModelResultNames();
const std::vector<std::string>& UiResultNames();
// The model events a close may overtake: the world state asked for at every connect (with the
// resets of a new connection and of the lost world) brings back all they do, and they show the
// player nothing. So may a resultApplyEffect on another character, whose effects the character
// list clears, but not one on the own character, which is also a notice. Every other event is
// handled in order before the close.
const std::vector<std::string>& ReplacedOnReconnectNames();

// For each queued chat request: the payload's "message" member (objects) or the payload itself,
// when that is a string.
std::vector<std::string> messageTexts(const std::vector<net::OutgoingMessage>& messages);

// The payload text {"character_id": id}.
std::string characterIdPayload(const std::string& characterId);

// The live connection to one game world for one character: owns the transport, the connection
// and the World, routes results to the listeners and then into the World, and sends every
// request the player makes. The registered handlers hold its address, so it never moves: keep
// it on the heap. Main thread only.
// A result's payload is handed over by the connection and read by the listeners in turn; then
// its last reader takes the long texts its records keep instead of copying them: the World for
// a model result, the taker for any other.
class GameSession {
public:
    GameSession(std::unique_ptr<net::SocketTransport> transport, const core::Clock& clock, std::string userName,
                std::string characterId, net::AccountSession account, net::Session session);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Loads the sound playlist cache; loading never causes a save.
    void setPlaylistsPath(std::filesystem::path path);
    void connect();
    // After a re-login: new cookie, socket address and asset version; user and character stay.
    void reconnect(net::AccountSession newAccount, net::Session newSession);
    void disconnect();
    // Once per fixed step: pumps the connection, enters the world when the bootstrap is complete
    // and sends what the session owes the server after the entry. Without `pump` the results and
    // requests waiting stay, in order, for the next update that pumps: a frame that runs several
    // fixed steps pumps in its first only, so that it handles one pump budget of a burst.
    void update(bool pump = true);

    // Chat lines that were still queued, or sent after the last frame from the server, when the
    // connection closed.
    std::vector<std::string> takeUnsentMessages();
    std::vector<std::string> takeMaybeUnsentMessages();

    // Each request returns false, sending nothing, unless socket.io is connected.
    bool requestFactionStanding();

    bool requestPartyAcceptInvite();
    bool requestPartyDeclineInvite();
    bool requestPartyDisband();
    bool requestPartyLeave();
    bool requestCollectMarketEarnings();
    bool requestGetMyMarketListings();
    bool requestDisbandGuild();
    bool requestLeaveGuild();
    bool requestGuildRoster();
    bool requestDismount();
    bool requestCollectionJournal();
    bool requestQuestLog();

    bool requestSendMessage(const std::string& text);
    bool requestWorldChat(const std::string& text);
    bool requestGuildChat(const std::string& text);
    bool requestPartyChat(const std::string& text);
    // An empty message of the day goes out as one blank.
    bool requestGuildSetMotd(const std::string& text);
    bool requestStopMovement();
    bool requestWhisper(const std::string& target, const std::string& message);

    bool requestAcceptQuest(const std::string& questId, const std::string& npcId);
    bool requestTurnInQuest(const std::string& questId, const std::string& npcId);
    bool requestInteractQuestNPC(const std::string& npcId);
    bool requestCharacterBuyMerchantInventoryItem(const std::string& targetId, const std::string& inventoryItemId,
                                                  std::int64_t quantity);
    bool requestCharacterSellMerchantInventoryItem(const std::string& targetId, const std::string& inventoryItemId,
                                                   std::int64_t quantity);
    bool requestBuyMarketItem(const std::string& listingId, std::int64_t quantity);
    bool requestCancelMarketListing(const std::string& listingId);
    bool requestListMarketItem(const std::string& itemId, std::int64_t quantity, std::int64_t pricePerUnit);
    bool requestGetMarketListings(const std::string& search, std::int32_t page);
    bool requestCollectBrew(const std::string& stationId);
    bool requestStartBrew(const std::string& stationId, const std::string& recipeId);
    bool requestHarvestCrop(const std::string& plotId);
    bool requestPlantSeed(const std::string& plotId, const std::string& seedItemId);
    bool requestCreateGuild(const std::string& name, const std::string& tag);
    bool requestGuildInvite(const std::string& targetName);
    bool requestGuildInviteRespond(const std::string& inviteId, bool accept);
    bool requestGuildDemote(const std::string& characterId);
    bool requestGuildKick(const std::string& characterId);
    bool requestGuildPromote(const std::string& characterId);
    bool requestGuildTransferLeader(const std::string& characterId);
    bool requestPartyInvite(const std::string& targetName);
    bool requestPartyKick(const std::string& targetId);
    bool requestPartyTransferLeader(const std::string& targetId);
    // Always a quantity of 1.
    bool requestCharacterInventoryItemDrop(const std::string& inventoryItemId);
    bool requestEquipItem(const std::string& inventoryItemId, bool force);
    bool requestUnequipItem(const std::string& slotName);
    bool requestMoveInventoryItem(const std::string& inventoryItemId, std::int32_t toSlot);
    bool requestStudyItem(const std::string& inventoryItemId);
    bool requestSummonMount(const std::string& inventoryItemId);
    bool requestUseConsumable(const std::string& inventoryItemId);
    bool requestHarvestForageItem(const std::string& zoneItemId);
    bool requestHarvestMiningNode(const std::string& zoneItemId);
    bool requestCharacterPickupZoneItem(const std::string& zoneItemId);
    bool requestLootCorpse(const std::string& corpseId);
    bool requestLootCorpseItem(const std::string& corpseId, const std::string& inventoryItemId);
    bool requestMount(const std::string& horseId);
    bool requestSetHideHelm(bool hide);
    bool requestSprint(bool on);
    bool requestRespawn();
    bool requestSaveAbilityBar(const std::array<std::string, 5>& slots);
    // An empty recipient goes out as null.
    bool requestUseAbility(const std::string& abilityId, game::Vec2 target, const std::string& recipientId);
    bool requestCharacterWalkTo(const game::WalkOrder& order);

    // Whether the session gave up asking for the faction standing after unanswered requests, and
    // the World's count of standing answers when it last asked.
    bool factionRequestsStopped() const { return factionRetryStopped; }
    std::int32_t factionStandingCountAsked() const { return factionStandingSeen; }

    // The request name follows the kind or item type; false, nothing sent, when it has none.
    bool requestPickUpStation(game::StationKind kind, const std::string& id);
    bool requestPlaceStation(std::string_view itemType);
    bool requestStartCraft(game::StationKind kind, const std::string& stationId, const std::string& recipeId,
                           std::int64_t quantity);

private:
    // Declared first so that it is destroyed last: the connection borrows it.
    std::unique_ptr<net::SocketTransport> transport;
    const core::Clock* clock;

public:
    net::GameConnection connection;
    game::World world;
    std::string userName;
    std::string characterId;
    net::AccountSession account;
    net::Session session;
    std::vector<ResultListener> listeners;  // called in the order added; never removed
    ResultTaker uiResultTaker;             // the world scene's, when one is open
    std::vector<UseAbilityListener> useAbilityListeners;  // called in the order added; never removed

private:
    // Asked by the connection during update, on the main thread (ReplacedOnReconnectNames).
    bool isReplacedOnReconnect(std::string_view name, const json* payload) const;
    void onModelResult(std::string_view name, json& payload);
    void onUseAbility(const json& payload);
    void onUiResult(std::string_view name, json& payload);
    void resetOnConnect();
    void notifyListeners(std::string_view name, const json& payload);
    bool sendNull(const std::string& name);
    bool sendText(const std::string& name, const std::string& text);
    // Sends a payload text (JSON text) wrapped as a JSON string.
    bool sendPayloadText(const std::string& name, std::string text);

    bool charactersArrived = false;
    net::GameConnection::State lastConnectionState = net::GameConnection::State::Idle;
    std::filesystem::path playlistsPath;
    std::uint32_t savedPlaylistsChange = 0;
    std::int32_t factionRequests = 0;
    std::int64_t factionRequestedAt = 0;
    std::int32_t factionStandingSeen = 0;
    bool factionRetryStopped = false;
};

}  // namespace talmire::app
