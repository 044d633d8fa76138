#include "windows/FirstStart.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/Log.h"
#include "windows/FileDescriptor.h"
#include "windows/InstallLayout.h"
#include "windows/ProgramSpawn.h"

namespace talmire::windows {

namespace {

// The number the report's pipe has in the started copy.
constexpr int kReportDescriptor = 4;
constexpr std::string_view kUp = "up\n";
constexpr std::string_view kMachine = "machine\n";

std::atomic<int> reportDescriptor{-1};

std::string endedText(int status) {
    if (WIFEXITED(status)) return "it ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "it was ended by signal " + std::to_string(WTERMSIG(status));
    return "it ended";
}

// Waits for the started copy to end, until `deadline`; its status, or nothing while it runs.
std::optional<int> waitForEnd(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    while (true) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) return status;
        if (ended < 0 && errno != EINTR) return 0;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Writes the start report, once.
void report(std::string_view what) {
    const int fd = reportDescriptor.exchange(-1);
    if (fd < 0) return;
    while (::write(fd, what.data(), what.size()) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

}  // namespace

void takeStartReport() {
    const char* text = std::getenv(kStartReportVariable);
    if (text == nullptr) return;
    int fd = -1;
    const std::string_view value(text);
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), fd);
    ::unsetenv(kStartReportVariable);
    if (error != std::errc{} || end != value.data() + value.size() || fd < 3) return;
    // Not inherited by what this copy starts: only this process's end counts.
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return;
    reportDescriptor.store(fd);
}

void reportStarted() { report(kUp); }

void reportMachineCannotStart(const SelfCheck& selfCheck) {
    if (reportDescriptor.load() < 0) return;
    const bool sound = selfCheck ? selfCheck(runningExecutable().parent_path()).has_value() : true;
    // A copy that finds its own files wanting says nothing: its end is its own fault.
    report(sound ? kMachine : std::string_view());
}

FirstStart startAndWatch(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto pipe = makePipe();
    if (!pipe) {
        core::log(core::kError, "update: " + pipe.error());
        return FirstStart::EndedFirst;
    }
    FileDescriptor& readEnd = pipe->readEnd;
    FileDescriptor& writeEnd = pipe->writeEnd;
    SpawnOptions options;
    options.descriptors = {{writeEnd.get(), kReportDescriptor}};
    options.environment = {std::string(kStartReportVariable) + "=" + std::to_string(kReportDescriptor)};
    options.ownSession = true;
    const auto pid = spawnProgram(program, arguments, options);
    writeEnd.close();
    if (!pid) {
        core::log(core::kError, "update: " + pid.error());
        return FirstStart::EndedFirst;
    }

    std::string heard;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd waiting{readEnd.get(), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buffer[16];
        const ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0 && heard.size() < kMachine.size()) heard.append(buffer, static_cast<std::size_t>(n));
        if (heard.starts_with(kUp)) return FirstStart::Started;
        if (n <= 0) break;  // every write end is closed: the copy let go of it, with a word or without
    }
    // Whatever happened, it only counts as not starting once it has ended.
    if (const auto status = waitForEnd(*pid, deadline)) {
        const bool machine = heard == kMachine;
        core::log(core::kError, "update: " + program.string() + " did not start: " + endedText(*status) +
                                    (machine ? ", saying this machine cannot show its window" : ""));
        return machine ? FirstStart::MachineCannotStart : FirstStart::EndedFirst;
    }
    core::log(core::kWarn, "update: " + program.string() + " has not reported that it is up; leaving it running");
    return FirstStart::StillStarting;
}

}  // namespace talmire::windows
