/*
 * Checks an asset path from outside and normalises it. A "?v=" query becomes the version,
 * backslashes become slashes, UNC, device and drive paths are refused, leading slashes are
 * stripped, and any ".." segment is refused.
 */
#include "core/AssetPath.h"

#include <algorithm>

namespace talmire::core {

std::expected<AssetRef, std::string> checkAssetPath(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::unexpected("asset path contains NUL");

    AssetRef ref;
    if (const auto query = text.find('?'); query != std::string_view::npos) {
        const std::string_view rest = text.substr(query + 1);
        // For "a.ogg?v=3&x=1" the version is "3". With no '&', find gives npos, and the length
        // stays large enough to take the rest.
        if (rest.starts_with("v=")) ref.version = std::string(rest.substr(2, rest.find('&') - 2));
        text = text.substr(0, query);
    }

    std::string path(text);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() >= 2 && path.starts_with("//")) return std::unexpected("UNC or device path: " + path);
    if (path.size() >= 2 && path[1] == ':') return std::unexpected("drive-qualified path: " + path);

    path.erase(0, path.find_first_not_of('/'));
    if (path.empty()) return std::unexpected("empty asset path");

    std::string_view rest(path);
    while (true) {
        const auto slash = rest.find('/');
        if (rest.substr(0, slash) == "..") return std::unexpected("path escapes root: " + path);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    ref.path = std::move(path);
    return ref;
}

}  // namespace talmire::core
