/*
 * Starts a program with posix_spawn. Its argv[0] is the program's path, followed by the given
 * arguments. Its environment is this process's, with options.environment overriding variables of
 * the same name. The chosen descriptors are copied into place, and it can optionally start in a
 * new session. makePipe supplies close-on-exec pipe ends, which reach a child only through
 * SpawnOptions descriptors.
 */
#include "windows/ProgramSpawn.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace talmire::windows {

namespace {

// The name is the text before the first '=', or the whole string if there is none.
std::string variableName(const std::string& assignment) { return assignment.substr(0, assignment.find('=')); }

// Ours, less the variables `added` sets, then `added`.
std::vector<std::string> environmentWith(const std::vector<std::string>& added) {
    std::vector<std::string> result;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        const std::string assignment = *variable;
        bool replaced = false;
        // With HOME=/x in ours and HOME=/y added, ours is dropped here and the added one is
        // appended below.
        for (const auto& own : added) replaced = replaced || variableName(own) == variableName(assignment);
        if (!replaced) result.push_back(assignment);
    }
    result.insert(result.end(), added.begin(), added.end());
    return result;
}

// The pointers point into texts, which must outlive them and not be resized. The final null
// terminates argv or envp.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::expected<Pipe, std::string> makePipe() {
    // The ends are copied to descriptor 10 or above and the originals closed, keeping them off the
    // low numbers.
    constexpr int kFirstOwnDescriptor = 10;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(std::string("cannot make a pipe: ") + std::strerror(errno));
    Pipe pipe{FileDescriptor(::fcntl(ends[0], F_DUPFD_CLOEXEC, kFirstOwnDescriptor)),
              FileDescriptor(::fcntl(ends[1], F_DUPFD_CLOEXEC, kFirstOwnDescriptor))};
    ::close(ends[0]);
    ::close(ends[1]);
    // A failed fcntl leaves -1, which is not valid.
    if (!pipe.readEnd.valid() || !pipe.writeEnd.valid()) return std::unexpected(std::string("cannot make a pipe"));
    return pipe;
}

std::expected<pid_t, std::string> spawnProgram(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments,
                                               const SpawnOptions& options) {
    std::vector<std::string> argumentTexts{program.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = environmentWith(options.environment);
    const std::vector<char*> argv = pointersTo(argumentTexts);
    const std::vector<char*> envp = pointersTo(environmentTexts);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (options.ownSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // dup2 clears close-on-exec on the copy, so the child keeps exactly these.
    for (const auto& [ours, theirs] : options.descriptors) posix_spawn_file_actions_adddup2(&actions, ours, theirs);
    pid_t pid = -1;
    // posix_spawn takes a path and does no PATH search. It returns an error number rather than
    // setting errno.
    const int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    // The actions and attributes are destroyed whether or not the spawn succeeded.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) return std::unexpected("cannot start " + program.string() + ": " + std::strerror(result));
    return pid;
}

}  // namespace talmire::windows
