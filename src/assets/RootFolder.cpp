#include "assets/RootFolder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "assets/CacheFiles.h"
#include "core/Files.h"

namespace talmire::assets {

namespace fs = std::filesystem;

namespace {

// Plain names only: no ".", "..", empty or absolute parts. Other paths take the full
// resolution, whose rules for them (".." applied after links) the kernel's lookup does not share.
bool isPlainRelative(const fs::path& relative) {
    if (relative.empty() || !relative.is_relative() || relative.has_root_name()) return false;
    for (const fs::path& part : relative)
        if (part.empty() || part == "." || part == "..") return false;
    return true;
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

std::optional<std::string> RootFolder::readRegularFile(std::string_view relativePath) const {
    if (!isUsed) return std::nullopt;
    const fs::path relative(std::u8string(relativePath.begin(), relativePath.end()));
    if (const int folder = isPlainRelative(relative) ? descriptor() : -1; folder >= 0) {
        open_how how{};
        how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;  // never held up by a pipe
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const long file = ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
        if (file >= 0) {
            auto bytes = core::readRegularDescriptor(static_cast<int>(file));
            ::close(static_cast<int>(file));
            return bytes;
        }
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        // Anything else (a link the lookup refuses, EAGAIN, no openat2 here): the full way.
    }
    const auto file = resolve(relativePath);
    if (!file) return std::nullopt;
    return core::readRegularFile(*file);
}

}  // namespace talmire::assets
