#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace talmire::windows {

// Unpacks an update package (a gzip-compressed ustar archive of plain files and folders)
// into `destination`, which must not exist yet. Entries that would land outside it (absolute
// paths, ".." steps) and entries of any other kind (links, devices) fail the whole unpack.
// Files keep only their owner-execute bit, as 0755 or 0644.
std::expected<void, std::string> unpackPackage(const std::filesystem::path& archive,
                                               const std::filesystem::path& destination);

}  // namespace talmire::windows
