/*
 * Tests the guild readers, the invite, update and last-online text builders, the rank permission
 * tables and the create-form validation. Each reader accepts a parsed object or JSON text it
 * parses itself, and its error messages carry no index prefix. readGuildUpdate fills one record
 * whose notice is optional, and guildUpdateChangesRoster classifies that record by type. Ranks are
 * small integers where a lower number is a higher rank, 0 being Leader; the permission functions
 * are pure functions of those numbers.
 */
#include "game/social/Guild.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/Timestamp.h"
#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

TEST(Guild, InfoInviteAndErrorReaders) {
    // The numeric guild_id 12 is read as the string "12", and the string rank_id "1" as the
    // integer 1.
    const char* info = R"({"guild_id": 12, "name": "Knights", "tag": "KN", "motd": "Hi", "rank_id": "1"})";
    for (const json& payload : {json::parse(info), json(info)}) {
        const auto guild = readGuildInfo(payload);
        ASSERT_TRUE(guild.has_value()) << guild.error();
        EXPECT_EQ(guild->guild_id, "12");
        EXPECT_EQ(guild->tag, "KN");
        EXPECT_EQ(guild->motd, "Hi");
        EXPECT_EQ(guild->rank_id, 1);
    }
    // A missing rank_id reads as 0, the same number guildRankName gives to Leader.
    EXPECT_EQ(readGuildInfo(json::parse("{}"))->rank_id, 0);

    const auto invite = readGuildInvite(json(R"({"invite_id": "i1", "guild_name": "Knights", "guild_tag": "KN",
        "inviter_name": "Bjørn"})"));
    ASSERT_TRUE(invite.has_value()) << invite.error();
    // The text puts the tag in angle brackets before the guild name and passes non-ASCII names
    // through unchanged.
    EXPECT_EQ(guildInviteText(*invite), "Bjørn has invited you to join <KN> Knights. To respond, press G.");
    EXPECT_EQ(readGuildError(json::parse(R"({"message": "Invite has expired or does not exist."})"))->message,
              "Invite has expired or does not exist.");

    // An empty message counts as missing, the same as an empty id does elsewhere.
    struct Case {
        int reader;  // 0 info, 1 invite, 2 error
        json payload;
        const char* error;
    } cases[] = {
        {0, json::parse("[]"), "guild info is not an object"},
        {0, json("nope"), "invalid JSON"},
        {0, json::parse(R"({"rank_id": "officer"})"), "field 'rank_id' has the wrong type"},
        {1, json::parse("{}"), "missing 'invite_id'"},
        {1, json::parse(R"({"invite_id": "i", "guild_tag": []})"), "field 'guild_tag' has the wrong type"},
        {1, json::parse("null"), "guild invite is not an object"},
        {2, json::parse(R"({"message": ""})"), "missing 'message'"},
        {2, json("[1]"), "guild error is not an object"},
    };
    for (const Case& c : cases) {
        std::string error;
        if (c.reader == 0) error = testsupport::errorOf(readGuildInfo(c.payload));
        if (c.reader == 1) error = testsupport::errorOf(readGuildInvite(c.payload));
        if (c.reader == 2) error = testsupport::errorOf(readGuildError(c.payload));
        EXPECT_EQ(error, c.error) << c.payload.dump();
    }
}

TEST(Guild, Roster) {
    const char* text = R"([{"character_id": "c1", "name": "Bo", "rank_id": 0, "rank_name": "Leader",
        "is_online": true}, {"character_id": "c2", "name": "Åsa", "last_online": "2026-01-01T00:00:00Z"}])";
    // The second row has no rank_id and reads as 0. last_online is kept as the raw timestamp
    // string, which lastOnlineText formats later.
    for (const json& payload : {json::parse(text), json(text)}) {
        const auto roster = readGuildRoster(payload);
        ASSERT_TRUE(roster.has_value()) << roster.error();
        ASSERT_EQ(roster->size(), 2u);
        EXPECT_TRUE(roster->at(0).is_online);
        EXPECT_EQ(roster->at(0).rank_name, "Leader");
        EXPECT_EQ(roster->at(1).rank_id, 0);
        EXPECT_EQ(roster->at(1).last_online, "2026-01-01T00:00:00Z");
    }
    // Unlike the journal and faction readers, roster row errors name no index.
    struct Case {
        json payload;
        const char* error;
    } cases[] = {
        {json::parse("{}"), "guild roster is not an array"},
        {json("]"), "invalid JSON"},
        {json::parse(R"([{"character_id": "c1"}, {"name": "x"}])"), "missing 'character_id'"},
        {json::parse(R"([{"character_id": "c1", "is_online": "yes"}])"), "field 'is_online' has the wrong type"},
        {json::parse("[2]"), "guild roster row is not an object"},
    };
    for (const Case& c : cases) EXPECT_EQ(testsupport::errorOf(readGuildRoster(c.payload)), c.error) << c.payload.dump();
}

// In this table only motd_updated and invite_sent leave the roster unchanged. A type the reader
// does not know, or no type at all, still counts as a roster change and gives no notice rather
// than an error.
TEST(Guild, UpdatesAndTheirNotices) {
    struct Case {
        const char* json;
        const char* notice;  // null: no notice
        bool changesRoster;
    } cases[] = {
        {R"({"type": "member_joined", "data": {"name": "Bo"}})", "Bo has joined the guild.", true},
        {R"({"type": "member_left", "data": {"name": "Bo"}})", "Bo has left the guild.", true},
        {R"({"type": "member_kicked", "data": {"name": "Bo"}})", "Bo has been kicked from the guild.", true},
        {R"({"type": "member_promoted", "data": {"character_id": "c2", "new_rank_id": 1, "new_rank_name": "Officer",
            "name": "Bo"}})", "Bo has been promoted to Officer.", true},
        {R"({"type": "member_demoted", "data": {"character_id": "c2", "new_rank_id": "3", "new_rank_name": "Recruit",
            "name": "Bo"}})", "Bo has been demoted to Recruit.", true},
        {R"({"type": "motd_updated", "data": {"motd": "Raid at 8"}})", "MOTD updated: Raid at 8", false},
        {R"({"type": "motd_updated", "data": {}})", "MOTD cleared.", false},
        {R"({"type": "leader_changed", "data": {"new_leader_id": "c3", "new_leader_name": "Cy"}})",
         "Cy is now the guild leader.", true},
        {R"({"type": "leader_changed", "data": {"new_leader_id": "c3", "new_leader_name": "Cy",
            "auto_succession": 1}})", "Leadership has been automatically transferred due to inactivity.", true},
        {R"({"type": "invite_sent", "data": {"target_name": "Dee"}})", "Invite sent to Dee.", false},
        {R"({"type": "guild_renamed"})", nullptr, true},
        {R"({"data": {"name": "x"}})", nullptr, true},
    };
    for (const Case& c : cases) {
        const auto update = readGuildUpdate(json::parse(c.json));
        ASSERT_TRUE(update.has_value()) << c.json << update.error();
        if (c.notice == nullptr) {
            EXPECT_FALSE(update->notice.has_value()) << c.json;
        } else {
            EXPECT_EQ(update->notice.value_or("<none>"), c.notice);
        }
        EXPECT_EQ(guildUpdateChangesRoster(*update), c.changesRoster) << c.json;
    }

    // Besides the notice, the record keeps the data fields a caller acts on: character_id and
    // new_rank_id for rank changes, new_leader_id and motd.
    const auto promoted = readGuildUpdate(json(R"({"type": "member_demoted", "data": {"character_id": "c2",
        "new_rank_id": 3, "name": "Bo"}})"));
    ASSERT_TRUE(promoted.has_value()) << promoted.error();
    EXPECT_EQ(promoted->character_id, "c2");
    EXPECT_EQ(promoted->new_rank_id, 3);
    EXPECT_EQ(readGuildUpdate(json::parse(R"({"type": "leader_changed", "data": {"new_leader_id": "c9"}})"))->new_leader_id, "c9");
    EXPECT_EQ(readGuildUpdate(json::parse(R"({"type": "motd_updated", "data": {"motd": "M"}})"))->motd, "M");

    // Missing data and non-object data give the same message, which names the type. Which data
    // keys are required depends on the type: character_id for promotions and demotions,
    // new_leader_id for leader changes.
    struct ErrorCase {
        json payload;
        const char* error;
    } errors[] = {
        {json::parse("[]"), "guild update is not an object"},
        {json("{"), "invalid JSON"},
        {json::parse(R"({"type": {}})"), "field 'type' has the wrong type"},
        {json::parse(R"({"type": "motd_updated"})"), "guild update 'motd_updated' has no data object"},
        {json::parse(R"({"type": "member_joined", "data": [1]})"), "guild update 'member_joined' has no data object"},
        {json::parse(R"({"type": "member_promoted", "data": {"name": "Bo"}})"), "missing 'character_id'"},
        {json::parse(R"({"type": "leader_changed", "data": {"auto_succession": true}})"), "missing 'new_leader_id'"},
        {json::parse(R"({"type": "leader_changed", "data": {"new_leader_id": "c", "auto_succession": "maybe"}})"),
         "field 'auto_succession' has the wrong type"},
        {json::parse(R"({"type": "member_demoted", "data": {"character_id": "c", "new_rank_id": "low"}})"),
         "field 'new_rank_id' has the wrong type"},
        {json::parse(R"({"type": "member_left", "data": {"name": 1.5}})"), "field 'name' has the wrong type"},
    };
    for (const ErrorCase& c : errors) EXPECT_EQ(testsupport::errorOf(readGuildUpdate(c.payload)), c.error) << c.payload.dump();
}

TEST(Guild, LastOnlineText) {
    // Times are milliseconds: 60000 is one minute, 3600000 one hour and 86400000 one day.
    const std::int64_t then = *core::parseTimestamp("2026-03-01T12:00:00Z");
    const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Elapsed time is floored to whole units, so 59999 ms is still "Just now" and 86399999 ms is
    // "23h ago". A now before the timestamp also gives "Just now". The .500 row has a difference
    // of 60499 - 500 = 59999 ms. An empty, unparsable or impossible date gives "Offline", and kMax
    // shows the largest difference counted in days without overflow.
    struct Case {
        const char* lastOnline;
        std::int64_t now;
        const char* text;
    } cases[] = {
        {"2026-03-01T12:00:00Z", then + 59999, "Just now"},
        {"2026-03-01T12:00:00Z", then - 5000, "Just now"},
        {"2026-03-01T12:00:00Z", then + 60000, "1m ago"},
        {"2026-03-01T12:00:00Z", then + 3599999, "59m ago"},
        {"2026-03-01T12:00:00Z", then + 3600000, "1h ago"},
        {"2026-03-01T12:00:00Z", then + 86399999, "23h ago"},
        {"2026-03-01T12:00:00Z", then + 86400000, "1d ago"},
        {"2026-03-01T12:00:00.500Z", then + 60499, "Just now"},
        {"2026-03-01T12:00:00Z", kMax, "106751970653d ago"},
        {"", then, "Offline"},
        {"yesterday", then, "Offline"},
        {"2026-02-30T12:00:00Z", then, "Offline"},
    };
    for (const Case& c : cases) EXPECT_EQ(lastOnlineText(c.lastOnline, c.now), c.text) << c.lastOnline << " " << c.now;
    // Far in the past of a clock at its lowest the difference is held, not wrapped.
    EXPECT_EQ(lastOnlineText("2026-03-01T12:00:00Z", std::numeric_limits<std::int64_t>::min()), "Just now");
}

TEST(Guild, RanksAndPermissions) {
    // Only ranks 0 to 3 have names; anything else, negative included, is "Unknown".
    EXPECT_EQ(guildRankName(0), "Leader");
    EXPECT_EQ(guildRankName(1), "Officer");
    EXPECT_EQ(guildRankName(2), "Member");
    EXPECT_EQ(guildRankName(3), "Recruit");
    EXPECT_EQ(guildRankName(4), "Unknown");
    EXPECT_EQ(guildRankName(-1), "Unknown");

    // Read off the table: nothing is allowed on oneself or on an equal or higher rank, and a
    // Member (2) may act on no one. A promotion must stay strictly below the actor's rank, so an
    // Officer can lift a Recruit but not a Member. Demotion is never allowed at Recruit (3) or
    // beyond. Transfer needs rank exactly 0, so the minimum int64 outranks everyone yet cannot
    // transfer.
    struct Case {
        std::int64_t own;
        std::int64_t member;
        bool self;
        bool kick, promote, demote, transfer;
    } cases[] = {
        {0, 2, false, true, true, true, true},
        {0, 1, false, true, false, true, true},
        {0, 3, false, true, true, false, true},
        {0, 0, false, false, false, false, false},
        {1, 2, false, true, false, true, false},
        {1, 3, false, true, true, false, false},
        {1, 1, false, false, false, false, false},
        {1, 0, false, false, false, false, false},
        {1, 2, true, false, false, false, false},
        {2, 3, false, false, false, false, false},
        {0, 7, false, true, true, false, true},
        {std::numeric_limits<std::int64_t>::min(), 1, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        const GuildMemberPermissions p = guildMemberPermissions(c.own, c.member, c.self);
        EXPECT_EQ(p.kick, c.kick) << c.own << " on " << c.member;
        EXPECT_EQ(p.promote, c.promote) << c.own << " on " << c.member;
        EXPECT_EQ(p.demote, c.demote) << c.own << " on " << c.member;
        EXPECT_EQ(p.transfer, c.transfer) << c.own << " on " << c.member;
    }

    // Invite goes to ranks up to Member and editing the MOTD to ranks up to Officer. Only the
    // Leader may disband, and everyone except the Leader may leave. An unknown rank such as 9 gets
    // the Recruit rights.
    struct OwnCase {
        std::int64_t rank;
        bool invite, editMotd, leave, disband;
    } own[] = {
        {0, true, true, false, true},
        {1, true, true, true, false},
        {2, true, false, true, false},
        {3, false, false, true, false},
        {9, false, false, true, false},
    };
    for (const OwnCase& c : own) {
        const GuildOwnPermissions p = guildOwnPermissions(c.rank);
        EXPECT_EQ(p.invite, c.invite) << c.rank;
        EXPECT_EQ(p.editMotd, c.editMotd) << c.rank;
        EXPECT_EQ(p.leave, c.leave) << c.rank;
        EXPECT_EQ(p.disband, c.disband) << c.rank;
    }
}

TEST(Guild, CreateFormChecks) {
    // Four-byte sequence used to check how the name length is counted.
    const std::string dragon = "\xf0\x9f\x90\x89";
    const char* nameError = "Guild name must be 3-32 characters.";
    const char* tagError = "Guild tag must be 2-5 alphanumeric characters.";
    // Name and tag are trimmed of ASCII whitespace and the tag is uppercased, both before
    // checking, and the trimmed values are returned even on error. The name is checked first, so
    // its error wins. The name limit counts characters, not bytes. Tags allow only ASCII letters
    // and digits, and only ASCII letters are uppercased, which is why "ñb" becomes "ñB" and still
    // fails.
    struct Case {
        std::string name;
        std::string tag;
        std::string validName;
        const char* validTag;
        const char* error;
    } cases[] = {
        {"  Knights \t", " ab1 ", "Knights", "AB1", ""},
        {"Ab", "KN", "Ab", "KN", nameError},
        {"", "KN", "", "KN", nameError},
        {"Ab", "!", "Ab", "!", nameError},  // the tag is not looked at
        {std::string(32, 'k'), "KN", std::string(32, 'k'), "KN", ""},
        {std::string(33, 'k'), "KN", std::string(33, 'k'), "KN", nameError},
        {"Bjørnør", "kn", "Bjørnør", "KN", ""},
        {"日本語", "kn", "日本語", "KN", ""},  // nine bytes, three characters
        {"\xc2\xa0x\xc2\xa0", "kn", "\xc2\xa0x\xc2\xa0", "KN", ""},  // no-break spaces are not trimmed
        {"Knights", "K", "Knights", "K", tagError},
        {"Knights", "KNIGHT", "Knights", "KNIGHT", tagError},
        {"Knights", "K N", "Knights", "K N", tagError},
        {"Knights", "ÅB", "Knights", "ÅB", tagError},
        {"Knights", "ñb", "Knights", "ñB", tagError},
        {"Knights", "  ", "Knights", "", tagError},
    };
    for (const Case& c : cases) {
        const GuildCreateInput input = validateGuildCreate(c.name, c.tag);
        EXPECT_EQ(input.name, c.validName) << c.name;
        EXPECT_EQ(input.tag, c.validTag) << c.tag;
        EXPECT_EQ(input.error, c.error) << c.name << " / " << c.tag;
    }
    // Thirty 'k' plus the sequence passes and thirty-one plus it fails, so the sequence counts as
    // two toward the limit of 32.
    EXPECT_EQ(validateGuildCreate(std::string(31, 'k') + dragon, "KN").error, nameError);
    EXPECT_EQ(validateGuildCreate(std::string(30, 'k') + dragon, "KN").error, "");
}

}  // namespace
}  // namespace talmire::game
