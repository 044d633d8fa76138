#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windows/UpdateManager.h"

namespace talmire::windows {

// The feed is one JSON document, "feed.json" in the feed folder:
//   {"version": "0.9.0", "file": "talmire-0.9.0-linux-x86_64.tar.gz", "size": 123, "sha256": "<64 hex>"}
// "file" is a package name in the feed folder or an absolute address. "{}" is an empty feed.
inline constexpr const char* kFeedDocumentName = "feed.json";

// The address of the feed document for a feed folder address (a missing final "/" is added).
std::string feedDocumentUrl(const std::string& feedUrl);

// An address the update layer may fetch from: https, or plain http to a loopback host only.
std::expected<void, std::string> checkUpdateAddress(const std::string& url);

// "1.10.2" as {1, 10, 2}: one or more dot-separated decimal numbers, each below 2^32.
std::expected<std::vector<std::uint32_t>, std::string> parseVersion(std::string_view text);

// Missing trailing numbers count as 0, so "1.2" and "1.2.0" are the same version.
std::strong_ordering compareVersions(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

// Whether two version texts are both versions and the same one ("1.2" and "1.2.0" are).
bool sameVersion(std::string_view a, std::string_view b);

// The release the feed document offers, or nothing for an empty feed. The package address is
// resolved against the feed folder and checked with checkUpdateAddress.
std::expected<std::optional<UpdateRelease>, std::string> parseUpdateFeed(std::string_view document,
                                                                         const std::string& feedUrl);

// A name the package may be stored under in the download folder: letters, digits, ".", "_",
// "+" and "-", not starting with ".".
bool isPackageFileName(std::string_view name);

}  // namespace talmire::windows
