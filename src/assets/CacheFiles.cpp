#include "assets/CacheFiles.h"

#include <system_error>

#include "core/Files.h"

namespace talmire::assets {

namespace fs = std::filesystem;

namespace {

fs::path withSuffix(const fs::path& file, const char* suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

fs::path fromUtf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

}  // namespace


bool writeCachedFile(const fs::path& file, std::string_view bytes) {
    removeVersionMarker(file);
    return writeFileAtomically(file, bytes);
}

fs::path versionMarkerPath(const fs::path& file) { return withSuffix(file, ".tmver"); }

std::optional<std::string> readVersionMarker(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    return core::readFileBytes(versionMarkerPath(file));
}

void removeVersionMarker(const fs::path& file) {
    std::error_code error;
    fs::remove(versionMarkerPath(file), error);
}

std::expected<fs::path, std::string> resolveUnderRoot(const fs::path& root, std::string_view relativePath) {
    std::error_code error;
    const fs::path rootFull = fs::weakly_canonical(root, error);
    if (error) return std::unexpected("cannot resolve root " + root.string());

    const fs::path full = fs::weakly_canonical(rootFull / fromUtf8(relativePath), error);
    if (error) return std::unexpected("cannot resolve " + std::string(relativePath));

    const fs::path rel = full.lexically_relative(rootFull);
    if (rel.empty() || rel == "." || *rel.begin() == "..")
        return std::unexpected("path resolves outside the root: " + std::string(relativePath));
    return full;
}

}  // namespace talmire::assets
