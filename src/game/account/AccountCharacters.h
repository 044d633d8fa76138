#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/account/AppearanceOption.h"
#include "game/world/Character.h"
#include "game/records/ObjectReader.h"

namespace talmire::game {

// Where the game server is and which asset version the account uses.
struct ConnectInfo {
    std::string socket_url;
    std::string asset_version;

    friend bool operator==(const ConnectInfo&, const ConnectInfo&) = default;
};

// One character of the account's list.
struct CharacterSummary {
    std::string id;
    std::string name;
    std::string zone;
    std::string last_played_at;  // a timestamp text whose first ten characters are the date
    bool is_layered = false;
    std::optional<LayeredAppearance> layered_appearance;
};

struct AccountCharacterList {
    std::int32_t max = 0;  // the most characters the account may hold, as the service reports it
    std::int32_t count = 0;
    ConnectInfo connect;
    std::vector<CharacterSummary> characters;
};

struct SelectReply {
    std::string id;
    std::string name;
    std::string zone;
    ConnectInfo connect;
};

// A clothing layer every new character starts with; key_female replaces key for the female body.
struct StarterLayer {
    std::string slot;
    std::string key;
    std::string key_female;
    std::string tint;
};

// How stat or skill points are handed out: one value per key, each within min..max, all
// together reaching total.
struct PointRule {
    std::vector<std::string> keys;
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::int32_t total = 0;
};

struct CreationOptions {
    std::int32_t max = 0;
    std::int32_t count = 0;
    std::int32_t min_length = 2;
    std::int32_t max_length = 24;
    std::string pattern;  // the whole trimmed name must match it (ECMAScript grammar)
    std::vector<std::string> body_types;
    std::vector<AppearanceOption> races;
    std::vector<AppearanceOption> skin_tones;
    std::map<std::string, std::vector<std::string>> hair_styles;  // by body type
    std::vector<AppearanceOption> hair_colors;
    std::string default_body_type;
    std::string default_race;
    std::string default_skin_tone;
    std::string default_hair_style;
    std::string default_hair_color;
    std::vector<StarterLayer> starter_layers;
    PointRule stats;
    PointRule skills;
};

ReadResult<AccountCharacterList> readAccountCharacterList(const json& body);
ReadResult<CharacterSummary> readCharacterSummary(const json& element);
// The "name" of the reader's "zone" object; anything unreadable gives the empty text.
std::string readZoneName(ObjectReader& reader);
// Records its errors on the parent.
ConnectInfo readConnectInfo(ObjectReader& parent);
ReadResult<SelectReply> readSelectReply(const json& body);
ReadResult<CreationOptions> readCreationOptions(const json& body);
ReadResult<AppearanceOption> readAppearanceOption(const json& element);
ReadResult<StarterLayer> readStarterLayer(const json& element);
ReadResult<std::string> readOptionKey(const json& element);
// Records its errors on the parent; the values read so far stand.
PointRule readPointRule(ObjectReader& parent, const char* key);

// The player's text for an account service error code.
std::string accountErrorText(std::string_view code);
// The text under a form field for a field error code of a refused create request.
std::string createErrorText(std::string_view code);
std::string lastPlayedText(const CharacterSummary& character);
std::string statDisplayName(std::string_view key);

}  // namespace talmire::game
