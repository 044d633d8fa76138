/*
 * Locates an installed copy from its executable, and reads and writes the two small files it
 * keeps: the install marker and the failed-update record. Both files go through readVersionFile,
 * which takes the first line as a version and hands back the rest. For the record, the rest
 * decides its cause: a well-formed "machine <seconds>" line makes it Machine with that time, and
 * anything else makes it Copy. findInstall builds the layout, with the staging and backup folders
 * as siblings of the install folder.
 */
#include "windows/InstallLayout.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <utility>

#include "core/Files.h"
#include "windows/UpdateFeed.h"

namespace talmire::windows {

std::filesystem::path stagingDirOf(const std::filesystem::path& installDir) {
    // For "/opt/game" this gives "/opt/game.update"; backupDirOf gives "/opt/game.previous".
    return installDir.parent_path() / (installDir.filename().string() + ".update");
}

std::filesystem::path backupDirOf(const std::filesystem::path& installDir) {
    return installDir.parent_path() / (installDir.filename().string() + ".previous");
}

namespace {

constexpr std::string_view kMachineCause = "machine ";

// The first line of `marker`, when it is a version, and what follows it.
std::expected<std::pair<std::string, std::string>, std::string> readVersionFile(const std::filesystem::path& marker) {
    // A version is short: a longer marker is not one of ours.
    char text[256] = {};
    std::ifstream in(marker, std::ios::binary);
    in.read(text, sizeof text);
    const std::string whole(text, static_cast<std::size_t>(in.gcount()));
    const std::size_t end = whole.find('\n');
    std::string line = whole.substr(0, end);
    // Accepts a marker written with CRLF line endings.
    if (line.ends_with('\r')) line.pop_back();
    if (!in.eof() || !parseVersion(line)) return std::unexpected(marker.string() + " records no version");
    // Everything after the first newline, or empty when there is none.
    return std::pair{std::move(line), end == std::string::npos ? std::string() : whole.substr(end + 1)};
}

// The failure's time in "machine <seconds>\n", when the rest of a record is that.
std::optional<std::chrono::system_clock::time_point> machineFailureTime(std::string_view rest) {
    // "machine 86400\n" gives 86400 seconds after the epoch. Negative values, trailing text and
    // values above 2^40 are refused.
    if (!rest.starts_with(kMachineCause) || !rest.ends_with('\n')) return std::nullopt;
    rest = rest.substr(kMachineCause.size(), rest.size() - kMachineCause.size() - 1);
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), seconds);
    if (error != std::errc{} || end != rest.data() + rest.size() || seconds < 0 || seconds > (std::int64_t{1} << 40))
        return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

}  // namespace

std::expected<std::string, std::string> readInstallMarker(const std::filesystem::path& folder) {
    auto read = readVersionFile(folder / kInstallMarkerName);
    if (!read) return std::unexpected(read.error());
    return std::move(read->first);
}

bool FailedUpdate::blocks(const std::string& offered, std::chrono::system_clock::time_point now) const {
    if (!sameVersion(version, offered)) return false;
    if (cause != StartFailure::Machine) return true;
    const auto since = now - at;
    // Open on both sides: with at = T, both now = T+25h and now = T-25h unblock.
    return since < std::chrono::hours(24) && since > -std::chrono::hours(24);
}

std::optional<FailedUpdate> readFailedUpdateRecord(const std::filesystem::path& folder) {
    auto read = readVersionFile(folder / kFailedUpdateName);
    if (!read) return std::nullopt;
    // The cause stays Copy unless the rest parses as a machine time.
    FailedUpdate record{std::move(read->first)};
    // Anything else after the version, as in a record of an older client, blocks it for good.
    if (const auto at = machineFailureTime(read->second)) {
        record.cause = StartFailure::Machine;
        record.at = *at;
    }
    return record;
}

std::optional<std::string> readFailedUpdate(const std::filesystem::path& folder) {
    auto record = readFailedUpdateRecord(folder);
    return record ? std::optional<std::string>(std::move(record->version)) : std::nullopt;
}

bool recordFailedUpdate(const std::filesystem::path& folder, const FailedUpdate& record, const WriteFile& write) {
    std::string text = record.version + "\n";
    if (record.cause == StartFailure::Machine)
        text += std::string(kMachineCause) +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(record.at.time_since_epoch()).count()) +
                "\n";
    // An empty write falls back to core::writeFileDurably.
    return (write ? write : WriteFile(core::writeFileDurably))(folder / kFailedUpdateName, text);
}

std::expected<InstallLayout, std::string> findInstall(const std::filesystem::path& executable) {
    std::error_code error;
    // Symlinks are resolved, so the layout holds the program's real, absolute place.
    const std::filesystem::path program = std::filesystem::weakly_canonical(executable, error);
    const std::filesystem::path folder = program.parent_path();
    // The install folder must have a parent that is not the root, because the staging and backup
    // folders are put there.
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
    // Linux's link to the running program; an error gives an empty path, whose parent_path is
    // empty too.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

}  // namespace talmire::windows
