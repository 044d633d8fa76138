/*
 * Reads a small settings file into a JSON object, returning nothing at the first failed check so
 * that callers keep their defaults.
 */
#include "core/SettingsFile.h"

#include <system_error>

#include "core/Files.h"

namespace talmire::core {

std::optional<json> readSettingsObject(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    if (path.empty()) return std::nullopt;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > maxBytes) return std::nullopt;
    const auto bytes = readFileBytes(path);
    // The size is checked again after reading, because the file can change between the size query
    // and the read.
    if (!bytes || bytes->size() > maxBytes) return std::nullopt;
    auto document = parseJson(*bytes);
    if (!document || !document->is_object()) return std::nullopt;
    return std::move(*document);
}

}  // namespace talmire::core
