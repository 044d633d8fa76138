/*
 * Carries an update across the client's exit. startInstaller writes the job as JSON into a pipe
 * and starts a copy of the program with kFinishUpdateFlag in its own session, with the pipe's read
 * end as descriptor 3. The returned handle holds the write end. In that copy, updateStartupHook
 * calls finishUpdate, which reads until the write side closes, parses and checks the job, and
 * swaps the staging folder in. It then starts the new version under startAndWatch. When that ends
 * first, or reports that the machine cannot start it, rollBackInstall brings the backup back and
 * records the failed version, and the previous version is started. Folder moves go through a
 * replaceable RenameFolder.
 */
#include "windows/UpdateInstaller.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "windows/FileDescriptor.h"
#include "windows/FirstStart.h"
#include "windows/InstallLayout.h"
#include "windows/ProgramSpawn.h"

namespace talmire::windows {

namespace {

using nlohmann::json;

// The installer step finds its job on this descriptor.
constexpr int kJobDescriptor = 3;

// A default (false) error_code means success, which callers test as "if (auto moved = move(...))".
std::error_code renameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return error;
}

// The name must be a single path component, so installDir / name stays inside installDir.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::expected<pid_t, std::string> spawnDetached(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments, int jobPipe) {
    SpawnOptions options;
    options.ownSession = true;
    // A jobPipe of -1 hands no pipe; that is how a finished or failed update restarts the client.
    if (jobPipe >= 0) options.descriptors = {{jobPipe, kJobDescriptor}};
    return spawnProgram(program, arguments, options);
}

// Everything written to the pipe, once its last write end has closed.
std::expected<std::string, std::string> readUntilClosed(int fd, std::chrono::milliseconds limit) {
    // The deadline is fixed once, so interrupted or empty polls never stretch the total wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string text;
    char buffer[4096];
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::unexpected("the client did not exit; the update was not applied");
        pollfd waiting{fd, POLLIN, 0};
        // Each poll waits at most one second, so the deadline is checked again at least that
        // often.
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) return std::unexpected("cannot wait for the client");
        // A timeout (0), or EINTR (-1), goes back to the deadline check.
        if (ready <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A read error ends the wait, and so does text already past 1 MiB (1u << 20). The size is
        // checked before appending, so the text can exceed the limit by up to one buffer.
        if (n < 0 || text.size() > (1u << 20)) return std::unexpected("the installer step was started without its job");
        // A read of 0 is end of file: no write end is open any more.
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

std::expected<InstallJob, std::string> parseJob(const std::string& text) {
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::unexpected("the update job is unreadable");
    InstallJob job;
    try {
        // at() throws for a missing key and get() for a wrong type; both are caught below.
        job.installDir = document.at("install").get<std::string>();
        job.executableName = document.at("program").get<std::string>();
        job.arguments = document.at("arguments").get<std::vector<std::string>>();
    } catch (const json::exception&) {
        return std::unexpected("the update job is unreadable");
    }
    // A folder with an empty final component is refused, such as "/" or "/opt/talmire/".
    if (!job.installDir.is_absolute() || job.installDir.filename().empty() || !isPlainName(job.executableName))
        return std::unexpected("the update job names no install folder");
    return job;
}

// Records in `installDir` that the version in `broken` failed. When the record cannot be
// written (a full disk), the failed copy's own install marker, which names its version, is
// moved in as the record: a rename needs no new room, and without a record every start would
// install the version again and fail again.
void keepFailureRecord(const std::filesystem::path& installDir, const std::filesystem::path& broken,
                       const FailedUpdate& record, const WriteFile& write) {
    // The rename fallback runs only when the normal record could not be written.
    if (recordFailedUpdate(installDir, record, write)) return;
    std::error_code error;
    std::filesystem::rename(broken / kInstallMarkerName, installDir / kFailedUpdateName, error);
    if (!error) {
        // Best effort: some file systems cannot sync a folder.
        const FileDescriptor folder(::open(installDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // fsync on the folder is meant to make the rename itself last across a crash.
        if (folder.valid()) ::fsync(folder.get());
        core::log(core::kWarn, "update: cannot write the record that " + record.version +
                                   " did not start; its install marker blocks it instead, for good");
        return;
    }
    core::log(core::kWarn, "update: cannot record in " + installDir.string() + " that " + record.version +
                               " did not start");
}

}  // namespace

std::expected<void, std::string> swapInstall(const InstallJob& job, const RenameFolder& rename) {
    // An empty rename function falls back to the real filesystem rename.
    const RenameFolder move = rename ? rename : RenameFolder(renameFolder);
    const std::filesystem::path staging = stagingDirOf(job.installDir), backup = backupDirOf(job.installDir);
    std::error_code error;
    // A missing backup is not an error for remove_all; only a backup that cannot be deleted stops
    // the swap.
    std::filesystem::remove_all(backup, error);
    if (error) return std::unexpected("cannot remove the old backup " + backup.string() + ": " + error.message());
    if (auto moved = move(job.installDir, backup))
        return std::unexpected("cannot move " + job.installDir.string() + " aside: " + moved.message());
    // The install folder has already become the backup. If staging cannot move in, the backup is
    // renamed back so the install path is not left empty.
    if (auto moved = move(staging, job.installDir)) {
        const std::string why = "cannot move the new version into " + job.installDir.string() + ": " + moved.message();
        if (auto restored = move(backup, job.installDir))
            return std::unexpected(why + "; and cannot move the old version back from " + backup.string() + ": " +
                                   restored.message());
        return std::unexpected(why + "; the old version was moved back");
    }
    return {};
}

std::expected<void, std::string> rollBackInstall(const InstallJob& job, StartFailure cause, const RenameFolder& rename,
                                                 const WriteFile& write) {
    const RenameFolder move = rename ? rename : RenameFolder(renameFolder);
    const std::filesystem::path broken = stagingDirOf(job.installDir), backup = backupDirOf(job.installDir);
    // The marker is read before any move, while the failing version still sits in installDir.
    const auto failedVersion = readInstallMarker(job.installDir);
    std::error_code error;
    // Without a backup nothing is moved, and the failing version stays installed.
    if (!std::filesystem::is_directory(backup, error))
        return std::unexpected("there is no previous version in " + backup.string() + " to go back to");
    // The staging path is reused to hold the failing copy, so it is cleared first.
    std::filesystem::remove_all(broken, error);
    if (error) return std::unexpected("cannot clear " + broken.string() + ": " + error.message());
    if (auto moved = move(job.installDir, broken))
        return std::unexpected("cannot move " + job.installDir.string() + " aside: " + moved.message());
    if (auto moved = move(backup, job.installDir)) {
        const std::string why = "cannot move the previous version back into " + job.installDir.string() + ": " +
                                moved.message();
        // If the backup cannot come in, the failing copy returns to installDir rather than leave
        // it empty.
        if (auto restored = move(broken, job.installDir))
            return std::unexpected(why + "; and cannot put the new version back either: " + restored.message());
        return std::unexpected(why);
    }
    // The record is written before "broken" is removed, because keepFailureRecord may move that
    // copy's marker out of it.
    if (failedVersion)
        keepFailureRecord(job.installDir, broken, {*failedVersion, cause, std::chrono::system_clock::now()}, write);
    // The rollback has already succeeded, so a leftover folder is only logged.
    std::filesystem::remove_all(broken, error);
    if (error) core::log(core::kWarn, "update: cannot remove " + broken.string() + ": " + error.message());
    return {};
}

// Each field of the source is set to -1, so the source can no longer close the pipe or name the
// child.
InstallerHandle::InstallerHandle(InstallerHandle&& other) noexcept
    : child(std::exchange(other.child, -1)), writeEnd(std::exchange(other.writeEnd, -1)) {}

// The write end is not closed here, so the pipe stays open until this process exits.
InstallerHandle::~InstallerHandle() = default;

// Forgets the descriptor without closing it; it then closes at process exit, and a later
// signalExit does nothing.
void InstallerHandle::keepUntilExit() { writeEnd = -1; }

void InstallerHandle::signalExit() {
    // The installer sees end of file once no other write end is open.
    if (writeEnd >= 0) ::close(writeEnd);
    writeEnd = -1;
}

std::expected<InstallerHandle, std::string> startInstaller(const std::filesystem::path& program,
                                                           const InstallJob& job) {
    auto pipe = makePipe();
    if (!pipe) return std::unexpected(pipe.error());
    // The whole job is written before the installer starts. The replace handler turns invalid
    // UTF-8 in a path into replacement characters instead of throwing.
    const std::string text =
        json{{"install", job.installDir.string()}, {"program", job.executableName}, {"arguments", job.arguments}}
            .dump(-1, ' ', false, json::error_handler_t::replace);
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(pipe->writeEnd.get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::unexpected("cannot hand the job to the installer");
        written += static_cast<std::size_t>(n);
    }
    // The child receives the read end as kJobDescriptor (3), which updateStartupHook passes to
    // finishUpdate.
    auto pid = spawnDetached(program, {kFinishUpdateFlag}, pipe->readEnd.get());
    if (!pid) return std::unexpected(pid.error());
    // The handle owns the write end from here, and closes it only when told to.
    return InstallerHandle(*pid, pipe->writeEnd.release());
}

// Returns 1 on every failure path, including when the previous version was restored and restarted.
int finishUpdate(int jobPipe, std::chrono::milliseconds limit, std::chrono::milliseconds startLimit) {
    const auto text = readUntilClosed(jobPipe, limit);
    ::close(jobPipe);
    if (!text) {
        core::log(core::kError, "update: " + text.error());
        return 1;
    }
    auto job = parseJob(*text);
    if (!job) {
        core::log(core::kError, "update: " + job.error());
        return 1;
    }
    // The same path names the new version after the swap and the previous one after a rollback.
    const std::filesystem::path program = job->installDir / job->executableName;
    if (auto swapped = swapInstall(*job); !swapped) {
        core::log(core::kError, "update: " + swapped.error());
        // swapInstall has moved the old version back, or reported that it could not, and the
        // client at that path is restarted either way.
        if (auto started = spawnDetached(program, job->arguments, -1); !started)
            core::log(core::kError, "update: " + started.error());
        return 1;
    }
    const FirstStart first = startAndWatch(program, job->arguments, startLimit);
    // Any other outcome of startAndWatch counts as success.
    if (first != FirstStart::EndedFirst && first != FirstStart::MachineCannotStart) return 0;

    // The new version cannot start: the previous one comes back and starts instead.
    const StartFailure cause = first == FirstStart::MachineCannotStart ? StartFailure::Machine : StartFailure::Copy;
    // cause is Machine only for MachineCannotStart; EndedFirst maps to Copy.
    if (auto rolledBack = rollBackInstall(*job, cause); !rolledBack) {
        core::log(core::kError, "update: the new version did not start, and " + rolledBack.error());
        return 1;
    }
    core::log(core::kError, "update: the new version did not start; the previous version is installed again");
    // This path now holds the restored previous version.
    if (auto started = spawnDetached(program, job->arguments, -1); !started)
        core::log(core::kError, "update: " + started.error());
    return 1;
}

std::optional<int> updateStartupHook(int argc, char** argv, const SelfCheck& selfCheck) {
    // A missing or null argv[1] reads as empty and matches no flag.
    const std::string_view first = argc >= 2 && argv[1] != nullptr ? argv[1] : "";
    if (first == kFinishUpdateFlag) return finishUpdate(kJobDescriptor);
    if (first == kCheckInstallFlag) return answerInstallCheck(selfCheck);
    // Only an ordinary start reaches takeStartReport.
    takeStartReport();
    return std::nullopt;
}

}  // namespace talmire::windows
