#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace talmire::core {

// The whole file as raw bytes; empty when it cannot be opened or read.
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

// Writes through "<target>.part" and a rename, so the target is either the old file or the
// whole new one. Creates missing parent folders. Logs nothing; callers report failures.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// The per-user data folder, ".../Talmire". Not created here; writers create it when they save.
// Order: LOCALAPPDATA (when absolute), XDG_DATA_HOME (when absolute), $HOME/.local/share,
// then the temporary folder.
std::filesystem::path dataDirectory();

}  // namespace talmire::core
