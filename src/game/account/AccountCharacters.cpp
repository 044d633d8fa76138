/*
 * Turns the account service's JSON replies into the character list, the select reply and the
 * creation options, and maps its codes and keys to player-facing text. Each top-level reader owns
 * an ObjectReader and passes it to helpers such as readConnectInfo and readPointRule. Those
 * helpers record failures on that parent with a prefix naming the nested object, so one error text
 * shows the path. Some sub-reads drop their errors instead: an unreadable zone gives an empty name
 * and an unreadable layered look leaves no preview, and neither fails the character. The text
 * helpers fall back to a generic message or a label built from the key when the input is unknown.
 */
#include "game/account/AccountCharacters.h"

#include <array>
#include <utility>

namespace talmire::game {

// A missing 'connect' fails the parent and yields empty fields. A present one must carry
// 'asset_version' but may leave out 'socket_url', and any inner error is copied to the parent
// behind a 'connect: ' prefix.
ConnectInfo readConnectInfo(ObjectReader& parent) {
    ConnectInfo info;
    const json* member = parent.find("connect");
    if (member == nullptr) {
        parent.fail("'connect' is missing");
        return info;
    }
    ObjectReader reader(*member, "connect");
    info.socket_url = reader.optionalString("socket_url");
    info.asset_version = reader.requireString("asset_version");
    if (reader.hasError()) parent.fail("connect: " + reader.error());
    return info;
}

// The inner reader's errors never reach the caller's reader, so a malformed zone leaves the
// character or reply readable with an empty zone.
std::string readZoneName(ObjectReader& reader) {
    const json* zone = reader.find("zone");
    if (zone == nullptr || !zone->is_object()) return {};
    ObjectReader inner(*zone, "zone");
    std::string name = inner.optionalString("name");
    if (inner.hasError()) return {};
    return name;
}

// Only 'id' is required here; the zone and the layered look are read so that their failures cannot
// fail the summary.
ReadResult<CharacterSummary> readCharacterSummary(const json& element) {
    ObjectReader reader(element, "character");
    CharacterSummary character;
    character.id = reader.requireString("id");
    character.name = reader.optionalString("name");
    character.zone = readZoneName(reader);
    character.last_played_at = reader.optionalString("last_played_at");
    character.is_layered = reader.optionalBool("is_layered");
    if (const json* appearance = reader.find("layered_appearance")) {
        // A look the client cannot read only costs the preview, never the list.
        if (auto read = readLayeredAppearance(*appearance)) character.layered_appearance = std::move(*read);
    }
    return reader.finish(std::move(character));
}

// 'max' and 'count' fall back to 0 when absent.
ReadResult<AccountCharacterList> readAccountCharacterList(const json& body) {
    ObjectReader reader(body, "character list");
    AccountCharacterList list;
    list.max = reader.optionalInt32("max", 0);
    list.count = reader.optionalInt32("count", 0);
    list.connect = readConnectInfo(reader);
    // 'characters' is read with optionalArray, so this explicit check is what makes its absence an
    // error.
    if (reader.find("characters") == nullptr) reader.fail("'characters' is missing");
    list.characters = reader.optionalArray("characters", readCharacterSummary);
    return reader.finish(std::move(list));
}

// A missing 'character' ends the read at once with its own message, since id, name and zone all
// live inside it.
ReadResult<SelectReply> readSelectReply(const json& body) {
    ObjectReader reader(body, "select reply");
    const json* character = reader.find("character");
    if (character == nullptr) return std::unexpected(std::string("select reply: 'character' is missing"));
    SelectReply reply;
    ObjectReader inner(*character, "character");
    reply.id = inner.requireString("id");
    reply.name = inner.optionalString("name");
    reply.zone = readZoneName(inner);
    // Inner errors are moved to the outer reader with a 'character: ' prefix, so they count
    // against the whole reply.
    if (inner.hasError()) reader.fail("character: " + inner.error());
    // The connect object sits beside 'character' at the top level, not inside it.
    reply.connect = readConnectInfo(reader);
    return reader.finish(std::move(reply));
}

// Element reader for arrays of plain keys: a non-string element is an error and is not skipped.
ReadResult<std::string> readOptionKey(const json& element) {
    if (!element.is_string()) return std::unexpected(std::string("option key is not a string"));
    return element.get<std::string>();
}

// The label is only filled in after a clean read; for example {"key":"skin_3"} with no label gets
// "Tone 3".
ReadResult<AppearanceOption> readAppearanceOption(const json& element) {
    ObjectReader reader(element, "option");
    AppearanceOption option;
    option.key = reader.requireString("key");
    option.label = reader.optionalString("label");
    option.color = reader.optionalString("color");
    if (reader.hasError()) return std::unexpected(reader.error());
    if (option.label.empty()) option.label = labelFromKey(option.key);
    return option;
}

// Every field is optional here; an empty key or key_female is dealt with when the preview is
// built.
ReadResult<StarterLayer> readStarterLayer(const json& element) {
    ObjectReader reader(element, "starter layer");
    StarterLayer layer;
    layer.slot = reader.optionalString("slot");
    layer.key = reader.optionalString("key");
    layer.key_female = reader.optionalString("key_female");
    layer.tint = reader.optionalString("tint");
    return reader.finish(std::move(layer));
}

// A missing rule fails the parent and returns a rule with no keys and zero bounds. The bounds and
// total also fall back to 0 when absent, and inner errors reach the parent prefixed with the key,
// as in 'stats: '.
PointRule readPointRule(ObjectReader& parent, const char* key) {
    PointRule rule;
    const json* member = parent.find(key);
    if (member == nullptr) {
        parent.fail(std::string("'") + key + "' is missing");
        return rule;
    }
    ObjectReader reader(*member, key);
    rule.keys = reader.optionalArray("keys", readOptionKey);
    rule.min = reader.optionalInt32("min", 0);
    rule.max = reader.optionalInt32("max", 0);
    rule.total = reader.optionalInt32("total", 0);
    if (reader.hasError()) parent.fail(std::string(key) + ": " + reader.error());
    return rule;
}

namespace {

// Fills the appearance choices and records every problem on the 'appearance' reader, so the caller
// can prefix them all once.
void readAppearance(ObjectReader& appearance, CreationOptions& options) {
    options.body_types = appearance.optionalArray("body_types", readOptionKey);
    options.races = appearance.optionalArray("races", readAppearanceOption);
    options.skin_tones = appearance.optionalArray("skin_tones", readAppearanceOption);
    options.hair_colors = appearance.optionalArray("hair_colors", readAppearanceOption);
    // A 'hair_styles' value that is not an object is ignored; each member maps a body type to its
    // own list of style keys.
    if (const json* styles = appearance.find("hair_styles"); styles != nullptr && styles->is_object()) {
        for (const auto& [body, list] : styles->items()) {
            auto read = readArray(list, "hair_styles", readOptionKey);
            // Each list's error is noted but the loop goes on, so one bad list loses only that
            // body type's styles.
            appearance.noteError(read, "hair_styles");
            if (read) options.hair_styles[body] = std::move(*read);
        }
    }
    // 'defaults' is optional, and so is each of its keys; errors inside it are prefixed with
    // 'defaults: '.
    if (const json* defaults = appearance.find("defaults")) {
        ObjectReader reader(*defaults, "defaults");
        options.default_body_type = reader.optionalString("body_type");
        options.default_race = reader.optionalString("race");
        options.default_skin_tone = reader.optionalString("skin_tone");
        options.default_hair_style = reader.optionalString("hair_style");
        options.default_hair_color = reader.optionalString("hair_color");
        if (reader.hasError()) appearance.fail("defaults: " + reader.error());
    }
}

}  // namespace

// Errors are gathered on one reader and reported together, except for a missing 'appearance',
// which ends the read at once.
ReadResult<CreationOptions> readCreationOptions(const json& body) {
    ObjectReader reader(body, "creation options");
    CreationOptions options;
    options.max = reader.optionalInt32("max", 0);
    options.count = reader.optionalInt32("count", 0);
    // The name block is optional; its fallbacks of 2 and 24 match the struct's own defaults, so an
    // absent block and absent fields behave alike.
    if (const json* name = reader.find("name")) {
        ObjectReader inner(*name, "name");
        options.min_length = inner.optionalInt32("min_length", 2);
        options.max_length = inner.optionalInt32("max_length", 24);
        options.pattern = inner.optionalString("pattern");
        if (inner.hasError()) reader.fail("name: " + inner.error());
    }
    const json* appearanceValue = reader.find("appearance");
    if (appearanceValue == nullptr) return std::unexpected(std::string("creation options: 'appearance' is missing"));
    ObjectReader appearance(*appearanceValue, "appearance");
    readAppearance(appearance, options);
    if (appearance.hasError()) reader.fail("appearance: " + appearance.error());
    // At least one body type is required even when the appearance object read without errors.
    if (options.body_types.empty()) reader.fail("appearance: no body types");
    options.starter_layers = reader.optionalArray("starter_layers", readStarterLayer);
    // 'stats' and 'skills' are both required; readPointRule fails this reader if either is
    // missing.
    options.stats = readPointRule(reader, "stats");
    options.skills = readPointRule(reader, "skills");
    return reader.finish(std::move(options));
}

std::string accountErrorText(std::string_view code) {
    // The lookup is a linear scan over the pairs, and any code not listed falls through to the
    // generic text below.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> texts{{
        {"not_authenticated", "Your session ended. Please log in again."},
        {"invalid_request", "The server did not accept that request. Please update the client."},
        {"invalid_fields", "Some details need fixing."},
        {"cap_reached", "This account already has the most characters it can hold."},
        {"not_owner", "That character is no longer on this account."},
        {"wrong_password", "That password is not right. Nothing was deleted."},
        {"guild_leader", "This character leads a guild. Log in and transfer leadership or disband it first."},
        {"already_logged_in",
         "This character is still in the world. Try again in a minute. If it keeps failing, enter the world with it "
         "and leave again."},
        {"banned", "This account has been banned. Contact support if you believe this is an error."},
        {"rate_limited", "Too many requests. Please wait a moment and try again."},
        {"server_error", "The server had a problem. Please try again."},
        {"network", "Could not reach the server. Check your connection and try again."},
    }};
    for (const auto& [known, text] : texts) {
        if (known == code) return std::string(text);
    }
    return "Something went wrong. Please try again.";
}

std::string createErrorText(std::string_view code) {
    // Same scan as accountErrorText, with its own fallback for field codes not listed.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> texts{{
        {"name_taken", "That name is already taken."},
        {"name_invalid", "Start with a letter; use letters, numbers, spaces and underscores."},
        {"invalid_appearance", "That look is not available. Pick again."},
        {"invalid_stats", "The stat points do not add up."},
        {"invalid_skills", "The skill points do not add up."},
    }};
    for (const auto& [known, text] : texts) {
        if (known == code) return std::string(text);
    }
    return "This value was not accepted.";
}

// The first ten characters are taken as the date; any shorter text, including an empty one, counts
// as never played.
std::string lastPlayedText(const CharacterSummary& character) {
    if (character.last_played_at.size() >= 10) return "Last played " + character.last_played_at.substr(0, 10);
    return "Never played";
}

std::string statDisplayName(std::string_view key) {
    // std::less<> lets find take the string_view without building a std::string. Keys not listed,
    // such as "luck", become "Luck" through labelFromKey.
    static const std::map<std::string, std::string, std::less<>> names{
        {"str", "Strength"}, {"dex", "Dexterity"},    {"sta", "Stamina"},
        {"int", "Intelligence"}, {"wis", "Wisdom"}, {"cha", "Charisma"},
    };
    if (const auto it = names.find(key); it != names.end()) return it->second;
    return labelFromKey(key);
}

}  // namespace talmire::game
