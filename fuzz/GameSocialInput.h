/*
 * Drives one text two ways: first as a line typed into chat on each tab from -1 to 7, then, if it
 * parses as JSON, through every social reader, with chat results added to the same ChatLog before
 * the per-tab limits are checked. Quest, collection, faction and guild results are passed on to
 * the text and permission helpers and their results dropped, so only the three check calls can
 * report a broken rule. The caller's check decides what a failure does.
 */
#pragma once
// Quest, collection, chat, faction and guild results go through these readers; the bytes are also
// typed into the chat input, and what was read is added to a chat log. check(holds, what) is
// called for each rule the chat must keep; shared by the fuzz target and the test that replays its
// kept inputs.
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/JsonFields.h"
#include "game/social/ChatCommand.h"
#include "game/social/ChatLog.h"
#include "game/social/CollectionJournal.h"
#include "game/social/Faction.h"
#include "game/social/Guild.h"
#include "game/records/PayloadText.h"
#include "game/social/QuestDialogue.h"
#include "game/social/QuestRecords.h"
#include "game/records/TextRules.h"

namespace talmire::game {

template <class Check>
void feedSocialInput(std::string_view text, Check&& check) {
    ChatLog log;
    // Tab -1 lies below the range the limit check at the end walks from 0. The third argument is
    // the text's first 8 bytes, or all of it when shorter, since substr clamps.
    for (std::int32_t tab = -1; tab <= 7; ++tab) {
        const ChatCommand command = parseChatCommand(text, tab, text.substr(0, 8));
        check(utf16Length(command.text) <= kChatMessageLimit, "typed line within the message limit");
        if (command.kind == ChatCommandKind::Whisper) {
            check(!payloadText(whisperPayload(command.target, command.text)).empty(), "whisper payload not empty");
            log.queueWhisper(command.target, command.text);
        }
        // Every typed command's text goes into the log, so the later tab check sees these nine
        // lines together with anything read from the payload.
        log.addSystemLineToTab(command.text, tab);
    }
    (void)validateGuildCreate(text, text);
    (void)lastOnlineText(text, 0);

    // Text that is not JSON stops here, having exercised only the typed-chat path.
    const auto parsed = core::parseJson(text);
    if (!parsed) return;
    const json& payload = *parsed;
    // The same payload is tried as both world chat and whisper results, each read with "Me" as the
    // third argument.
    for (const char* result : {"resultWorldChat", "resultWhisper"}) {
        if (auto lines = readChatPayload(result, payload, "Me"))
            for (ChatMessage& line : *lines) log.add(std::move(line));
    }
    if (auto party = readPartyChat(payload))
        for (ChatMessage& line : *party) log.addPartyLine(std::move(line));
    // Runs after the typed, whisper, world and party lines are all in, so each tab's limit is
    // checked against everything added to it.
    for (std::int32_t tab = 0; tab < kChatTabCount; ++tab) {
        check(log.tab(tab).size() <= kChatTabLineLimit, "chat tab within its line limit");
        for (const ChatMessage& line : log.tab(tab)) (void)chatLineText(line, tab);
    }

    if (auto state = readWorldStateQuests(payload)) {
        // Pairs each objective of each definition with each player quest, so the work grows as
        // definitions × objectives × quests.
        for (const QuestDef& def : state->quest_definitions)
            for (const QuestObjective& objective : def.objectives)
                for (const PlayerQuest& quest : state->player_quests)
                    (void)objectiveLine(objective, findObjectiveProgress(quest.progress, objective.id));
    }
    (void)readQuestProgress(payload);
    (void)readAcceptQuest(payload);
    (void)readTurnInQuest(payload);
    (void)readQuestLog(payload);
    (void)readQuestMarkerUpdate(payload);
    if (auto dialogue = readQuestDialogue(payload))
        for (const QuestObjective& objective : dialogue->objectives)
            (void)objectiveLine(objective, findObjectiveProgress(dialogue->progress, objective.id));
    if (auto journal = readCollectionJournal(payload))
        for (const CollectionEntry& entry : *journal) (void)collectionUnlockText(entry);
    if (auto entry = readCollectionNewEntry(payload)) (void)collectionUnlockText(entry->entry);

    if (auto standing = readFactionStanding(payload))
        for (const Faction& faction : standing->factions)
            (void)attitudeName(attitudeFor(standing->scale, static_cast<double>(faction.standing)));
    (void)readFactionStandingUpdate(payload);

    if (auto info = readGuildInfo(payload)) (void)guildOwnPermissions(info->rank_id);
    if (auto roster = readGuildRoster(payload)) {
        for (const GuildMember& member : *roster) {
            (void)lastOnlineText(member.last_online, 0);
            (void)guildMemberPermissions(0, member.rank_id, false);
        }
    }
    if (auto invite = readGuildInvite(payload)) (void)guildInviteText(*invite);
    (void)readGuildError(payload);
    if (auto update = readGuildUpdate(payload)) (void)guildUpdateChangesRoster(*update);
}

}  // namespace talmire::game
