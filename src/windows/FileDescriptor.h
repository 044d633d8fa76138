#pragma once

#include <unistd.h>
#include <utility>

namespace talmire::windows {

// An open file descriptor, closed with its owner. -1 holds nothing.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    // Gives the descriptor up without closing it; the caller owns it from then on.
    int release() { return std::exchange(fd, -1); }
    // Closes now; false when close reports an error (for a written file: the data may be lost).
    bool close() {
        const int held = std::exchange(fd, -1);
        return held < 0 || ::close(held) == 0;
    }

private:
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    int fd = -1;
};

}  // namespace talmire::windows
