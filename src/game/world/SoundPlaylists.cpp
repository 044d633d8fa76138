/*
 * Reads the server's sound playlists from JSON and takes them whole into SoundPlaylists. It also
 * writes them to a disk cache and reads them back. loadCache hands the parsed file to apply, so a
 * cache file passes the same checks as a server payload. saveCache writes the version and
 * playlists in the layout apply reads.
 */
#include "game/world/SoundPlaylists.h"

#include <system_error>

#include "core/Files.h"
#include "game/world/Character.h"
#include "game/records/ObjectReader.h"
#include "game/records/PayloadText.h"

namespace talmire::game {

std::map<std::string, SoundPlaylist, std::less<>> readPlaylists(const core::json& array) {
    std::map<std::string, SoundPlaylist, std::less<>> result;
    // A non-array gives an empty map rather than an error, so apply still takes it and holds no
    // playlists.
    if (!array.is_array()) return result;
    for (const core::json& element : array) {
        if (!element.is_object()) continue;
        SoundPlaylist playlist;
        playlist.id = stringMember(element, "id");
        if (playlist.id.empty()) continue;
        playlist.name = stringMember(element, "name");
        const auto sounds = element.find("sounds");
        if (sounds != element.end() && sounds->is_array()) {
            for (const core::json& sound : *sounds) {
                if (!sound.is_object()) continue;
                PlaylistSound entry{stringMember(sound, "id"), stringMember(sound, "file_path")};
                if (entry.id.empty() || entry.file_path.empty()) continue;
                playlist.sounds.push_back(std::move(entry));
            }
        }
        // The id is copied before the playlist is moved from. A later element with the same id
        // replaces an earlier one, so the last in the array wins.
        std::string id = playlist.id;
        result.insert_or_assign(std::move(id), std::move(playlist));
    }
    return result;
}

bool SoundPlaylists::apply(const core::json& payload) {
    const PayloadJson parsed(payload);
    if (!parsed || !parsed->is_object()) return false;
    const core::json& object = *parsed;
    const auto unchanged = object.find("unchanged");
    // A null "unchanged" counts as absent, and any other non-boolean refuses the payload. True
    // also refuses it, so the held set and changeCounter stay as they were.
    if (unchanged != object.end() && !unchanged->is_null()) {
        if (!unchanged->is_boolean()) return false;
        if (unchanged->get<bool>()) return false;
    }
    std::string newVersion = stringMember(object, "version");
    if (newVersion.empty()) return false;
    const auto list = object.find("playlists");
    if (list == object.end() || !list->is_array()) return false;
    // Playlists and version are replaced only after every check has passed, so a refused payload
    // leaves the held set whole.
    playlists = readPlaylists(*list);
    version = std::move(newVersion);
    ++changeCounter;
    return true;
}

void SoundPlaylists::loadCache(const std::filesystem::path& path) {
    // Cleared first so that a missing, unreadable or refused file leaves no set and no version.
    playlists.clear();
    version.reset();
    if (path.empty()) return;
    const std::optional<std::string> bytes = core::readFileBytes(path);
    if (!bytes) return;
    const auto parsed = core::parseJson(*bytes);
    if (!parsed) return;
    apply(*parsed);
}

std::expected<void, std::string> SoundPlaylists::saveCache(const std::filesystem::path& path) const {
    // Without a version no set was taken, and skipping the write counts as success.
    if (path.empty() || !version) return {};
    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return std::unexpected(std::string("Cannot create the sound playlist cache directory."));
    }
    core::json list = core::json::array();
    for (const auto& [id, playlist] : playlists) {
        core::json sounds = core::json::array();
        for (const PlaylistSound& sound : playlist.sounds)
            sounds.push_back(core::json{{"id", sound.id}, {"file_path", sound.file_path}});
        list.push_back(core::json{{"id", playlist.id}, {"name", playlist.name}, {"sounds", std::move(sounds)}});
    }
    const core::json document{{"version", *version}, {"playlists", std::move(list)}};
    if (!core::writeFileAtomically(path, payloadText(document) + "\n"))
        return std::unexpected(std::string("Cannot save the sound playlist cache."));
    return {};
}

std::string soundPlaylistsPayload(const std::optional<std::string>& version) {
    core::json payload = core::json::object();
    // With no version held, the member is written as JSON null rather than left out.
    payload["version"] = version ? core::json(*version) : core::json(nullptr);
    return payloadText(payload);
}

}  // namespace talmire::game
