#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace talmire::assets {

// SHA-256 as 64 lower-case hexadecimal digits.
std::string fileSha256(std::string_view bytes);

// The same digest of a file on disk, read in blocks so the file never sits whole in memory.
// Empty when the file cannot be opened or read.
std::optional<std::string> sha256OfFile(const std::filesystem::path& file);

}  // namespace talmire::assets
