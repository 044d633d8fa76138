/*
 * Helpers for files in an asset cache: writing downloads, reading and dropping their version
 * markers, mapping outside relative paths to locations that stay under a root, and sweeping
 * leftover part files. writeCachedFile removes the marker before the atomic write, so a crash
 * between the two leaves content with no marker rather than a marker for other content. Path
 * resolution splits the root's canonicalisation from the per-path check, so callers resolving many
 * paths pay for the root once.
 */
#include "assets/CacheFiles.h"

#include <sys/stat.h>

#include <cerrno>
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
    // Building the path from a u8string makes the bytes be read as UTF-8 instead of in the native
    // narrow encoding.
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
    // A marker beside a missing file or a directory is not reported.
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    return core::readFileBytes(versionMarkerPath(file));
}

void removeVersionMarker(const fs::path& file) {
    std::error_code error;
    fs::remove(versionMarkerPath(file), error);
}

std::expected<fs::path, std::string> resolveRoot(const fs::path& root) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(root, error);
    if (error) return std::unexpected("cannot resolve root " + root.string());
    return resolved;
}

std::expected<fs::path, std::string> resolveUnderResolvedRoot(const fs::path& resolvedRoot,
                                                             std::string_view relativePath) {
    const fs::path relative = fromUtf8(relativePath);

    // The usual case: plain names below the root, none of them a link. Then the joined path
    // is already the resolved one, found with one lstat per existing component.
    bool plain = !relative.empty() && relative.is_relative() && !relative.has_root_name();
    for (const fs::path& part : relative) {
        if (!plain) break;
        // Any empty, "." or ".." component sends the path to full canonical resolution, since such
        // a name could climb out of the root.
        plain = !part.empty() && part != "." && part != "..";
    }
    if (plain) {
        fs::path full = resolvedRoot;
        for (const fs::path& part : relative) {
            full /= part;
            struct stat info {};
            if (::lstat(full.c_str(), &info) != 0) {
                // Nothing below a missing name can be a link.
                if (errno == ENOENT || errno == ENOTDIR) return resolvedRoot / relative;
                // Any other lstat failure leaves the path undecided, so it falls back to full
                // resolution.
                plain = false;
                break;
            }
            if (S_ISLNK(info.st_mode)) {
                plain = false;
                break;
            }
        }
        if (plain) return full;
    }

    std::error_code error;
    const fs::path full = fs::weakly_canonical(resolvedRoot / relative, error);
    if (error) return std::unexpected("cannot resolve " + std::string(relativePath));

    const fs::path rel = full.lexically_relative(resolvedRoot);
    // An empty or "." relative path means the result is the root itself; a leading ".." means a
    // link or name led outside. Example: root /c with "a/../../x" canonicalises to /x, relative
    // "../x", and is rejected.
    if (rel.empty() || rel == "." || *rel.begin() == "..")
        return std::unexpected("path resolves outside the root: " + std::string(relativePath));
    return full;
}

std::expected<fs::path, std::string> resolveUnderRoot(const fs::path& root, std::string_view relativePath) {
    auto resolvedRoot = resolveRoot(root);
    if (!resolvedRoot) return std::unexpected(std::move(resolvedRoot.error()));
    return resolveUnderResolvedRoot(*resolvedRoot, relativePath);
}

int removeStalePartFiles(const fs::path& root, std::chrono::seconds age) {
    std::error_code error;
    // The cutoff uses the file clock, so it compares directly with last_write_time.
    const auto cutoff = fs::file_time_type::clock::now() - age;
    int removed = 0;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().native();
        std::error_code fileError;
        if (!core::isPartFileName(name)) {
            // Earlier versions wrote through "<target>.part": one beside its target is theirs.
            if (!name.ends_with(".part") || name.size() == 5) continue;
            fs::path target = entry.path();
            // Stripping the extension drops ".part": "a.png.part" gives "a.png".
            target.replace_extension();
            if (!fs::is_regular_file(target, fileError)) continue;
        }
        if (!entry.is_regular_file(fileError) || fileError) continue;
        const auto written = entry.last_write_time(fileError);
        if (fileError || written > cutoff) continue;
        if (fs::remove(entry.path(), fileError) && !fileError) ++removed;
    }
    return removed;
}

}  // namespace talmire::assets
