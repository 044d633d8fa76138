/*
 * Builds the default asset store settings from the environment and the install folder; server,
 * token, manifest and the remaining fields stay at their defaults.
 */
#include "assets/AssetStoreConfig.h"

#include <cstdlib>

#include "core/Files.h"

namespace talmire::assets {

AssetStoreConfig AssetStoreConfig::standard(const std::filesystem::path& baseDir) {
    AssetStoreConfig config;
    // An empty TM_ASSET_DIR counts as unset.
    if (const char* overrideDir = std::getenv("TM_ASSET_DIR"); overrideDir != nullptr && *overrideDir != '\0')
        config.overrideDir = overrideDir;
    config.cacheDir = core::dataDirectory() / "assets";
    config.shippedDir = baseDir / "assets";
    return config;
}

}  // namespace talmire::assets
