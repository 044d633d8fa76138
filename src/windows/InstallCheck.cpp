/*
 * Implements both sides of the install check. answerInstallCheck runs inside a copy started with
 * kCheckInstallFlag and prints a single answer line. checkCopyCanStart starts a copy that way,
 * with standard input from /dev/null and both output streams in one pipe. It reads until the pipe
 * closes or the deadline passes, kills the copy on a timeout, reaps it, and then judges the exit
 * status together with the "can start as" line.
 */
#include "windows/InstallCheck.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

#include "windows/FileDescriptor.h"
#include "windows/InstallLayout.h"
#include "windows/ProgramSpawn.h"
#include "windows/UpdateFeed.h"

namespace talmire::windows {

namespace {

constexpr std::size_t kMostOutput = 64 * 1024;

// Trailing line breaks are dropped first; for "a\nb\n\n", end is 3, the '\n' at 1 is found, and
// "b" is returned. An empty text gives "".
std::string lastLine(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// The version in the line "can start as <version>", when the output has one.
std::optional<std::string> answeredVersion(const std::string& output) {
    const std::string_view answer = kInstallCheckAnswer;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string_view line(output.data() + start, end - start);
        // The rest of the first matching line is the version, so "can start as 1.4.2" gives
        // "1.4.2".
        if (line.starts_with(answer)) return std::string(line.substr(answer.size()));
        start = end + 1;
    }
    return std::nullopt;
}

// Everything the program writes until it closes its output, or nothing once `deadline` passes.
std::optional<std::string> readOutput(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string text;
    char buffer[4096];
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd waiting{fd, POLLIN, 0};
        // Waits at most one second at a time, so the deadline is checked again even when nothing
        // arrives.
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) return text;
        if (ready <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        // Past kMostOutput the reading goes on but is discarded, so the pipe keeps draining until
        // the copy closes it.
        if (text.size() < kMostOutput) text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

int answerInstallCheck(const SelfCheck& selfCheck) {
    const std::filesystem::path folder = runningExecutable().parent_path();
    auto version = readInstallMarker(folder);
    std::expected<void, std::string> ready;
    // The self-check runs only when the marker has a version; an empty selfCheck counts as a pass.
    if (!version)
        ready = std::unexpected(version.error());
    else if (selfCheck)
        ready = selfCheck(folder);
    if (!ready) {
        std::printf("cannot start: %s\n", ready.error().c_str());
        std::fflush(stdout);
        return 1;
    }
    std::printf("%s%s\n", kInstallCheckAnswer, version->c_str());
    std::fflush(stdout);
    return 0;
}

std::expected<void, std::string> checkCopyCanStart(const std::filesystem::path& program, const std::string& version,
                                                   std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto pipe = makePipe();
    // Standard input from /dev/null, so the copy cannot wait on input.
    FileDescriptor nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!pipe || !nothing.valid()) return std::unexpected("cannot make a pipe to ask the new version");
    FileDescriptor& readEnd = pipe->readEnd;
    FileDescriptor& writeEnd = pipe->writeEnd;
    SpawnOptions options;
    options.descriptors = {{nothing.get(), 0}, {writeEnd.get(), 1}, {writeEnd.get(), 2}};
    const auto pid = spawnProgram(program, {kCheckInstallFlag}, options);
    // Closing the parent's write end means the read sees end-of-file once the copy closes its own
    // ends.
    writeEnd.close();
    if (!pid) return std::unexpected("the new version cannot start: " + pid.error());

    const auto output = readOutput(readEnd.get(), deadline);
    // Killed only on a timeout; the blocking waitpid then reaps the copy either way.
    if (!output) ::kill(*pid, SIGKILL);
    int status = 0;
    while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!output)
        return std::unexpected("the new version did not say within " + std::to_string(limit.count() / 1000) +
                               " s whether it can start");
    const auto answered = answeredVersion(*output);
    // Success needs all three: exit status 0, an answer line, and the expected version.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && answered && sameVersion(*answered, version)) return {};
    if (answered && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return std::unexpected("the new version says it is " + *answered + ", not " + version);
    // Otherwise the last output line, cut to 300 characters, is the reason; with no output, the
    // raw wait status is given.
    const std::string line = lastLine(*output).substr(0, 300);
    return std::unexpected("the new version cannot start: " +
                           (line.empty() ? "it ended with status " + std::to_string(status) : line));
}

}  // namespace talmire::windows
