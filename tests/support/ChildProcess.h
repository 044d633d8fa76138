#pragma once

#include <expected>
#include <string>
#include <sys/types.h>
#include <vector>

namespace talmire::testsupport {

// A program started with pipes on its standard input and output; its standard error is the
// test's. The destructor ends it with SIGTERM and reaps it.
class ChildProcess {
public:
    // argv[0] is looked up in PATH.
    static std::expected<ChildProcess, std::string> start(const std::vector<std::string>& argv);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess();

    // The next line of its output, without the line feed; fails on end of output or when
    // nothing comes within the suite's patience (support/Patience.h).
    std::expected<std::string, std::string> readLine();

    pid_t id() const { return pid; }

    // Sends SIGTERM and waits for the program to end; its wait status as waitpid reports it.
    std::expected<int, std::string> terminate();

private:
    ChildProcess(pid_t pid, int input, int output) : pid(pid), input(input), output(output) {}

    pid_t pid = -1;
    int input = -1;   // our end of its standard input
    int output = -1;  // our end of its standard output
    std::string pending;
};

// Runs a program to its end; fails with its output when it exits with a non-zero status.
std::expected<void, std::string> runProgram(const std::vector<std::string>& argv);

}  // namespace talmire::testsupport
