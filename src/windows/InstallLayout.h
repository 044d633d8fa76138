#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace talmire::windows {

// An installed copy has this file beside its executable; packages carry it, builds do not.
// Its first line is the version the copy was installed as, which is what updates compare
// against (a package may be made with another version than the one built into the program).
inline constexpr const char* kInstallMarkerName = "talmire.installed";

// Where an installed copy lives and where an update is put together beside it (siblings, so
// the swap is two renames on one file system).
struct InstallLayout {
    std::filesystem::path executable;  // the program, absolute
    std::filesystem::path installDir;  // its folder
    std::filesystem::path stagingDir;  // "<install>.update": the unpacked new version
    std::filesystem::path backupDir;   // "<install>.previous": the version replaced last
    std::string version;               // what the install marker records
};

// "<install>.update" and "<install>.previous" for an install folder.
std::filesystem::path stagingDirOf(const std::filesystem::path& installDir);
std::filesystem::path backupDirOf(const std::filesystem::path& installDir);

// The version the install marker in `folder` records.
std::expected<std::string, std::string> readInstallMarker(const std::filesystem::path& folder);

// Put into an install folder that was brought back because the version installed over it did
// not start; it records that version, which the updater then no longer installs here.
inline constexpr const char* kFailedUpdateName = "talmire.update-failed";

// The version the installer recorded as failed in `folder`, if any.
std::optional<std::string> readFailedUpdate(const std::filesystem::path& folder);
bool recordFailedUpdate(const std::filesystem::path& folder, const std::string& version);

// The layout of the copy that `executable` belongs to; an error containing "not properly
// installed" when there is no install marker beside it or it records no version.
std::expected<InstallLayout, std::string> findInstall(const std::filesystem::path& executable);

// The running program's own file.
std::filesystem::path runningExecutable();

}  // namespace talmire::windows
