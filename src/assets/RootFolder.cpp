#include "assets/RootFolder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "assets/CacheFiles.h"
#include "core/Files.h"

namespace talmire::assets {

namespace fs = std::filesystem;

namespace {

// Plain names only: no ".", "..", empty or absolute parts. Other paths take the full
// resolution, whose rules for them (".." applied after links) the kernel's lookup does not share.
// Checked on the text itself, as a hit reads many files and a path object costs allocations.
bool isPlainRelative(std::string_view relative) {
    if (relative.empty() || relative.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = relative.find('/', start);
        const std::string_view part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace

RootFolder::RootFolder(const fs::path& folder) : isUsed(!folder.empty()) {
    if (isUsed) resolved = resolveRoot(folder);
}

RootFolder::~RootFolder() {
    if (const int folder = openFolder.load(); folder >= 0) ::close(folder);
}

int RootFolder::descriptor() const {
    int folder = openFolder.load(std::memory_order_acquire);
    if (folder >= 0 || !resolved) return folder;
    const int opened = ::open(resolved->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) return -1;
    // Two threads may open it at once: one keeps its descriptor, the other closes its own.
    if (openFolder.compare_exchange_strong(folder, opened, std::memory_order_acq_rel)) return opened;
    ::close(opened);
    return folder;
}

std::expected<fs::path, std::string> RootFolder::resolve(std::string_view relativePath) const {
    if (!resolved) return std::unexpected(resolved.error());
    return resolveUnderResolvedRoot(*resolved, relativePath);
}

std::optional<std::string> RootFolder::readRegularFile(std::string_view relativePath,
                                                       const core::BlockSink& eachBlock) const {
    const int file = openFile(relativePath);
    if (file < 0) return std::nullopt;
    auto bytes = core::readRegularDescriptor(file, eachBlock);
    ::close(file);
    return bytes;
}

bool RootFolder::readRegularFileInto(std::string_view relativePath, core::ByteBuffer& out,
                                     const core::BlockSink& eachBlock) const {
    const int file = openFile(relativePath);
    if (file < 0) return false;
    const bool read = core::readRegularDescriptorInto(file, out, eachBlock);
    ::close(file);
    return read;
}

int RootFolder::openFile(std::string_view relativePath) const {
    if (!isUsed) return -1;
    // A longer path than this is refused by the kernel's lookup anyway: it goes the full way.
    std::array<char, 1024> name;
    if (const int folder = relativePath.size() < name.size() && isPlainRelative(relativePath) ? descriptor() : -1;
        folder >= 0) {
        *std::copy(relativePath.begin(), relativePath.end(), name.begin()) = '\0';
        open_how how{};
        how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;  // never held up by a pipe
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const long file = ::syscall(SYS_openat2, folder, name.data(), &how, sizeof how);
        if (file >= 0) return static_cast<int>(file);
        if (errno == ENOENT || errno == ENOTDIR) return -1;
        // Anything else (a link the lookup refuses, EAGAIN, no openat2 here): the full way.
    }
    const auto file = resolve(relativePath);
    if (!file) return -1;
    return ::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

}  // namespace talmire::assets
