#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace talmire::audio {

// The player's audio choices, kept in "audio-settings.json" in the data folder.
struct AudioSettings {
    float volume = 1.0f;             // master volume, sounds and music
    bool muted = false;              // master mute
    float musicVolume = 0.7f;        // music only
    bool musicMuted = false;
    bool quietInBackground = false;  // silence the music while the window is hidden or unfocused

    bool operator==(const AudioSettings&) const = default;
};

inline constexpr std::string_view kAudioSettingsFile = "audio-settings.json";

// Never fails: a missing, oversized (over 8192 bytes), unreadable, malformed or incomplete
// file gives the defaults. Volumes are clamped to 0..1.
AudioSettings loadAudioSettings(const std::filesystem::path& path);

// Writes the five members (keys in alphabetical order, indented by 2, final line feed). The
// old file is replaced only once the new one is completely written. An empty path saves nothing.
std::expected<void, std::string> saveAudioSettings(const std::filesystem::path& path, const AudioSettings& settings);

}  // namespace talmire::audio
