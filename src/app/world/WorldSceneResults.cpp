// The world scene's result listener: every server result by name, before the world model
// applies it. Each feature adds its rows to the dispatch table.
#include "app/world/WorldScene.h"

#include <algorithm>

#include "app/Services.h"
#include "app/feedback/CombatFeedback.h"
#include "app/feedback/FeedbackDirector.h"
#include "app/feedback/SoundLoader.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/NoticeBanner.h"
#include "app/session/GameSession.h"
#include "game/combat/Ability.h"
#include "game/crafting/CraftRecords.h"
#include "game/social/ChatLog.h"
#include "game/social/CollectionJournal.h"
#include "game/hud/FloatingTexts.h"
#include "game/items/ItemMessages.h"
#include "game/items/MarketModel.h"
#include "game/world/MessageRecords.h"
#include "game/records/ObjectReader.h"
#include "game/particles/ParticleSystem.h"
#include "game/social/QuestDialogue.h"
#include "game/social/QuestRecords.h"
#include "game/world/ResultNotifications.h"
#include "game/records/SaturatingMath.h"
#include "game/play/StationPanelModel.h"

namespace talmire::app {
namespace {

// "+" amount tail, built by appending (g++ 12 warns falsely on "+" + std::string in release builds).
std::string gain(std::int64_t amount, std::string_view tail) {
    // The text starts as "+" and the amount and tail are appended to it, so gain(25, " Gold")
    // gives "+25 Gold".
    std::string text = "+";
    text.append(std::to_string(amount)).append(tail);
    return text;
}

}  // namespace

// A handler gets the payload as a JSON value: JSON text is parsed once for all of them, and a
// text that does not parse arrives as null. Handlers that tell several results apart get the name.
// A taking handler serves a result the World does not apply whose texts the scene keeps: it runs
// after every listener (GameSession::uiResultTaker) and moves those texts out of the payload.
struct WorldScene::ResultRow {
    // The key a row is found by. Lookups scan the table in order and stop at the first row whose
    // name matches.
    std::string_view name;
    // onResult calls handler and named; takeResult calls taking and takingNamed. A row holding
    // only a taking pointer still counts for readsResult, but onResult runs nothing for it.
    void (WorldScene::*handler)(const core::json& payload) = nullptr;
    void (WorldScene::*named)(std::string_view name, const core::json& payload) = nullptr;
    // The taking pointers get a mutable value, so they can move texts out instead of copying them.
    void (WorldScene::*taking)(core::json& payload) = nullptr;
    void (WorldScene::*takingNamed)(std::string_view name, core::json& payload) = nullptr;
};

// One action of resultsV1; the handler gets the entry's message.
struct WorldScene::ResultsV1Row {
    // Compared with each entry's action in onResultsV1. The first matching row handles the entry.
    std::string_view action;
    void (WorldScene::*handler)(const core::json& message);
};

std::span<const WorldScene::ResultRow> WorldScene::resultRows() {
    // The table is built once, on the first call. The span returned over it stays valid for the
    // rest of the program.
    static const ResultRow kRows[] = {
        {"resultCharacterWalkTo", &WorldScene::onCharacterWalkTo},
        {"resultMoveCharacter", &WorldScene::onMoveCharacter},
        {"resultSaveAbilityBar", &WorldScene::onSaveAbilityBar},
        {.name = "resultQuestDialogue", .taking = &WorldScene::onQuestDialogue},
        {"resultGuildRoster", &WorldScene::onGuildRoster},
        {"resultMarketListings", &WorldScene::onMarketListings},
        {"resultMyMarketListings", &WorldScene::onMyMarketListings},
        {"resultMountFailed", &WorldScene::onMountFailed},
        {"resultStudyItem", &WorldScene::onStudyItem},
        {"resultUseConsumable", &WorldScene::onUseConsumable},
        {"resultMoveInventoryItem", &WorldScene::onMoveInventoryItem},
        {"resultsV1", &WorldScene::onResultsV1},
        {.name = "resultWorldChat", .takingNamed = &WorldScene::onChatResult},
        {.name = "resultSendMessage", .takingNamed = &WorldScene::onChatResult},
        {.name = "resultWhisper", .takingNamed = &WorldScene::onChatResult},
        {.name = "resultGuildChat", .takingNamed = &WorldScene::onChatResult},
        {.name = "resultPartyChat", .taking = &WorldScene::onPartyChat},
        {.name = "resultWarZoneAnnounce", .taking = &WorldScene::onWarZoneAnnounce},
        {"resultUpdateCharacterVitalsById", &WorldScene::onVitals},
        {"resultCombatText", &WorldScene::onCombatText},
        {"resultNpcEnrage", &WorldScene::onNpcEnrage},
        {"resultApplyEffect", &WorldScene::onApplyEffect},
        {"resultSkillGain", &WorldScene::onSkillGain},
        {"resultAcceptQuest", nullptr, &WorldScene::onQuestResult},
        {"resultTurnInQuest", nullptr, &WorldScene::onQuestResult},
        {"resultQuestMarkerUpdate", nullptr, &WorldScene::onQuestResult},
        {"resultCollectionNewEntry", &WorldScene::onCollectionNewEntry},
        {"resultSmithComplete", nullptr, &WorldScene::onCraftComplete},
        {"resultSmeltComplete", nullptr, &WorldScene::onCraftComplete},
        {"resultCookComplete", nullptr, &WorldScene::onCraftComplete},
        {"resultMineStart", nullptr, &WorldScene::onGatherStart},
        {"resultHarvestStart", nullptr, &WorldScene::onGatherStart},
        {"resultCraftCancelled", &WorldScene::onCraftCancelled},
        {"resultLootCorpse", &WorldScene::onLootCorpse},
        {"resultLootCorpseItemTaken", &WorldScene::onLootCorpseItemTaken},
        {"resultRemoveCharacter", &WorldScene::onRemoveCharacter},
    };
    return kRows;
}

std::span<const WorldScene::ResultsV1Row> WorldScene::resultsV1Rows() {
    static const ResultsV1Row kRows[] = {
        {"noticeMessage", &WorldScene::onNoticeMessage},
        {"resultMarketAction", &WorldScene::onMarketActionMessage},
        {"uiViewLastTargetCharacterSell", &WorldScene::onSaleGold},
        {"resultEquipmentAction", &WorldScene::onEquipmentActionMessage},
    };
    return kRows;
}

// Notification results count as read even without a row, because onResult feeds them to
// showResultNotifications.
bool WorldScene::readsResult(std::string_view name) {
    return game::isNotificationResult(name) ||
           std::ranges::any_of(resultRows(), [name](const ResultRow& row) { return row.name == name; });
}

bool WorldScene::readsResultsV1Action(std::string_view action) {
    return std::ranges::any_of(resultsV1Rows(), [action](const ResultsV1Row& row) { return row.action == action; });
}

// The steps run in this order: feedback, floating notifications, enrage cleanup, this name's row
// handlers, and then the station rebuild flag.
void WorldScene::onResult(std::string_view name, const core::json& payload) {

    // JSON text is parsed here once, for every step.
    core::json parsedText;
    // By default value points at the payload itself. It only moves to parsedText when the payload
    // arrives as JSON text.
    const core::json* value = &payload;
    bool readable = true;
    if (game::isPayloadText(payload)) {
        auto parsed = game::readPayloadJson(payload);
        // On a failed parse, readable turns false and value points at the still default
        // parsedText. That default is the null the row handlers receive.
        readable = parsed.has_value();
        if (readable) parsedText = std::move(*parsed);
        value = &parsedText;
    }

    // Feedback gets the raw payload when the text did not parse, and the parsed value otherwise.
    feedback->onResult(session->world, name, readable ? *value : payload);
    // Notifications need a readable payload. An unparsable text shows nothing over the character.
    if (readable) showResultNotifications(name, *value);
    // This runs even for an unreadable payload, because a zone change clears the glows without
    // reading it.
    forgetEnrage(name, *value);
    // Only the first row with this name runs. A row with both handler and named set would call
    // both.
    for (const ResultRow& row : resultRows()) {
        if (row.name != name) continue;
        if (row.handler) (this->*row.handler)(*value);
        if (row.named) (this->*row.named)(name, *value);
        break;
    }
    // The flag makes refreshStationPanel reload the station model on its next pass, even when no
    // stamp changed.
    if (name == "resultSkillGain" || name == "resultCharacterEquipmentUpdate") stationRebuildWanted = true;
}

// Results without a taking row return before any parse. This keeps text payloads that no taker
// needs from being parsed a second time.
void WorldScene::takeResult(std::string_view name, core::json& payload) {
    const auto rows = resultRows();
    // The projection compares each row's name field with name, so this finds the same first row
    // that onResult's loop would.
    const auto row = std::ranges::find(rows, name, &ResultRow::name);
    if (row == rows.end() || (row->taking == nullptr && row->takingNamed == nullptr)) return;
    // JSON text is parsed as onResult parses it, into a value of the scene's own.
    core::json parsedText;
    // For a text payload, the takers move out of the scene's own parsedText, and payload stays
    // untouched. If the text fails to parse, they get the default null value.
    core::json* value = &payload;
    if (game::isPayloadText(payload)) {
        if (auto parsed = game::readPayloadJson(payload)) parsedText = std::move(*parsed);
        value = &parsedText;
    }
    if (row->taking) (this->*row->taking)(*value);
    if (row->takingNamed) (this->*row->takingNamed)(name, *value);
}

// Gains, crafted goods, quest progress and skill points rise over the own character, stacked.
void WorldScene::showResultNotifications(std::string_view name, const core::json& payload) {
    // Nothing is read from the payload unless the name is a notification result and the own
    // character exists.
    if (!game::isNotificationResult(name)) return;
    const game::World& world = session->world;
    const game::Character* own = world.myCharacter();
    if (!own) return;
    // The own id is passed along so that the line builder can tell the player's own gains apart.
    const std::vector<game::NotificationLine> lines = game::notificationLinesFor(name, payload, world.myCharacterId);
    if (lines.empty()) return;
    // Every line of one result shares the same anchor and the same timestamp.
    const game::Vec2 anchor = world.characterAnchor(*own);
    const std::int64_t now = services.clock->now();
    for (const game::NotificationLine& line : lines) floatingTexts->add(line.kind, line.text, anchor, now);
}

// A character that leaves, or a new zone, takes its enrage glow along. A zone change clears the
// glows whatever its payload holds; the others need a readable one.
void WorldScene::forgetEnrage(std::string_view name, const core::json& payload) {
    // With no glows active, the payload is not read at all.
    if (enrageHighlights->empty()) return;
    if (name == "resultZoneChange") {
        enrageHighlights->clear();
    } else if (name == "resultRemoveCharacter") {
        // A character is forgotten only when its id can be read from the payload. An unreadable
        // payload leaves the glows as they are.
        if (const auto id = game::readRemoveCharacter(payload)) enrageHighlights->forget(*id);
    } else if (name == "resultAddCharacter") {
        if (const auto id = core::readStringField(payload, "id", {})) enrageHighlights->forget(*id);
    }
}

// The server echoed a keyboard walk of ours: the next step may go out at once.
void WorldScene::onCharacterWalkTo(const core::json& payload) {
    // Walks of other characters are ignored. So are the player's own walks whose notes are not
    // "keyboard_movement", and those leave the echo wait in place.
    const auto walk = game::readCharacterWalkTo(payload);
    if (!walk || walk->character_id != session->world.myCharacterId) return;
    if (walk->notes == "keyboard_movement") keyboardMovement.setAwaitingEcho(false);
}

// The server stopped our keyboard walk at an obstacle: hold the next step back a little, so the
// held keys do not hammer the wall.
void WorldScene::onMoveCharacter(const core::json& payload) {
    const auto position = game::readMoveCharacter(payload);
    if (!position || position->character_id != session->world.myCharacterId) return;
    // Only collisions count, and only while a keyboard walk is under way. Other stops add no hold.
    if (position->reason != "collision" || !isKeyboardWalking()) return;
    // With no direction key held there is no next step to delay.
    if (std::ranges::none_of(moveDirections, [](bool on) { return on; })) return;
    // The hold runs from now, by the services clock, plus the collision hold-off.
    keyboardMovement.setHoldUntil(services.clock->now() + game::kCollisionHoldOffMs);
}

void WorldScene::onSaveAbilityBar(const core::json& payload) {
    const auto saved = game::readSaveAbilityBar(payload);
    // A text is shown only on failure with a non-empty error. A success, or a failure without
    // text, stays silent.
    if (!saved || saved->success || saved->error.empty()) return;
    sayOverOwnCharacter(saved->error);
}

void WorldScene::onMountFailed(const core::json& payload) {
    const auto failed = game::readMountFailed(payload);
    if (!failed) return;
    // Failures raised by an ability get no banner, and neither do failures without a message.
    if (failed->action != "ability" && !failed->message.empty()) noticeBanner->show(failed->message);
    // A refusal because the player is mounted also ends the station window's wait for an answer.
    if (failed->reason == "mounted" && station->isOpen()) clearPendingStationAction();
}

void WorldScene::onStudyItem(const core::json& payload) {
    const auto studied = game::readStudyItem(payload);
    if (studied && !studied->message.empty()) chatLog->addSystemLine(studied->message);
}

void WorldScene::onUseConsumable(const core::json& payload) {
    const auto used = game::readUseConsumable(payload);
    if (!used) return;
    if (!used->message.empty()) chatLog->addSystemLine(used->message);
    // The consumable state gets both the services clock and the wall clock.
    consumables.apply(*used, services.clock->now(), wallClockNow());
}

void WorldScene::onMoveInventoryItem(const core::json& payload) {
    const auto moved = game::readMoveInventoryItem(payload);
    // The answer is checked against the move the scene recorded in pendingInventoryMove.
    if (moved) game::confirmInventoryMove(pendingInventoryMove, *moved);
}

// Entries are handled in their order. An action with no row in resultsV1Rows is skipped, and an
// unreadable list does nothing.
void WorldScene::onResultsV1(const core::json& entries) {
    const auto read = game::readResultsV1(entries);
    if (!read) return;
    for (const game::ResultsV1Entry& entry : *read) {
        for (const ResultsV1Row& row : resultsV1Rows()) {
            if (row.action != entry.action) continue;
            (this->*row.handler)(entry.message);
            break;
        }
    }
}

void WorldScene::onNoticeMessage(const core::json& message) {
    // A message that is not a string adds nothing.
    if (message.is_string()) chatLog->addSystemLine(message.get<std::string>());
}

void WorldScene::onMarketActionMessage(const core::json& message) {
    if (const auto action = game::readMarketAction(message)) onMarketAction(*action);
}

void WorldScene::onSaleGold(const core::json& message) {
    if (!message.is_object()) return;
    // A missing or non-positive goldEarned plays no sound.
    const auto gold = core::readIntField(message, "goldEarned", 0);
    if (gold && *gold > 0) playUiSound("pickup_gold");
}

void WorldScene::onEquipmentActionMessage(const core::json& message) {
    if (const auto action = game::readEquipmentAction(message)) onEquipmentAction(*action);
}

// "slot_occupied" asks before replacing what the slot holds; a prompt open for something else is
// left alone and the player is not asked.
void WorldScene::onEquipmentAction(const game::EquipmentActionResult& action) {
    if (action.status == "slot_occupied") {
        if (confirmPrompt->visible && confirmPrompt->purpose != ConfirmPurpose::ReplaceEquipped) return;
        // For example, "Replace Iron Helm with Steel Helm?". The prompt keeps the inventory item
        // id and hands it to the callback, which asks the session to equip that item with the
        // second argument set to true.
        confirmPrompt->show(ConfirmPurpose::ReplaceEquipped,
                            "Replace " + action.current_item_name + " with " + action.new_item_name + "?", "Replace",
                            action.inventory_item_id,
                            [this](const std::string& itemId) { session->requestEquipItem(itemId, true); });
    } else if (action.status == "error") {
        // An error without a message falls back to "Equipment error.". Any other status is
        // ignored.
        noticeBanner->show(action.message.empty() ? "Equipment error." : action.message);
    }
}

void WorldScene::onChatResult(std::string_view name, core::json& payload) {
    const game::Character* own = session->world.myCharacter();
    // The own name goes in as an empty view when there is no own character. The parsed messages
    // are moved out of the payload.
    auto messages = game::takeChatPayload(name, payload, own ? std::string_view(own->name) : std::string_view());
    if (!messages) return;
    for (game::ChatMessage& message : *messages) {
        // System errors also float over the own character. Every message, those included, still
        // goes to the chat log, in order.
        if (message.kind == game::ChatKind::System && message.isError) sayOverOwnCharacter(message.text);
        chatLog->add(std::move(message));
    }
}

void WorldScene::onWarZoneAnnounce(core::json& payload) {
    // A payload without a message adds nothing.
    if (auto message = game::takeOptionalMessage(payload)) chatLog->addServerNotice(std::move(*message));
}

void WorldScene::onSkillGain(const core::json& payload) {
    const auto gain = game::readSkillGain(payload);
    // Particles appear only at positive multiples of 10. A skill value of 30 spawns them, while 35
    // or 0 does not.
    if (!gain || gain->skill_value <= 0 || gain->skill_value % 10 != 0) return;
    const game::World& world = session->world;
    if (const game::Character* own = world.myCharacter()) {
        const game::Vec2 at = world.characterAnchor(*own);
        particles->spawn("level_up", at.x, at.y);
    }
}

void WorldScene::onQuestResult(std::string_view name, const core::json& payload) {
    if (name == "resultAcceptQuest") {
        if (const auto accepted = game::readAcceptQuest(payload)) chatLog->addSystemLine(accepted->message);
    } else if (name == "resultTurnInQuest") {
        const auto turnIn = game::readTurnInQuest(payload);
        if (!turnIn) return;
        chatLog->addSystemLine(turnIn->message);
        // Each reward adds its own line after the turn-in message. Gold 50 gives "+50 Gold".
        // Knowledge shows the ability's name when the world knows it, and the raw id when it does
        // not.
        for (const game::QuestReward& reward : turnIn->rewards) {
            switch (reward.kind) {
            case game::QuestRewardKind::Gold:
                chatLog->addSystemLine(gain(reward.amount, " Gold"));
                break;
            case game::QuestRewardKind::Knowledge: {
                const game::AbilityDef* ability = session->world.findAbility(reward.id);
                chatLog->addSystemLine("Learned: " + (ability ? ability->name : reward.id));
                break;
            }
            case game::QuestRewardKind::Item:
                // Three of an item give "+3 " and then the item name, or the id when the name is
                // empty.
                chatLog->addSystemLine(gain(reward.amount, " " + (reward.item_name.empty() ? reward.id : reward.item_name)));
                break;
            }
        }
    } else if (name == "resultQuestMarkerUpdate") {
        const auto type = core::readStringField(payload, "type", {});
        // Only marker updates of type "quest_complete" report anything. Other marker types return
        // before the full record is read.
        if (!type || *type != "quest_complete") return;
        const auto update = game::readQuestMarkerUpdate(payload);
        if (!update || update->quest_id.empty()) return;
        chatLog->addSystemLine("Quest complete: " + update->quest_title + " \u2014 return to NPC to turn in.");
    }
}

void WorldScene::onCollectionNewEntry(const core::json& payload) {
    const auto entry = game::readCollectionNewEntry(payload);
    // Entries already known before add nothing.
    if (!entry || !entry->is_new) return;
    // The same text is used for the banner and for a System chat line under the name "Journal".
    const std::string text = game::collectionUnlockText(entry->entry);
    noticeBanner->show(text);
    game::ChatMessage line;
    line.kind = game::ChatKind::System;
    line.name = "Journal";
    line.text = text;
    chatLog->add(std::move(line));
}

// "You smelted 2x Iron Bar. (3/5)": the batch count only for batches of more than one.
void WorldScene::onCraftComplete(std::string_view name, const core::json& payload) {
    const auto done = game::readCraftComplete(payload);
    if (!done) return;
    // Any name other than smithing or smelting reads as cooking. Only resultCookComplete reaches
    // that case through the table.
    const char* verb = name == "resultSmithComplete" ? "forged" : name == "resultSmeltComplete" ? "smelted" : "cooked";
    // A quantity of zero or less is shown as 1.
    const std::int64_t quantity = done->quantity > 0 ? done->quantity : 1;
    std::string line = std::string("You ") + verb + " " + std::to_string(quantity) + "x " +
                       (done->output_name.empty() ? std::string("item") : done->output_name) + ".";
    // With batch_total 5 and batch_remaining 2, the tail is "(3/5)". The subtraction saturates
    // instead of overflowing.
    if (done->batch_total > 1) {
        line += " (" + std::to_string(game::subtractSaturated(done->batch_total, done->batch_remaining)) + "/" +
                std::to_string(done->batch_total) + ")";
    }
    chatLog->addSystemLine(std::move(line));
}

void WorldScene::onGatherStart(std::string_view name, const core::json& payload) {
    const game::World& world = session->world;
    // A mine start needs both the character and the zone item to be known. Its chips spawn at the
    // node, not at the miner.
    if (name == "resultMineStart") {
        const auto start = game::readMineStart(payload);
        if (!start || !world.findCharacter(start->character_id)) return;
        const game::ZoneItem* node = world.findZoneItem(start->zone_item_id);
        if (!node) return;
        particles->spawn("mine_chip", node->x, node->y);
        // A sound is requested only when the result names one and a sound loader is present.
        if (start->harvest_sound && soundLoader)
            soundLoader->requestDefault(start->harvest_sound->id, start->harvest_sound->file_path);
    } else {
        // resultHarvestStart is read as a craft start. Its particles spawn at the gatherer, and
        // only if that character is known.
        const auto start = game::readCraftStart(payload);
        if (!start) return;
        if (const game::Character* gatherer = world.findCharacter(start->character_id)) {
            const game::Vec2 at = world.characterAnchor(*gatherer);
            particles->spawn("forage_gather", at.x, at.y);
        }
    }
}

// A cancelled craft at the open station ends the wait for its answer.
void WorldScene::onCraftCancelled(const core::json& payload) {
    const auto cancelled = game::readCraftCancelled(payload);
    // Cancellations of other characters' crafts are ignored.
    if (!cancelled || cancelled->character_id != session->world.myCharacterId) return;
    // The hold is cleared only when the open station is the one cancelled. A cancellation
    // elsewhere still gets its chat line.
    if (station->isOpen() && cancelled->target_id == station->stationId()) clearPendingStationAction();
    if (!cancelled->action.empty()) chatLog->addSystemLine("Your " + cancelled->action + " was cancelled.");
}

// A refusal the player should not miss, over the own character.
void WorldScene::sayOverOwnCharacter(std::string_view text) {
    // Without an own character, the text is dropped.
    const game::World& world = session->world;
    if (const game::Character* own = world.myCharacter())
        floatingTexts->say(text, world.characterAnchor(*own), services.clock->now());
}

}  // namespace talmire::app
