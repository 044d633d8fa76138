#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "net/HttpClient.h"
#include "windows/UpdateManager.h"

namespace talmire::windows {

inline constexpr std::uint64_t kPackageRangeBytes = 4ull << 20;

// Fetches the release's package into `folder` as its file name. The bytes go to a ".part"
// file of this download's own, fetched in ranges of `rangeBytes` so progress can be reported
// and only one range is held in memory; the file takes its name only once its size and
// SHA-256 match the release, and the ".part" file is removed on every failure. A finished
// download removes the packages of other releases and ".part" files older than a day.
std::expected<std::filesystem::path, std::string> downloadPackage(net::HttpClient& http, const UpdateRelease& release,
                                                                  const std::filesystem::path& folder,
                                                                  const DownloadProgress& progress,
                                                                  std::uint64_t rangeBytes = kPackageRangeBytes);

// Whether `file` has the release's size and SHA-256.
std::expected<void, std::string> verifyPackage(const std::filesystem::path& file, const UpdateRelease& release);

}  // namespace talmire::windows
