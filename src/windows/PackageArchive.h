#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace talmire::windows {

// Unpacks an update package (a gzip-compressed ustar archive of plain files and folders)
// into `destination`, which must not exist yet. Entries that would land outside it (absolute
// paths, ".." steps) and entries of any other kind (links, devices) fail the whole unpack.
// Files keep only their owner-execute bit, as 0755 or 0644; folders get the ordinary mode of
// a new folder whatever the archive says (tar records a private 0700 for a temporary folder).
// The archive is read from `archive`'s current position; the descriptor stays the caller's.
// `stillWanted` is asked between entries: false abandons the unpack.
std::expected<void, std::string> unpackPackage(int archive, const std::filesystem::path& destination,
                                               const std::function<bool()>& stillWanted = {});

// The same for the package file at `archive`.
std::expected<void, std::string> unpackPackage(const std::filesystem::path& archive,
                                               const std::filesystem::path& destination);

}  // namespace talmire::windows
