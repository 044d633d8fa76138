#include "windows/InstallLayout.h"

#include <fstream>

#include "windows/UpdateFeed.h"

namespace talmire::windows {

std::filesystem::path stagingDirOf(const std::filesystem::path& installDir) {
    return installDir.parent_path() / (installDir.filename().string() + ".update");
}

std::filesystem::path backupDirOf(const std::filesystem::path& installDir) {
    return installDir.parent_path() / (installDir.filename().string() + ".previous");
}

namespace {

// The first line of `marker`, when it is a version.
std::expected<std::string, std::string> readVersionFile(const std::filesystem::path& marker) {
    // A version is short: a longer marker is not one of ours.
    char text[256] = {};
    std::ifstream in(marker, std::ios::binary);
    in.read(text, sizeof text);
    std::string line(text, static_cast<std::size_t>(in.gcount()));
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r')) line.pop_back();
    if (!in.eof() || !parseVersion(line)) return std::unexpected(marker.string() + " records no version");
    return line;
}

}  // namespace

std::expected<std::string, std::string> readInstallMarker(const std::filesystem::path& folder) {
    return readVersionFile(folder / kInstallMarkerName);
}

std::optional<std::string> readFailedUpdate(const std::filesystem::path& folder) {
    auto version = readVersionFile(folder / kFailedUpdateName);
    return version ? std::optional<std::string>(std::move(*version)) : std::nullopt;
}

bool recordFailedUpdate(const std::filesystem::path& folder, const std::string& version) {
    std::ofstream out(folder / kFailedUpdateName, std::ios::binary | std::ios::trunc);
    out << version << "\n";
    return static_cast<bool>(out.flush());
}

std::expected<InstallLayout, std::string> findInstall(const std::filesystem::path& executable) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::weakly_canonical(executable, error);
    const std::filesystem::path folder = program.parent_path();
    if (error || program.empty() || !folder.has_parent_path() || folder == folder.root_path())
        return std::unexpected("Talmire is not properly installed: cannot place " + executable.string());
    if (!std::filesystem::is_regular_file(folder / kInstallMarkerName, error))
        return std::unexpected("Talmire is not properly installed: no " + std::string(kInstallMarkerName) + " in " +
                               folder.string());
    auto version = readInstallMarker(folder);
    if (!version) return std::unexpected("Talmire is not properly installed: " + version.error());
    InstallLayout layout;
    layout.executable = program;
    layout.installDir = folder;
    layout.stagingDir = stagingDirOf(folder);
    layout.backupDir = backupDirOf(folder);
    layout.version = std::move(*version);
    return layout;
}

std::filesystem::path runningExecutable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

}  // namespace talmire::windows
