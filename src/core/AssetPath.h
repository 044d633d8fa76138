#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace talmire::core {

// A checked asset path: normalised relative path, and the version asked for by a "?v=" query.
struct AssetRef {
    std::string path;
    std::string version;
};

// A first filter on asset paths from outside. It does not by itself keep a path inside a
// folder: callers resolve the result under their root as well.
std::expected<AssetRef, std::string> checkAssetPath(std::string_view text);

}  // namespace talmire::core
