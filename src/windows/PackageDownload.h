#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "net/HttpClient.h"
#include "windows/FileDescriptor.h"
#include "windows/UpdateManager.h"

namespace talmire::windows {

inline constexpr std::uint64_t kPackageRangeBytes = 4ull << 20;
// The largest package an update may have; a feed that declares more is refused.
inline constexpr std::uint64_t kMaxPackageBytes = 1ull << 30;

// Fetches the release's package into `folder` as its file name. A package over
// kMaxPackageBytes, or larger than the free space of `folder`, is refused before anything is
// fetched. The bytes go to a ".part" file of this download's own, fetched in ranges of
// `rangeBytes` so progress can be reported and only one range is held in memory (a reply
// longer than the range asked for is refused); the file takes its name only once its size
// and SHA-256 match the release. The ".part" file is removed on every failure, when
// `progress` abandons the download, and at the exit of a process that is still writing it; a
// name that is taken already fails the download and stays, as it is another writer's.
// A finished download removes the packages of other releases ("talmire*.tar.gz") and their
// ".part" files older than a day: regular files of those names only, never through a link.
// A `folder` that is a link is refused: what it points to is not the updater's.
std::expected<std::filesystem::path, std::string> downloadPackage(net::HttpClient& http, const UpdateRelease& release,
                                                                  const std::filesystem::path& folder,
                                                                  const DownloadProgress& progress,
                                                                  std::uint64_t rangeBytes = kPackageRangeBytes);

// Opens `file` and checks, through that open descriptor, that it has the release's size and
// SHA-256. The descriptor comes back at the start of the file: what is read from it next is
// what was verified, whatever happens to the name meanwhile.
std::expected<FileDescriptor, std::string> openVerifiedPackage(const std::filesystem::path& file,
                                                               const UpdateRelease& release);

// Whether `file` has the release's size and SHA-256.
std::expected<void, std::string> verifyPackage(const std::filesystem::path& file, const UpdateRelease& release);

}  // namespace talmire::windows
