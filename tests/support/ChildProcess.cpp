/*
 * Starts programs for tests and talks to them over pipes. spawn launches argv with chosen
 * descriptors as its standard streams, and ChildProcess::start uses it to keep the write end of
 * the child's input and the read end of its output. readLine hands out that output line by line,
 * keeping any unfinished tail between calls. The destructor or terminate reaps the child.
 * runProgram instead runs a program to its end with input from /dev/null, collecting its standard
 * output and error together for the failure message.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Patience.h"

extern char** environ;

namespace talmire::testsupport {

namespace {

std::string systemError(const char* what, int code) { return std::string(what) + ": " + std::strerror(code); }

// posix_spawnp needs a null-terminated array of mutable pointers; these point into argv's strings,
// so argv must outlive the returned vector.
std::vector<char*> argumentPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Setting fd to -1 makes a second call do nothing, so the destructor can close a field that
// terminate or a move already gave up.
void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Spawns argv with `in` as standard input, `out` as standard output and `err` (or the
// caller's) as standard error. Pipes are made with O_CLOEXEC, so only these three reach it.
std::expected<pid_t, std::string> spawn(const std::vector<std::string>& argv, int in, int out, int err) {
    // argv[0] is read below as the program name, so an empty argv is refused first.
    if (argv.empty()) return std::unexpected(std::string("no program given"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto the standard descriptors clears O_CLOEXEC on the copies only, so these three
    // survive the exec while the pipes' own descriptors close in the child.
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    // A negative err adds no action, so the child keeps the caller's standard error.
    if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    auto args = argumentPointers(argv);
    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0] and returns an error number instead of setting errno,
    // hence status is passed to systemError.
    const int status = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) return std::unexpected(systemError(("cannot start " + argv[0]).c_str(), status));
    return pid;
}

}  // namespace

std::expected<ChildProcess, std::string> ChildProcess::start(const std::vector<std::string>& argv) {
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return std::unexpected(systemError("pipe", errno));
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return std::unexpected(systemError("pipe", errno));
    }
    // The child gets the read end of toChild and the write end of fromChild; -1 leaves its
    // standard error as the test's.
    auto pid = spawn(argv, toChild[0], fromChild[1], -1);
    // The parent must drop its copy of the child's write end, or read on fromChild[0] would never
    // see end of output after the child exits.
    close(toChild[0]);
    close(fromChild[1]);
    if (!pid) {
        close(toChild[1]);
        close(fromChild[0]);
        return std::unexpected(pid.error());
    }
    return ChildProcess(*pid, toChild[1], fromChild[0]);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid(other.pid), input(other.input), output(other.output), pending(std::move(other.pending)) {
    // Marking the source empty keeps its destructor from signalling or closing what this object
    // now owns.
    other.pid = -1;
    other.input = -1;
    other.output = -1;
}

ChildProcess::~ChildProcess() {
    // Closing its input first lets a child that watches standard input see end of input before the
    // signal arrives.
    closeFd(input);
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        // Retrying on EINTR makes sure the child is reaped; the output pipe stays open until then,
        // so the child's last writes don't meet a closed pipe.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    closeFd(output);
}

std::expected<int, std::string> ChildProcess::terminate() {
    if (pid <= 0) return std::unexpected(std::string("the program was already waited for"));
    kill(pid, SIGTERM);
    int status = 0;
    pid_t ended = -1;
    while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (ended < 0) return std::unexpected(systemError("waitpid", errno));
    // Clearing pid after reaping keeps the destructor from signalling a process ID that may
    // already belong to another process.
    pid = -1;
    return status;
}

std::expected<std::string, std::string> ChildProcess::readLine() {
    // One deadline covers the whole call, however many partial reads it takes to complete a line.
    const auto deadline = std::chrono::steady_clock::now() + patience();
    for (;;) {
        // Bytes after the first line feed stay in pending for the next call; for pending "a\nb"
        // this returns "a" and keeps "b".
        if (const auto end = pending.find('\n'); end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::unexpected(std::string("no output in time"));
        pollfd entry{output, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return std::unexpected(systemError("poll", errno));
        // A timeout is not an error here; the loop recomputes what is left and fails at the check
        // above once it reaches zero.
        if (ready == 0) continue;
        char buffer[4096];
        const ssize_t got = read(output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 is end of output: the child closed its standard output or exited.
        if (got <= 0) return std::unexpected(std::string("the program ended its output"));
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

std::expected<void, std::string> runProgram(const std::vector<std::string>& argv) {
    int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int fromChild[2];
    if (devNull < 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        if (devNull >= 0) close(devNull);
        return std::unexpected(systemError("pipe", errno));
    }
    // The same pipe end serves as standard output and error, so both streams land in one buffer in
    // the order they were written.
    auto pid = spawn(argv, devNull, fromChild[1], fromChild[1]);
    close(devNull);
    close(fromChild[1]);
    std::string output;
    if (pid) {
        char buffer[4096];
        ssize_t got = 0;
        // Reading to end of output before waitpid avoids a deadlock where the child blocks on a
        // full pipe while we wait for it to exit.
        while ((got = read(fromChild[0], buffer, sizeof buffer)) != 0) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            output.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(fromChild[0]);
    if (!pid) return std::unexpected(pid.error());
    int status = 0;
    while (waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal also counts as a failure, not only a non-zero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::unexpected(argv[0] + " failed: " + output);
    return {};
}

}  // namespace talmire::testsupport
