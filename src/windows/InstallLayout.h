#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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
// not start; it records that version, which the updater then no longer installs here: for good
// when the copy itself could not start, for a day when the machine could not start it.
inline constexpr const char* kFailedUpdateName = "talmire.update-failed";

// Why a new version's first start failed.
enum class StartFailure : int {
    Copy = 1,     // the copy: it could not run, broke, or found its own files wanting
    Machine = 2,  // the machine: the copy's files were sound, but no window could be shown
};

// The record: the version on its first line (all a record made before causes were told apart
// holds, which counts as Copy), then for Machine "machine <seconds since 1970>".
struct FailedUpdate {
    std::string version;
    StartFailure cause = StartFailure::Copy;
    std::chrono::system_clock::time_point at{};  // when, for Machine

    // Whether this record keeps `offered` from being installed at `now`: one that failed for
    // the copy for good; one the machine failed until a day has passed (either way: a clock
    // set back by more than a day counts as a day passed).
    bool blocks(const std::string& offered, std::chrono::system_clock::time_point now) const;
};

// The record the installer left in `folder`, if any; readFailedUpdate gives its version.
std::optional<FailedUpdate> readFailedUpdateRecord(const std::filesystem::path& folder);
std::optional<std::string> readFailedUpdate(const std::filesystem::path& folder);

// Writes the record into `folder`, synced to disk; false when it cannot. `write` stands in for
// core::writeFileDurably in tests.
using WriteFile = std::function<bool(const std::filesystem::path& file, std::string_view bytes)>;
bool recordFailedUpdate(const std::filesystem::path& folder, const FailedUpdate& record, const WriteFile& write = {});

// The layout of the copy that `executable` belongs to; an error containing "not properly
// installed" when there is no install marker beside it or it records no version.
std::expected<InstallLayout, std::string> findInstall(const std::filesystem::path& executable);

// The running program's own file.
std::filesystem::path runningExecutable();

}  // namespace talmire::windows
