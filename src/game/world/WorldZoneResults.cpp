// The World's zone handler: zone change, war zone, guild and market earnings.

#include "game/items/MarketModel.h"
#include "game/world/World.h"
#include "game/world/WorldResultCodes.h"
#include "game/world/ZoneChange.h"

namespace talmire::game {
namespace {

// Guild error messages are compared against this text exactly; any other wording is handled as an
// ordinary error.
constexpr std::string_view kExpiredInvite = "Invite has expired or does not exist.";

}  // namespace

ReadResult<ApplyCode> World::onZoneChange(const json& payload) {
    auto change = readZoneChange(payload);
    if (!change) return std::unexpected(change.error());
    // Sheets that arrive with the zone are merged before the new objects and characters are
    // stored.
    spritesheets.merge(change->new_spritesheets);
    effects.clear();
    // The own character is taken out before the map is cleared, so its local state survives the
    // change.
    std::optional<Character> me;
    if (const auto it = characters.find(myCharacterId); it != characters.end()) {
        me = std::move(it->second);
    }
    characters.clear();
    for (Character& character : change->characters) {
        // The incoming copy of the own character is skipped; the kept one is placed into the new
        // zone below.
        if (character.id == myCharacterId) continue;
        prepareCharacter(character);
        // The id is copied first because the character is moved in the same call, and the order in
        // which arguments are evaluated is not fixed.
        std::string id = character.id;
        characters.insert_or_assign(std::move(id), std::move(character));
    }
    // If the own character was not in the map, it is not recreated here.
    if (me) {
        me->zone_id = change->zone_id;
        me->zone_channel = change->zone_channel;
        me->x = change->x;
        me->y = change->y;
        me->walk.reset();
        me->oneShot.reset();
        // The own character arrives standing still, facing down, at the first animation step.
        me->spritesheet_selected = "idle_down";
        me->animation_step = 1;
        characters.insert_or_assign(myCharacterId, std::move(*me));
    }
    zoneObjects = std::move(change->zone_objects);
    markObjectsChanged();
    zoneItems.assign(std::move(change->zone_items));
    stations.replaceAll(std::move(change->stations));
    currentZoneId = std::move(change->zone_id);
    ++zoneChangeCount;
    lastTransition = static_cast<std::int32_t>(change->transition_type);
    // War zone state and held music belong to the old zone and are dropped; the current music is
    // replaced only when the change carries music.
    warZone.reset();
    pendingMusic.reset();
    if (change->music) {
        zoneMusic = std::move(*change->music);
        ++zoneMusicVersion;
    }
    // Quest markers are cleared, and the version is bumped only when some existed.
    if (!quests.quest_markers.empty()) {
        quests.quest_markers.clear();
        ++questsVersion;
    }
    return kApplied;
}

ReadResult<ApplyCode> World::onWarZoneState(const json& payload) {
    const std::int64_t now = clock->now();
    auto state = readWarZoneState(payload, now);
    if (!state) return std::unexpected(state.error());
    warZone = std::move(*state);
    ++warZoneVersion;
    return kApplied;
}

ReadResult<ApplyCode> World::onGuildInfo(const json& payload) { return setGuild(readGuildInfo(payload)); }

// Takes a mutable payload; both guild info paths end in setGuild.
ReadResult<ApplyCode> World::takeGuildInfoResult(json& payload) { return setGuild(takeGuildInfo(payload)); }

ReadResult<ApplyCode> World::setGuild(ReadResult<GuildInfo> info) {
    if (!info) return std::unexpected(info.error());
    guild = std::move(*info);
    ++guildInfoVersion;
    ++guildVersion;
    // New guild info drops any pending guild invite, and a non-empty message of the day is added
    // as a chat line.
    guildInvite.reset();
    if (!guild->motd.empty()) guildChatLines.push_back(GuildChatLine{false, guild->motd});
    return kApplied;
}

ReadResult<ApplyCode> World::onGuildUpdate(const json& payload) {
    auto update = readGuildUpdate(payload);
    if (!update) return std::unexpected(update.error());
    if (guild) {
        // Fields change only while in a guild; the versions below are bumped either way.
        if (update->type == "motd_updated") {
            guild->motd = std::move(update->motd);
        } else if ((update->type == "member_promoted" || update->type == "member_demoted") &&
                   update->character_id == myCharacterId) {
            // A promotion or demotion sets the new rank only when it names the own character.
            guild->rank_id = update->new_rank_id;
        } else if (update->type == "leader_changed") {
            // The rank becomes Leader when the new leader is the own character; a former leader
            // who is not the new one drops to Officer, and other ranks stay.
            if (update->new_leader_id == myCharacterId) {
                guild->rank_id = static_cast<std::int64_t>(GuildRank::Leader);
            } else if (guild->rank_id == static_cast<std::int64_t>(GuildRank::Leader)) {
                guild->rank_id = static_cast<std::int64_t>(GuildRank::Officer);
            }
        }
    }
    ++guildVersion;
    if (guildUpdateChangesRoster(*update)) ++guildRosterVersion;
    // The result code follows only the notice: an update without one returns Nothing even if it
    // changed the guild.
    if (!update->notice) return kNothing;
    guildChatLines.push_back(GuildChatLine{false, std::move(*update->notice)});
    return kApplied;
}

ReadResult<ApplyCode> World::onGuildDisbanded(const json&) {
    // Disbanding when not in a guild changes nothing and adds no line.
    if (!guild) return kNothing;
    guild.reset();
    ++guildVersion;
    guildChatLines.push_back(GuildChatLine{true, "You are no longer in a guild."});
    return kApplied;
}

ReadResult<ApplyCode> World::onGuildInvite(const json& payload) {
    auto invite = readGuildInvite(payload);
    if (!invite) return std::unexpected(invite.error());
    // The invite text goes to chat only when not in a guild, but the invite is stored in both
    // cases.
    if (!guild) guildChatLines.push_back(GuildChatLine{true, guildInviteText(*invite)});
    guildInvite = std::move(*invite);
    ++guildVersion;
    return kApplied;
}

ReadResult<ApplyCode> World::onGuildError(const json& payload) {
    auto error = readGuildError(payload);
    if (!error) return std::unexpected(error.error());
    if (error->message == kExpiredInvite) {
        // An expired-invite error clears the stored invite only if it is the one in guildInviteId;
        // that id is emptied in any case.
        if (guildInvite && guildInvite->invite_id == guildInviteId) {
            guildInvite.reset();
            ++guildVersion;
        }
        guildInviteId.clear();
    }
    guildErrors.push_back(std::move(error->message));
    return kApplied;
}

ReadResult<ApplyCode> World::onMarketEarningsNotification(const json& payload) {
    auto earnings = readMarketEarningsNotification(payload);
    if (!earnings) return std::unexpected(earnings.error());
    // Earnings below 1 are ignored.
    if (*earnings < 1) return kNothing;
    marketEarnings.push_back(*earnings);
    return kApplied;
}

ApplyResult World::applyZoneResult(std::string_view name, const json& payload) {
    static constexpr WorldResultRow kRows[] = {
        {"resultZoneChange", &World::onZoneChange},
        {"resultWarZoneState", &World::onWarZoneState},
        {"resultGuildInfo", &World::onGuildInfo},
        {"resultGuildUpdate", &World::onGuildUpdate},
        {"resultGuildDisbanded", &World::onGuildDisbanded},
        {"resultGuildInvite", &World::onGuildInvite},
        {"resultGuildError", &World::onGuildError},
        {"resultMarketEarningsNotification", &World::onMarketEarningsNotification},
    };
    return applyByRow(*this, kRows, name, payload);
}

}  // namespace talmire::game
