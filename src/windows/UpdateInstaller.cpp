#include "windows/UpdateInstaller.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "windows/InstallLayout.h"

extern char** environ;

namespace talmire::windows {

namespace {

using nlohmann::json;

// The installer step finds its job on this descriptor.
constexpr int kJobDescriptor = 3;
// Descriptors of the pipe are kept above the standard ones so the child's dup2 always copies.
constexpr int kFirstPipeDescriptor = 10;

std::error_code renameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return error;
}

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::expected<pid_t, std::string> spawnDetached(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments, int jobPipe) {
    std::vector<std::string> texts{program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    if (jobPipe >= 0) posix_spawn_file_actions_adddup2(&actions, jobPipe, kJobDescriptor);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) return std::unexpected("cannot start " + program.string() + ": " + std::strerror(result));
    return pid;
}

int movedAbove(int fd) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstPipeDescriptor);
    ::close(fd);
    return moved;
}

// Everything written to the pipe, once its last write end has closed.
std::expected<std::string, std::string> readUntilClosed(int fd, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string text;
    char buffer[4096];
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::unexpected("the client did not exit; the update was not applied");
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) return std::unexpected("cannot wait for the client");
        if (ready <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text.size() > (1u << 20)) return std::unexpected("the installer step was started without its job");
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

std::expected<InstallJob, std::string> parseJob(const std::string& text) {
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::unexpected("the update job is unreadable");
    InstallJob job;
    try {
        job.installDir = document.at("install").get<std::string>();
        job.executableName = document.at("program").get<std::string>();
        job.arguments = document.at("arguments").get<std::vector<std::string>>();
    } catch (const json::exception&) {
        return std::unexpected("the update job is unreadable");
    }
    if (!job.installDir.is_absolute() || job.installDir.filename().empty() || !isPlainName(job.executableName))
        return std::unexpected("the update job names no install folder");
    return job;
}

}  // namespace

std::expected<void, std::string> swapInstall(const InstallJob& job, const RenameFolder& rename) {
    const RenameFolder move = rename ? rename : RenameFolder(renameFolder);
    const std::filesystem::path staging = stagingDirOf(job.installDir), backup = backupDirOf(job.installDir);
    std::error_code error;
    std::filesystem::remove_all(backup, error);
    if (error) return std::unexpected("cannot remove the old backup " + backup.string() + ": " + error.message());
    if (auto moved = move(job.installDir, backup))
        return std::unexpected("cannot move " + job.installDir.string() + " aside: " + moved.message());
    if (auto moved = move(staging, job.installDir)) {
        const std::string why = "cannot move the new version into " + job.installDir.string() + ": " + moved.message();
        if (auto restored = move(backup, job.installDir))
            return std::unexpected(why + "; and cannot move the old version back from " + backup.string() + ": " +
                                   restored.message());
        return std::unexpected(why + "; the old version was moved back");
    }
    return {};
}

InstallerHandle::InstallerHandle(InstallerHandle&& other) noexcept
    : child(std::exchange(other.child, -1)), writeEnd(std::exchange(other.writeEnd, -1)) {}

InstallerHandle::~InstallerHandle() = default;

void InstallerHandle::keepUntilExit() { writeEnd = -1; }

void InstallerHandle::signalExit() {
    if (writeEnd >= 0) ::close(writeEnd);
    writeEnd = -1;
}

std::expected<InstallerHandle, std::string> startInstaller(const std::filesystem::path& program,
                                                           const InstallJob& job) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(std::string("cannot make a pipe: ") + std::strerror(errno));
    const int readEnd = movedAbove(ends[0]);
    const int writeEnd = movedAbove(ends[1]);
    const auto fail = [&](std::string why) {
        if (readEnd >= 0) ::close(readEnd);
        if (writeEnd >= 0) ::close(writeEnd);
        return std::unexpected(std::move(why));
    };
    if (readEnd < 0 || writeEnd < 0) return fail("cannot make a pipe");

    const std::string text =
        json{{"install", job.installDir.string()}, {"program", job.executableName}, {"arguments", job.arguments}}
            .dump(-1, ' ', false, json::error_handler_t::replace);
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(writeEnd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot hand the job to the installer");
        written += static_cast<std::size_t>(n);
    }
    auto pid = spawnDetached(program, {kFinishUpdateFlag}, readEnd);
    if (!pid) return fail(pid.error());
    ::close(readEnd);
    return InstallerHandle(*pid, writeEnd);
}

int finishUpdate(int jobPipe, std::chrono::milliseconds limit) {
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
    auto swapped = swapInstall(*job);
    if (!swapped) core::log(core::kError, "update: " + swapped.error());
    auto started = spawnDetached(job->installDir / job->executableName, job->arguments, -1);
    if (!started) core::log(core::kError, "update: " + started.error());
    return swapped && started ? 0 : 1;
}

std::optional<int> updateStartupHook(int argc, char** argv) {
    if (argc < 2 || argv[1] == nullptr || std::string_view(argv[1]) != kFinishUpdateFlag) return std::nullopt;
    return finishUpdate(kJobDescriptor);
}

}  // namespace talmire::windows
