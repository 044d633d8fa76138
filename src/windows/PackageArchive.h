#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace talmire::windows {

// The most an update may take once unpacked, as much as the largest package it may download:
// the client with its assets is a small fraction of that.
inline constexpr std::uint64_t kMaxUnpackedBytes = 1ull << 30;
// The most entries a package may hold, and the most names a path in it may have ("a/b/c" has
// three). The client's own packages hold a few dozen entries at most four names deep.
inline constexpr std::uint64_t kMaxPackageEntries = 10000;
inline constexpr std::size_t kMaxPackagePathDepth = 16;

// Unpacks an update package (a gzip-compressed ustar archive of plain files and folders)
// into `destination`, which must not exist yet. Entries that would land outside it (absolute
// paths, ".." steps) and entries of any other kind (links, devices) fail the whole unpack.
// Files keep only their owner-execute bit, as 0755 or 0644; folders get the ordinary mode of
// a new folder whatever the archive says (tar records a private 0700 for a temporary folder).
// The archive is read from `archive`'s current position; the descriptor stays the caller's.
// `stillWanted` is asked between entries: false abandons the unpack.
//
// What it unpacks is counted against `maxBytes` as it goes, as the disk stores it: each file as
// its 4 KiB blocks (at least one) and each folder it makes, named or on the way to an entry, as
// one block; an entry that makes nothing new still counts one. An entry that would pass the cap
// fails the unpack before any folder or byte of it is made, so a small package that would
// unpack to gigabytes, or to millions of folders, writes no more than the cap. More than
// kMaxPackageEntries entries, or a path deeper than kMaxPackagePathDepth, fails it too. A failed
// unpack leaves what it wrote for the caller to remove.
std::expected<void, std::string> unpackPackage(int archive, const std::filesystem::path& destination,
                                               const std::function<bool()>& stillWanted = {},
                                               std::uint64_t maxBytes = kMaxUnpackedBytes);

// The same for the package file at `archive`.
std::expected<void, std::string> unpackPackage(const std::filesystem::path& archive,
                                               const std::filesystem::path& destination,
                                               std::uint64_t maxBytes = kMaxUnpackedBytes);

}  // namespace talmire::windows
