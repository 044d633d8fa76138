/*
 * Reads and writes the audio settings as a small JSON object. Loading needs a numeric volume and a
 * boolean muted. The music and background fields are optional and keep their defaults when absent
 * or of the wrong type. Saving creates the parent folder, writes all five fields in a fixed order
 * and replaces the file durably.
 */
#include "audio/AudioSettings.h"

#include <algorithm>
#include <system_error>

#include "core/Files.h"
#include "core/JsonFields.h"
#include "core/SettingsFile.h"

namespace talmire::audio {

namespace {

using core::json;

constexpr std::uintmax_t kMaxFileSize = 8192;

// Clamped while still a double, so that huge numbers never reach the float conversion.
float volumeFrom(const json& value) { return static_cast<float>(std::clamp(value.get<double>(), 0.0, 1.0)); }

}  // namespace

AudioSettings loadAudioSettings(const std::filesystem::path& path) {
    const AudioSettings defaults;
    const auto document = core::readSettingsObject(path, kMaxFileSize);
    if (!document) return defaults;

    const json* volume = core::findField(*document, "volume");
    const json* muted = core::findField(*document, "muted");
    // A missing or mistyped required field drops the whole file rather than that field alone, so a
    // damaged file yields exactly the defaults.
    if (volume == nullptr || !volume->is_number()) return defaults;
    if (muted == nullptr || !muted->is_boolean()) return defaults;

    AudioSettings settings;
    // A volume of 2.5 is stored as 1.0 and -1 as 0.0.
    settings.volume = volumeFrom(*volume);
    settings.muted = muted->get<bool>();
    if (const json* music = core::findField(*document, "music_volume"); music && music->is_number())
        settings.musicVolume = volumeFrom(*music);
    if (const json* flag = core::findField(*document, "music_muted"); flag && flag->is_boolean())
        settings.musicMuted = flag->get<bool>();
    if (const json* flag = core::findField(*document, "quiet_in_background"); flag && flag->is_boolean())
        settings.quietInBackground = flag->get<bool>();
    return settings;
}

std::expected<void, std::string> saveAudioSettings(const std::filesystem::path& path, const AudioSettings& settings) {
    // An empty path means no settings file, and it counts as success.
    if (path.empty()) return {};
    if (path.has_parent_path()) {
        std::error_code error;
        // Errors come back through error_code instead of exceptions; a folder that already exists
        // is not an error.
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return std::unexpected("Cannot create the audio settings directory.");
    }

    // The members keep this order in the file.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["muted"] = settings.muted;
    document["music_muted"] = settings.musicMuted;
    document["music_volume"] = static_cast<double>(settings.musicVolume);
    document["quiet_in_background"] = settings.quietInBackground;
    document["volume"] = static_cast<double>(settings.volume);
    const std::string text = document.dump(2) + "\n";

    // Written beside the file and renamed over it, so a failed write never costs the saved settings.
    if (!core::writeFileDurably(path, text)) return std::unexpected("Cannot save the audio settings.");
    return {};
}

}  // namespace talmire::audio
