#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Files.h"

namespace talmire::assets {

// Writes through a part file of its own and a rename; shared with the settings files.
using core::writeFileAtomically;

// The write every download into a cache goes through: the file's version marker goes first,
// so a stale marker never vouches for new content.
bool writeCachedFile(const std::filesystem::path& file, std::string_view bytes);

// A version marker is "<file>.tmver" and holds one asset token, compared byte for byte.
// The client reads and deletes markers but never writes them.
std::filesystem::path versionMarkerPath(const std::filesystem::path& file);

// The marker's content; empty unless `file` is a regular file and its marker can be read.
std::optional<std::string> readVersionMarker(const std::filesystem::path& file);

// Deletes the marker; every error, a missing marker included, is ignored.
void removeVersionMarker(const std::filesystem::path& file);

// `relativePath` (UTF-8, from outside) joined under `root`, with links resolved. Fails when
// the result is the root itself or lies outside it.
std::expected<std::filesystem::path, std::string> resolveUnderRoot(const std::filesystem::path& root,
                                                                   std::string_view relativePath);

// The two halves of resolveUnderRoot, for resolving many paths under one root: the root's
// own links are resolved once, then each path costs one look at its components below the
// root (a link among them is resolved in full and must stay inside).
std::expected<std::filesystem::path, std::string> resolveRoot(const std::filesystem::path& root);
std::expected<std::filesystem::path, std::string> resolveUnderResolvedRoot(const std::filesystem::path& resolvedRoot,
                                                                           std::string_view relativePath);

// Removes part files (see core::writeFileAtomically, and "<file>.part" beside its file, as
// earlier versions named them) under `root` whose last write is older than `age`: what a
// killed writer left behind. Returns how many went; errors are skipped.
int removeStalePartFiles(const std::filesystem::path& root, std::chrono::seconds age);

}  // namespace talmire::assets
