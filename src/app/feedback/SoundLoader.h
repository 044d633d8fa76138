#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "assets/AssetHandle.h"
#include "audio/SoundSystem.h"

namespace talmire::assets {
class AssetStore;
}
namespace talmire::game {
class World;
}

namespace talmire::app {

// One row of the interface sound table.
struct UiSoundSpec {
    const char* name;
    const char* path;  // an asset path
    float volume;
    bool cooldown;  // starts at most once per 50 ms
};

// Requested in this order when a loader is made. The item pickups are one file at five volumes.
inline constexpr std::array<UiSoundSpec, 10> uiSoundTable = {{
    {"ui_click", "audio/ui/click.mp3", 1.0f, false},
    {"ui_popup_open", "audio/ui/popup_open.mp3", 1.0f, false},
    {"ui_popup_close", "audio/ui/popup_close.mp3", 1.0f, false},
    {"ui_skill_gain", "audio/ui/skill_gain1.wav", 1.0f, false},
    {"pickup_item_0", "audio/ui/loot_item1.wav", 0.4f, true},
    {"pickup_item_1", "audio/ui/loot_item1.wav", 0.5f, true},
    {"pickup_item_2", "audio/ui/loot_item1.wav", 0.7f, true},
    {"pickup_item_3", "audio/ui/loot_item1.wav", 0.9f, true},
    {"pickup_item_4", "audio/ui/loot_item1.wav", 1.0f, true},
    {"pickup_gold", "audio/ui/loot_gold1.wav", 0.6f, true},
}};

// Whether the bytes start like a WAVE, an ID3-tagged, an Ogg or a bare MPEG audio file.
bool isAudioFile(std::string_view bytes);

// A requested sound whose file has not been handled yet.
struct PendingSound {
    std::string name;
    audio::SoundOptions options;
    assets::AssetHandle handle;
};

// Fills the sound system with named sounds fetched through the asset store: the interface sounds
// at construction, then every sound the world model refers to. Each name is requested once for
// the loader's life; a failed file is logged once per path and never retried. Main thread only.
class SoundLoader {
public:
    SoundLoader(assets::AssetStore& store, audio::SoundSystem& sound);
    SoundLoader(const SoundLoader&) = delete;
    SoundLoader& operator=(const SoundLoader&) = delete;

    // With the default options; nothing when the name or the path is empty.
    void requestDefault(const std::string& name, const std::string& path);
    // Once per frame: requests what the model refers to (re-scanning only the parts whose change
    // counters moved), then hands at most about 128 KiB of arrived files to the sound system, and
    // always at least one.
    void syncWorldSounds(const game::World& world);

    const std::vector<PendingSound>& pendingSounds() const { return pending; }
    bool wasRequested(const std::string& name) const { return requested.contains(name); }

    static constexpr std::int64_t kHandOverBudget = 131072;

private:
    void request(const std::string& name, const std::string& path, const audio::SoundOptions& options);
    void handOver();

    assets::AssetStore& store;
    audio::SoundSystem& sound;
    std::vector<PendingSound> pending;
    std::unordered_set<std::string> requested;
    std::unordered_set<std::string> reported;
    std::optional<int> abilitiesSeen;
    int playlistsSeen = 0;
    std::optional<int> stationsSeen;
    std::size_t spritesheetsSeen = 0;
};

}  // namespace talmire::app
