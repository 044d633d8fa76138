#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "windows/FileDescriptor.h"

namespace talmire::windows {

// How a program is started: which of this process's descriptors it gets, under which numbers
// (every other one of ours is close-on-exec), and what is added to the environment it inherits.
struct SpawnOptions {
    std::vector<std::pair<int, int>> descriptors;  // {ours, its number in the child}, never equal
    std::vector<std::string> environment;          // "NAME=value", added to or replacing ours
    bool ownSession = false;                       // detached: it outlives our session
};

// A pipe whose ends are close-on-exec and numbered above the standard descriptors, so that
// handing an end to a child under a small number always copies it.
struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};
std::expected<Pipe, std::string> makePipe();

// Starts `program` with `arguments` (argv[0] is the program's path); the child's id.
std::expected<pid_t, std::string> spawnProgram(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments,
                                               const SpawnOptions& options = {});

}  // namespace talmire::windows
