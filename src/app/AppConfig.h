#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "assets/AssetStoreConfig.h"
#include "audio/AudioBackend.h"
#include "core/Clock.h"

namespace talmire::app {

// What App::create is given.
struct AppConfig {
    std::string title;
    int width = 1280;   // raised to at least 1280
    int height = 720;   // raised to at least 720
    bool vsync = true;
    bool hidden = false;
    std::string rendererDriver;             // empty lets SDL choose
    std::filesystem::path assetsDir;        // empty: "assets_ui" beside the executable
    std::optional<assets::AssetStoreConfig> assetStore;  // empty: the standard store
    const core::Clock* clock = nullptr;     // not owned; null: the App makes a real clock
    std::filesystem::path audioSettingsPath;
    // A stand-in for the device, made at once; when empty, the device is opened off the frame.
    std::function<std::unique_ptr<audio::AudioBackend>()> audioBackendFactory;
    // Opens the device on a thread of its own (see audio::OpeningBackend); empty: the default one.
    std::function<audio::BackendMaker()> openAudioDevice;
};

}  // namespace talmire::app
