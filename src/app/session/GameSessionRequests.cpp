// The request functions of the game session: one per player action, each building its payload
// and handing it to the connection once.
#include <utility>

#include "app/session/GameSession.h"
#include "game/combat/AbilityText.h"
#include "game/social/ChatCommand.h"
#include "game/items/ItemMessages.h"
#include "game/world/KeyboardMovement.h"
#include "game/items/LootState.h"
#include "game/items/MarketModel.h"
#include "game/items/MerchantModel.h"
#include "game/records/PayloadText.h"
#include "game/social/QuestDialogue.h"
#include "game/crafting/StationStore.h"

namespace talmire::app {

namespace {

// The requests that carry a one-element array around the builder's object.
std::string inArray(const std::string& objectText) { return "[" + objectText + "]"; }

}  // namespace

// Builds the one-field object keyed "character_id" that the four guild member actions (demote,
// kick, promote, transfer leader) send.
std::string characterIdPayload(const std::string& characterId) {
    return game::payloadText({{"character_id", characterId}});
}

// Sends the request with a JSON null body, for actions that need nothing beyond their name. As
// with every request here, the result is whatever the connection's send reports.
bool GameSession::sendNull(const std::string& name) { return connection.send(name, json(nullptr)); }

// Text the player typed may hold invalid UTF-8; the JSON writer replaces it rather than throw.
bool GameSession::sendText(const std::string& name, const std::string& text) { return connection.send(name, json(text)); }

// Takes the text a payload builder produced and sends it as a JSON string value rather than as a
// parsed object. The parameter is taken by value, so callers' temporaries are moved into that
// value.
bool GameSession::sendPayloadText(const std::string& name, std::string text) {
    return connection.send(name, json(std::move(text)));
}

// The parameterless actions (party invite answers and exits, market earnings and own listings,
// guild exit and roster, dismount, journal and quest log) each send only their name with a null
// body.
bool GameSession::requestPartyAcceptInvite() { return sendNull("requestPartyAcceptInvite"); }
bool GameSession::requestPartyDeclineInvite() { return sendNull("requestPartyDeclineInvite"); }
bool GameSession::requestPartyDisband() { return sendNull("requestPartyDisband"); }
bool GameSession::requestPartyLeave() { return sendNull("requestPartyLeave"); }
bool GameSession::requestCollectMarketEarnings() { return sendNull("requestCollectMarketEarnings"); }
bool GameSession::requestGetMyMarketListings() { return sendNull("requestGetMyMarketListings"); }
bool GameSession::requestDisbandGuild() { return sendNull("requestDisbandGuild"); }
bool GameSession::requestLeaveGuild() { return sendNull("requestLeaveGuild"); }
bool GameSession::requestGuildRoster() { return sendNull("requestGuildRoster"); }
bool GameSession::requestDismount() { return sendNull("requestDismount"); }
bool GameSession::requestCollectionJournal() { return sendNull("requestCollectionJournal"); }
bool GameSession::requestQuestLog() { return sendNull("requestQuestLog"); }

// The four chat channels send the typed text as a plain JSON string, not wrapped in an object;
// only the message name tells the channels apart.
bool GameSession::requestSendMessage(const std::string& text) { return sendText("requestSendMessage", text); }
bool GameSession::requestWorldChat(const std::string& text) { return sendText("requestWorldChat", text); }
bool GameSession::requestGuildChat(const std::string& text) { return sendText("requestGuildChat", text); }
bool GameSession::requestPartyChat(const std::string& text) { return sendText("requestPartyChat", text); }

// An empty message of the day goes out as a single space, so no empty string is sent for it; any
// other text, including whitespace only, is sent unchanged.
bool GameSession::requestGuildSetMotd(const std::string& text) {
    return sendText("requestGuildSetMotd", text.empty() ? std::string(" ") : text);
}

// Stopping carries no fields but keeps the one-element-array shape. The literal is the same text
// that inArray gives for an empty object.
bool GameSession::requestStopMovement() { return sendPayloadText("requestStopMovement", "[{}]"); }

// The whisper builder's result goes straight to connection.send rather than through
// sendPayloadText, so it is sent in whatever form whisperPayload returns.
bool GameSession::requestWhisper(const std::string& target, const std::string& message) {
    return connection.send("requestWhisper", game::whisperPayload(target, message));
}

// Accepting and turning in a quest share one builder; only the request name differs, so both need
// the quest and the NPC id.
bool GameSession::requestAcceptQuest(const std::string& questId, const std::string& npcId) {
    return sendPayloadText("requestAcceptQuest", game::questPayload(questId, npcId));
}

bool GameSession::requestTurnInQuest(const std::string& questId, const std::string& npcId) {
    return sendPayloadText("requestTurnInQuest", game::questPayload(questId, npcId));
}

bool GameSession::requestInteractQuestNPC(const std::string& npcId) {
    return sendPayloadText("requestInteractQuestNPC", game::npcPayload(npcId));
}

// Buying and selling build the same payload from this session's own character id, the merchant
// target, the item and the quantity, wrapped in a one-element array. Only the request name says
// which way the trade goes.
bool GameSession::requestCharacterBuyMerchantInventoryItem(const std::string& targetId,
                                                           const std::string& inventoryItemId, std::int64_t quantity) {
    return sendPayloadText("requestCharacterBuyMerchantInventoryItem",
                           inArray(game::merchantTradePayload(world.myCharacterId, targetId, inventoryItemId, quantity)));
}

bool GameSession::requestCharacterSellMerchantInventoryItem(const std::string& targetId,
                                                            const std::string& inventoryItemId, std::int64_t quantity) {
    return sendPayloadText("requestCharacterSellMerchantInventoryItem",
                           inArray(game::merchantTradePayload(world.myCharacterId, targetId, inventoryItemId, quantity)));
}

bool GameSession::requestBuyMarketItem(const std::string& listingId, std::int64_t quantity) {
    return sendPayloadText("requestBuyMarketItem", game::buyMarketItemPayload(listingId, quantity));
}

bool GameSession::requestCancelMarketListing(const std::string& listingId) {
    return sendPayloadText("requestCancelMarketListing", game::cancelMarketListingPayload(listingId));
}

// Quantity and per-unit price go to the builder as given, with no check here for zero or negative
// values.
bool GameSession::requestListMarketItem(const std::string& itemId, std::int64_t quantity, std::int64_t pricePerUnit) {
    return sendPayloadText("requestListMarketItem", game::listMarketItemPayload(itemId, quantity, pricePerUnit));
}

bool GameSession::requestGetMarketListings(const std::string& search, std::int32_t page) {
    return sendPayloadText("requestGetMarketListings", game::getMarketListingsPayload(search, page));
}

bool GameSession::requestCollectBrew(const std::string& stationId) {
    return sendPayloadText("requestCollectBrew", game::collectBrewPayload(stationId));
}

bool GameSession::requestStartBrew(const std::string& stationId, const std::string& recipeId) {
    return sendPayloadText("requestStartBrew", game::startBrewPayload(stationId, recipeId));
}

bool GameSession::requestHarvestCrop(const std::string& plotId) {
    return sendPayloadText("requestHarvestCrop", game::harvestCropPayload(plotId));
}

bool GameSession::requestPlantSeed(const std::string& plotId, const std::string& seedItemId) {
    return sendPayloadText("requestPlantSeed", game::plantSeedPayload(plotId, seedItemId));
}

bool GameSession::requestCreateGuild(const std::string& name, const std::string& tag) {
    return sendPayloadText("requestCreateGuild", game::payloadText({{"name", name}, {"tag", tag}}));
}

bool GameSession::requestGuildInvite(const std::string& targetName) {
    return sendPayloadText("requestGuildInvite", game::payloadText({{"target_name", targetName}}));
}

// The answer travels as a boolean beside the invite id, so one request serves both accepting and
// declining a guild invite. The party invite instead has two null-bodied requests.
bool GameSession::requestGuildInviteRespond(const std::string& inviteId, bool accept) {
    return sendPayloadText("requestGuildInviteRespond", game::payloadText({{"accept", accept}, {"invite_id", inviteId}}));
}

bool GameSession::requestGuildDemote(const std::string& id) {
    return sendPayloadText("requestGuildDemote", characterIdPayload(id));
}

bool GameSession::requestGuildKick(const std::string& id) {
    return sendPayloadText("requestGuildKick", characterIdPayload(id));
}

bool GameSession::requestGuildPromote(const std::string& id) {
    return sendPayloadText("requestGuildPromote", characterIdPayload(id));
}

bool GameSession::requestGuildTransferLeader(const std::string& id) {
    return sendPayloadText("requestGuildTransferLeader", characterIdPayload(id));
}

// Party invites address the target by name, while kick and leader transfer below address a member
// by id.
bool GameSession::requestPartyInvite(const std::string& targetName) {
    return sendPayloadText("requestPartyInvite", game::payloadText({{"target_name", targetName}}));
}

bool GameSession::requestPartyKick(const std::string& targetId) {
    return sendPayloadText("requestPartyKick", game::payloadText({{"target_id", targetId}}));
}

bool GameSession::requestPartyTransferLeader(const std::string& targetId) {
    return sendPayloadText("requestPartyTransferLeader", game::payloadText({{"target_id", targetId}}));
}

// A drop always asks for a quantity of one; this request cannot drop more than one at a time.
bool GameSession::requestCharacterInventoryItemDrop(const std::string& inventoryItemId) {
    return sendPayloadText("requestCharacterInventoryItemDrop", game::dropItemPayload(inventoryItemId, 1));
}

bool GameSession::requestEquipItem(const std::string& inventoryItemId, bool force) {
    return sendPayloadText("requestEquipItem", game::equipItemPayload(inventoryItemId, force));
}

bool GameSession::requestUnequipItem(const std::string& slotName) {
    return sendPayloadText("requestUnequipItem", game::unequipItemPayload(slotName));
}

bool GameSession::requestMoveInventoryItem(const std::string& inventoryItemId, std::int32_t toSlot) {
    return sendPayloadText("requestMoveInventoryItem", game::moveInventoryItemPayload(inventoryItemId, toSlot));
}

// Study, summon mount and use consumable send the same inventory-item payload; the request name
// alone picks the action.
bool GameSession::requestStudyItem(const std::string& inventoryItemId) {
    return sendPayloadText("requestStudyItem", game::inventoryItemIdPayload(inventoryItemId));
}

bool GameSession::requestSummonMount(const std::string& inventoryItemId) {
    return sendPayloadText("requestSummonMount", game::inventoryItemIdPayload(inventoryItemId));
}

bool GameSession::requestUseConsumable(const std::string& inventoryItemId) {
    return sendPayloadText("requestUseConsumable", game::inventoryItemIdPayload(inventoryItemId));
}

// Foraging and mining share the zone-item payload, while picking up a zone item below has its own
// builder.
bool GameSession::requestHarvestForageItem(const std::string& zoneItemId) {
    return sendPayloadText("requestHarvestForageItem", game::zoneItemIdPayload(zoneItemId));
}

bool GameSession::requestHarvestMiningNode(const std::string& zoneItemId) {
    return sendPayloadText("requestHarvestMiningNode", game::zoneItemIdPayload(zoneItemId));
}

bool GameSession::requestCharacterPickupZoneItem(const std::string& zoneItemId) {
    return sendPayloadText("requestCharacterPickupZoneItem", game::pickupZoneItemPayload(zoneItemId));
}

// Looting a corpse and taking one item from it are separate requests. The item request needs both
// the corpse id and the inventory item id.
bool GameSession::requestLootCorpse(const std::string& corpseId) {
    return sendPayloadText("requestLootCorpse", game::lootCorpsePayload(corpseId));
}

bool GameSession::requestLootCorpseItem(const std::string& corpseId, const std::string& inventoryItemId) {
    return sendPayloadText("requestLootCorpseItem", game::lootCorpseItemPayload(corpseId, inventoryItemId));
}

bool GameSession::requestMount(const std::string& horseId) {
    return sendPayloadText("requestMount", game::mountPayload(horseId));
}

bool GameSession::requestSetHideHelm(bool hide) {
    return sendPayloadText("requestSetHideHelm", game::setHideHelmPayload(hide));
}

bool GameSession::requestSprint(bool on) { return sendPayloadText("requestSprint", game::sprintPayload(on)); }

// Respawn names this session's own character, read from the world at call time. Like the walk and
// merchant requests, it is wrapped in a one-element array.
bool GameSession::requestRespawn() {
    return sendPayloadText("requestRespawn", inArray(game::respawnPayload(world.myCharacterId)));
}

// The array type fixes the bar at exactly five slots, and each of the five strings goes to the
// builder whatever it holds.
bool GameSession::requestSaveAbilityBar(const std::array<std::string, 5>& slots) {
    return sendPayloadText("requestSaveAbilityBar", game::saveAbilityBarPayload(slots));
}

// The target position and the recipient id both go to the builder; no choice between them is made
// here.
bool GameSession::requestUseAbility(const std::string& abilityId, game::Vec2 target, const std::string& recipientId) {
    return sendPayloadText("requestUseAbility", game::useAbilityPayload(abilityId, target, recipientId));
}

// The walk order is combined with this session's character id read at call time, then wrapped in a
// one-element array.
bool GameSession::requestCharacterWalkTo(const game::WalkOrder& order) {
    return sendPayloadText("requestCharacterWalkTo",
                           inArray(game::characterWalkToPayload(world.myCharacterId, order)));
}

// Each station kind maps to its own request name. A kind with no name yields an empty string, and
// the call then returns false without sending anything.
bool GameSession::requestPickUpStation(game::StationKind kind, const std::string& id) {
    const std::string name = game::pickUpRequestName(kind);
    if (name.empty()) return false;
    return sendPayloadText(name, game::pickUpPayload(kind, id));
}

// Placing a station sends an empty payload: the item type only chooses the request name, and an
// unmapped type returns false without sending.
bool GameSession::requestPlaceStation(std::string_view itemType) {
    const std::string name = game::placeRequestName(itemType);
    if (name.empty()) return false;
    return sendPayloadText(name, game::emptyPayload());
}

// As with pick-up, the kind picks the request name, and an unmapped kind returns false before any
// payload is built. Station, recipe and quantity then go into one payload.
bool GameSession::requestStartCraft(game::StationKind kind, const std::string& stationId, const std::string& recipeId,
                                    std::int64_t quantity) {
    const std::string name = game::startCraftRequestName(kind);
    if (name.empty()) return false;
    return sendPayloadText(name, game::startCraftPayload(stationId, recipeId, quantity));
}

}  // namespace talmire::app
