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
    std::function<std::unique_ptr<audio::AudioBackend>()> audioBackendFactory;  // empty: the device
};

}  // namespace talmire::app
