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

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (const fs::path parent = target.parent_path(); !parent.empty()) {
        fs::create_directories(parent, error);
        if (error) return false;
    }

    fs::path part = target;
    part += ".part";
    bool written = false;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            written = !out.fail();
        }
    }
    if (!written) {
        fs::remove(part, error);
        return false;
    }

    fs::rename(part, target, error);
    if (error) {
        fs::remove(part, error);
        return false;
    }
    return true;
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
