#include "core/Files.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

namespace talmire::core {

std::optional<std::string> readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // A folder opens like a file, and reading it then throws from inside the stream buffer.
    try {
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

std::optional<std::filesystem::path> absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

}  // namespace

std::filesystem::path dataDirectory() {
    constexpr const char* kFolder = "Talmire";
    if (auto local = absoluteFromEnv("LOCALAPPDATA")) return *local / kFolder;
    if (auto xdg = absoluteFromEnv("XDG_DATA_HOME")) return *xdg / kFolder;
    if (auto home = absoluteFromEnv("HOME")) return *home / ".local" / "share" / kFolder;
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) temp = "/tmp";
    return temp / kFolder;
}

}  // namespace talmire::core
