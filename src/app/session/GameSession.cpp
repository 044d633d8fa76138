/*
 * Wires one connection handler per model and UI result name: model results pass to the listeners
 * and then into the World, or for resultUseAbility through a shared decoded record; UI results
 * pass to the listeners and then to the optional taker. Update pumps the connection, enters the
 * world once the character list arrived during bootstrapping and the own character exists, and on
 * each entry asks for sound playlists and the faction standing, retrying the standing on a timer.
 * Every connect resets guild, party and cooldown state and the faction retry, and the session
 * decides which results a reconnect may drop.
 */
#include "app/session/GameSession.h"

#include <unordered_set>
#include <utility>

#include "core/Log.h"
#include "game/records/ObjectReader.h"
#include "game/world/SoundPlaylists.h"

namespace talmire::app {

namespace {

using State = net::GameConnection::State;

// Faction standing is asked again after 5000 ms without an answer. With a limit of 3, requests go
// out at 0, 5000 and 10000 ms, and at 15000 ms retrying stops.
constexpr std::int64_t kFactionRetryMs = 5000;
constexpr std::int32_t kFactionMaxRequests = 3;

// Whether an effect's target, read as its reader reads it (text, or a whole number), is a
// character other than `own`; false for a target that does not read, which its reader reports.
bool targetsAnother(const json& payload, const std::string& own) {
    // A non-object payload or one without target_id counts as not targeting another, so the event
    // is kept in order.
    if (!payload.is_object()) return false;
    const auto target = payload.find("target_id");
    if (target == payload.end()) return false;
    if (target->is_string()) {
        const std::string& id = target->get_ref<const std::string&>();
        // An empty id also counts as not another. With own "42", "42" gives false and "7" gives
        // true.
        return !id.empty() && id != own;
    }
    // Numbers are compared through their decimal text, so 42 matches own "42". Unsigned is tested
    // first so large unsigned values are read exactly. Floats and other types give false.
    if (target->is_number_unsigned()) return std::to_string(target->get<std::uint64_t>()) != own;
    if (target->is_number_integer()) return std::to_string(target->get<std::int64_t>()) != own;
    return false;
}

}  // namespace

// Built once on first call and returned by reference; the constructor registers a handler for each
// name.
const std::vector<std::string>& ModelResultNames() {
    static const std::vector<std::string> names{
        "resultWorldState_MyCharacter", "resultWorldState_Zones", "resultWorldState_WorldTime",
        "resultSpritesheetRegistry", "resultWorldState_ZoneObjects", "resultWorldState_ZoneItems",
        "resultWorldState_Characters", "resultAddCharacter", "resultRemoveCharacter", "resultCharacterWalkTo",
        "resultMoveCharacter", "resultUpdateCharacterPositionById", "resultUpdateCharacterVitalsById",
        "resultCharacterEquipmentUpdate", "resultUpdateCharacterAnimation", "resultZoneChange",
        "setCharacterInventoryItems", "resultsV1", "resultCreateCharacterInventoryItem", "resultDestroyInventoryItem",
        "resultCharacterInventoryItemDrop", "resultMoveInventoryItem", "resultDestroyObject",
        "resultWorldState_Abilities", "resultWorldState_Knowledge", "resultUseAbility", "resultAbilityCancelled",
        "resultRespawn", "resultSaveAbilityBar", "resultYouAreDead", "resultsUpdateWorldStateArray",
        "resultApplyEffect", "resultRemoveEffect", "resultWorldState_Quests", "resultQuestProgress",
        "resultQuestMarkerUpdate", "resultWorldState_Collection", "resultCollectionJournal",
        "resultCollectionNewEntry", "resultSkillGain", "resultAcceptQuest", "resultTurnInQuest", "resultQuestLog",
        "resultWorldState_SmithingStations", "resultWorldState_SmeltingStations",
        "resultWorldState_CookingStations", "resultWorldState_AlchemyStations", "resultWorldState_FarmPlots",
        "resultAnvilAdded", "resultAnvilRemoved", "resultFurnaceAdded", "resultFurnaceRemoved",
        "resultCookingFireAdded", "resultCookingFireRemoved", "resultAlchemyStationAdded",
        "resultAlchemyStationRemoved", "resultFarmPlotAdded", "resultFarmPlotRemoved", "resultAlchemyStationUpdated",
        "resultFarmPlotUpdated", "resultFarmPlotsUpdated", "resultLearnRecipe", "resultToolUses",
        "resultSmithStart", "resultSmeltStart", "resultCookStart", "resultHarvestStart", "resultSmithComplete",
        "resultSmeltComplete", "resultCookComplete", "resultCraftCancelled", "resultCookingFireState",
        "resultWorldState_Music", "resultSoundPlaylists", "resultMineStart", "resultZoneObjectsUpdated",
        "resultWarZoneState", "resultFactionStanding", "resultFactionStandingUpdate", "resultGuildInfo",
        "resultGuildUpdate", "resultGuildDisbanded", "resultGuildInvite", "resultGuildError", "resultPartyUpdate",
        "resultPartyInvite", "resultPartyDisbanded", "resultPartyError", "resultMarketEarningsNotification",
        "resultMountChanged", "resultCharacterHideHelm", "resultSprintChanged", "resultSprintMeter",
    };
    return names;
}

// These names go only to the listeners and the UI taker, never into the World.
const std::vector<std::string>& UiResultNames() {
    static const std::vector<std::string> names{
        "resultLootCorpse",       "resultLootCorpseItemTaken", "resultWorldChat",      "resultGuildChat",
        "resultSendMessage",      "resultWhisper",             "resultQuestDialogue",  "resultFarmCropMatured",
        "resultAlchemyBrewCollected", "resultFarmCropHarvested", "resultStudyItem",    "resultMineHit",
        "resultForageComplete",   "resultWarZoneAnnounce",     "resultMarketListings", "resultMyMarketListings",
        "resultGuildRoster",      "resultPartyChat",           "resultNpcAggroSound",  "resultMountFailed",
        "resultUseConsumable",    "resultCombatText",          "resultNpcEnrage",
    };
    return names;
}

// An object without "message", or whose "message" is not a string, adds nothing. For example
// {"message":"hi"} gives "hi", "hey" gives "hey", and {"text":"x"} is skipped.
std::vector<std::string> messageTexts(const std::vector<net::OutgoingMessage>& messages) {
    std::vector<std::string> texts;
    for (const auto& message : messages) {
        const json* value = &message.payload;
        if (value->is_object()) {
            const auto it = value->find("message");
            if (it == value->end()) continue;
            value = &*it;
        }
        if (value->is_string()) texts.push_back(value->get<std::string>());
    }
    return texts;
}

// The transport is declared before the connection, so it is already moved in when the connection
// binds to it. The lambdas capture this, which is why the session can be neither copied nor moved.
GameSession::GameSession(std::unique_ptr<net::SocketTransport> ownTransport, const core::Clock& clockRef,
                         std::string user, std::string character, net::AccountSession accountSession,
                         net::Session worldSession)
    : transport(std::move(ownTransport)),
      clock(&clockRef),
      connection(*transport, clockRef),
      world(&clockRef),
      userName(std::move(user)),
      characterId(std::move(character)),
      account(std::move(accountSession)),
      session(std::move(worldSession)) {
    // Each lambda keeps its own copy of the name, so the string_view handed to the handler stays
    // valid for the call.
    for (const auto& name : ModelResultNames())
        connection.on(name, [this, name](json&& payload) { onModelResult(name, payload); });
    for (const auto& name : UiResultNames())
        connection.on(name, [this, name](json&& payload) { onUiResult(name, payload); });
    // Runs on every connect, including reconnects, so state from the lost connection is cleared
    // before new results arrive.
    connection.onConnected = [this] { resetOnConnect(); };
    connection.setReplacedOnReconnect(
        [this](std::string_view name, const json* payload) { return isReplacedOnReconnect(name, payload); });
}

const std::vector<std::string>& ReplacedOnReconnectNames() {
    // Named one by one, so that any result not named here (a new notice above all) is handled in order.
    static const std::vector<std::string> names{
        // The answers to the world state asked for at every connect. The faction standing asked
        // for at every entry is not among them: a standing update after it is read against it.
        "resultWorldState_MyCharacter", "resultWorldState_Zones", "resultWorldState_WorldTime",
        "resultWorldState_ZoneObjects", "resultWorldState_ZoneItems", "resultWorldState_Characters",
        "resultWorldState_Abilities", "resultWorldState_Knowledge", "resultWorldState_Quests",
        "resultWorldState_Collection", "resultWorldState_SmithingStations", "resultWorldState_SmeltingStations",
        "resultWorldState_CookingStations", "resultWorldState_AlchemyStations", "resultWorldState_FarmPlots",
        "resultWorldState_Music", "resultWarZoneState",
        // What the character list rebuilds: every character, the own bag, equipment and tools. The
        // scene forgets an added character's glow and aggro sound, as the lost world forgets all of
        // them; a walk's echo only opens the keyboard's gate, which lapses within a second anyway.
        "resultAddCharacter", "resultCharacterWalkTo", "resultMoveCharacter", "resultUpdateCharacterPositionById",
        "resultUpdateCharacterAnimation", "resultCharacterEquipmentUpdate", "resultCharacterHideHelm",
        "resultDestroyInventoryItem", "resultToolUses",
        // What the zone's lists rebuild: the time and zones, its objects and items, the stations and
        // the recipes they carry, the quests and the journal.
        "resultsUpdateWorldStateArray", "resultZoneObjectsUpdated", "resultCharacterInventoryItemDrop",
        "resultDestroyObject", "resultAnvilAdded", "resultAnvilRemoved", "resultFurnaceAdded", "resultFurnaceRemoved",
        "resultCookingFireAdded", "resultCookingFireRemoved", "resultAlchemyStationAdded",
        "resultAlchemyStationRemoved", "resultFarmPlotAdded", "resultFarmPlotRemoved", "resultAlchemyStationUpdated",
        "resultFarmPlotUpdated", "resultFarmPlotsUpdated", "resultLearnRecipe", "resultQuestProgress",
        "resultQuestLog", "resultCollectionJournal",
    };
    return names;
}

bool GameSession::isReplacedOnReconnect(std::string_view name, const json* payload) const {
    // Built once; its views point into the static name list, which outlives every call.
    static const std::unordered_set<std::string_view> replaced(ReplacedOnReconnectNames().begin(),
                                                               ReplacedOnReconnectNames().end());
    // The character list asked for after the reconnect clears every effect, so one on another
    // character leaves nothing; one on the own character is also a notice and may count as fear.
    if (name == "resultApplyEffect") return payload != nullptr && targetsAnother(*payload, world.myCharacterId);
    return replaced.contains(name);
}

// Stops the connection while every member its handlers use still exists; members are then
// destroyed in reverse order, with the transport last.
GameSession::~GameSession() { connection.stop(); }

void GameSession::setPlaylistsPath(std::filesystem::path path) {
    playlistsPath = std::move(path);
    world.soundPlaylists.loadCache(playlistsPath);
    // Recording the counter right after loading means only a later change in a
    // resultSoundPlaylists triggers a save.
    savedPlaylistsChange = world.soundPlaylists.changeCounter;
}

void GameSession::connect() { connection.start(session); }

void GameSession::reconnect(net::AccountSession newAccount, net::Session newSession) {
    account = std::move(newAccount);
    session = std::move(newSession);
    connection.start(session);
}

void GameSession::disconnect() { connection.stop(); }

void GameSession::update(bool pump) {
    // A character list from an earlier bootstrap cannot trigger entry in a new one.
    if (connection.state() != State::Bootstrapping) charactersArrived = false;
    if (pump) connection.pump();
    // Checked after the pump, so a character list handled in this step can enter the world at
    // once.
    if (connection.state() == State::Bootstrapping && charactersArrived && world.myCharacter() != nullptr)
        connection.enterWorld();

    const State now = connection.state();
    if (now == State::InWorld) {
        // On every transition into InWorld, including after a reconnect, the playlist request
        // carries the known cache version and the standing retry starts.
        if (lastConnectionState != State::InWorld) {
            sendPayloadText("requestSoundPlaylists", game::soundPlaylistsPayload(world.soundPlaylists.version));
            requestFactionStanding();
        } else if (factionRequests != 0 && !factionRetryStopped) {
            if (world.factionStandingCount != factionStandingSeen) {
                factionRequests = 0;
            } else if (clock->now() - factionRequestedAt >= kFactionRetryMs) {
                if (factionRequests >= kFactionMaxRequests)
                    factionRetryStopped = true;
                else
                    requestFactionStanding();
            }
        }
    }
    // Recorded even on steps that do not pump, so an entry edge is seen exactly once.
    lastConnectionState = now;
}

std::vector<std::string> GameSession::takeUnsentMessages() { return messageTexts(connection.takeUnsentChat()); }

std::vector<std::string> GameSession::takeMaybeUnsentMessages() {
    return messageTexts(connection.takeUnconfirmedChat());
}

bool GameSession::requestFactionStanding() {
    const bool sent = sendNull("requestFactionStanding");
    // Counted and timed even when the send fails, so a request that was not sent is retried like
    // an unanswered one.
    ++factionRequests;
    factionRequestedAt = clock->now();
    factionStandingSeen = world.factionStandingCount;
    return sent;
}

void GameSession::notifyListeners(std::string_view name, const json& payload) {
    // Empty std::function entries are skipped.
    for (auto& listener : listeners)
        if (listener) listener(name, payload);
}

// The connection has settled the payload where it was decoded: it is never JSON text to parse.
void GameSession::onModelResult(std::string_view name, json& payload) {
    // Listeners read the payload before the World moves out of it; reversing these steps would
    // hand them a moved-from payload.
    notifyListeners(name, payload);
    if (name == "resultUseAbility")
        onUseAbility(payload);
    else
        world.apply(name, std::move(payload));
    // Saves only when the counter moved since the last load or save. A failed save is only logged,
    // and the counter is already updated, so it is retried only on the next change.
    if (name == "resultSoundPlaylists" && world.soundPlaylists.changeCounter != savedPlaylistsChange) {
        savedPlaylistsChange = world.soundPlaylists.changeCounter;
        if (auto saved = world.soundPlaylists.saveCache(playlistsPath); !saved)
            core::log(core::kWarn, "sound playlists: " + saved.error());
    }
    // After a zone change, the war zone state is asked for again.
    if (name == "resultZoneChange") sendText("requestWorldState", "WarZone");
    // Only during bootstrapping; update then enters the world once the own character exists.
    if (name == "resultWorldState_Characters" && connection.state() == State::Bootstrapping) charactersArrived = true;
}

void GameSession::onUseAbility(const json& payload) {
    // The reader fills the particle budget, and the World then receives it with the record.
    game::ParticleTextBudget particles;
    const auto use = game::readUseAbilityPayload(payload, particles);
    // Listeners are called only when the payload reads, but the World receives the result either
    // way.
    if (use)
        for (auto& listener : useAbilityListeners)
            if (listener) listener(*use);
    world.applyUseAbility(use, particles);
}

void GameSession::onUiResult(std::string_view name, json& payload) {
    notifyListeners(name, payload);
    // Last reader of a UI result, so the taker may move data out of the payload.
    if (uiResultTaker) uiResultTaker(name, payload);
}

void GameSession::resetOnConnect() {
    world.guild.reset();
    world.guildInvite.reset();
    // Bumping the version counters lets anything comparing them see a change even when the cleared
    // state matches the old.
    ++world.guildInfoVersion;
    ++world.guildVersion;
    world.party.reset();
    world.partyInvite.reset();
    world.partyErrors.clear();
    ++world.partyVersion;
    ++world.partyEpoch;
    world.partyDisbandCount = 0;
    world.cooldownEnds.clear();
    world.pendingCooldown.reset();
    // The next entry then starts the standing requests from scratch, with the full three tries.
    factionRequests = 0;
    factionRetryStopped = false;
}

}  // namespace talmire::app
