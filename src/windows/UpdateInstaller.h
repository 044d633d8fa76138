#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "windows/InstallCheck.h"
#include "windows/InstallLayout.h"

namespace talmire::windows {

// The private first argument that makes the program the installer step of an update.
inline constexpr const char* kFinishUpdateFlag = "--talmire-finish-update";

// What the installer step does: move stagingDirOf(installDir) in as installDir, keeping the
// replaced folder as backupDirOf(installDir), then start installDir/executableName.
struct InstallJob {
    std::filesystem::path installDir;  // absolute
    std::string executableName;        // a plain file name inside it
    std::vector<std::string> arguments;
};

using RenameFolder = std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;

// The swap: an older backup is removed, the install folder becomes the backup and the staged
// folder takes its place. When the staged folder cannot be moved in, the backup is moved back,
// so the old version stays installed.
std::expected<void, std::string> swapInstall(const InstallJob& job, const RenameFolder& rename = {});

// Undoes a swap whose new version cannot start, for `cause`: the install folder goes (it was
// the staged one) and the backup takes its place again, recording the version that failed
// (kFailedUpdateName) so that it is not installed again, or not within a day. A record that
// cannot be written is kept all the same, as the failed copy's own install marker moved in
// (its version alone: it then blocks for good). When the backup cannot come back, the new
// version stays. `write` stands in for writing the record in tests.
std::expected<void, std::string> rollBackInstall(const InstallJob& job, StartFailure cause = StartFailure::Copy,
                                                 const RenameFolder& rename = {}, const WriteFile& write = {});

// The installer step, started and waiting for this process. It reads its job from a pipe and
// begins once the pipe's last write end closes, which happens when this process exits.
class InstallerHandle {
public:
    InstallerHandle(pid_t pid, int writeEnd) : child(pid), writeEnd(writeEnd) {}
    InstallerHandle(InstallerHandle&& other) noexcept;
    InstallerHandle& operator=(InstallerHandle&&) = delete;
    // Dropping a handle that was neither kept nor signalled keeps the pipe open as well: the
    // installer must never start while this process still runs.
    ~InstallerHandle();

    pid_t pid() const { return child; }
    // Leaves the pipe open until this process exits (the normal hand-over).
    void keepUntilExit();
    // Lets the installer start now, as if this process had exited.
    void signalExit();

private:
    pid_t child = -1;
    int writeEnd = -1;
};

// Starts `program` (a copy of this client) as the installer step for `job`, detached in its
// own session.
std::expected<InstallerHandle, std::string> startInstaller(const std::filesystem::path& program,
                                                           const InstallJob& job);

// The installer step's body, given the read end of its pipe: waits (at most `limit`) for the
// client to let go of the pipe, swaps, and starts the installed version, waiting (at most
// `startLimit`) for it to report that it is up (reportStarted). One that ends before it does is
// rolled back, and the previous version starts instead; so does the old one when the swap
// fails. The failure is the machine's when the new version reported so
// (reportMachineCannotStart), else the copy's. Returns the exit status: 0 when the new version was installed and has not failed.
int finishUpdate(int jobPipe, std::chrono::milliseconds limit = std::chrono::minutes(2),
                 std::chrono::milliseconds startLimit = std::chrono::minutes(2));

// Called first thing in main. Returns the exit status when this run is an installer step
// (started with kFinishUpdateFlag) or a check of whether this copy can start (kCheckInstallFlag,
// answered with `selfCheck`), else nothing and the program goes on.
std::optional<int> updateStartupHook(int argc, char** argv, const SelfCheck& selfCheck = {});

}  // namespace talmire::windows
