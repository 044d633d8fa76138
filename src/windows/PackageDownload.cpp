#include "windows/PackageDownload.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "assets/Sha256.h"
#include "windows/UpdateFeed.h"

namespace talmire::windows {

namespace {

constexpr std::size_t kReadBlock = 1 << 20;

std::unexpected<std::string> downloadFailure(std::string_view what) {
    return std::unexpected("update download failed: " + std::string(what));
}

// "bytes <first>-<last>/<total>"
struct ContentRange {
    std::uint64_t first = 0, last = 0, total = 0;
};

std::optional<ContentRange> parseContentRange(std::string_view text) {
    constexpr std::string_view unit = "bytes ";
    if (!text.starts_with(unit)) return std::nullopt;
    text.remove_prefix(unit.size());
    ContentRange range;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    auto number = [&](std::uint64_t& value, char stop) {
        auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc{} || next == p) return false;
        p = next;
        if (stop == '\0') return p == end;
        if (p == end || *p != stop) return false;
        ++p;
        return true;
    };
    if (!number(range.first, '-') || !number(range.last, '/') || !number(range.total, '\0')) return std::nullopt;
    if (range.last < range.first) return std::nullopt;
    return range;
}

// A part file no other writer uses: two clients on one data folder never share one.
std::filesystem::path partPath(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    return target.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
}

// The ".part" files this process made and is writing. A download worker still running when
// the process exits ends with it and never reaches its own clean-up, so whatever is listed then
// is removed by an exit handler. Only a file this process created is listed: a name another
// writer holds is never removed.
class LivePartFiles {
public:
    static LivePartFiles& instance() {
        // Never destroyed: a worker may still reach it while the process exits.
        static LivePartFiles* const files = new LivePartFiles;
        return *files;
    }

    // Creates the file, which must not exist yet, and lists it; its descriptor, or -1 with errno
    // set. No new file is made once the process is exiting.
    int create(const std::filesystem::path& path) {
        std::lock_guard lock(mutex);
        if (exiting) {
            errno = ECANCELED;
            return -1;
        }
        if (!handlerInstalled) handlerInstalled = std::atexit(&LivePartFiles::removeAtExit) == 0;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) paths.push_back(path);
        return fd;
    }

    void remove(const std::filesystem::path& path) {
        std::lock_guard lock(mutex);
        std::erase(paths, path);
    }

private:
    static void removeAtExit() {
        LivePartFiles& files = instance();
        std::lock_guard lock(files.mutex);
        files.exiting = true;
        for (const auto& path : files.paths) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        files.paths.clear();
    }

    std::mutex mutex;
    std::vector<std::filesystem::path> paths;
    bool exiting = false;
    bool handlerInstalled = false;
};

// A ".part" file this download made; it goes with its owner unless kept. One that could not be
// made (the name is taken) is never removed: it is another writer's.
class PartFile {
public:
    explicit PartFile(std::filesystem::path path) : path(std::move(path)) {
        fd = LivePartFiles::instance().create(this->path);
        created = fd >= 0;
        if (!created) createError = errno;
    }
    ~PartFile() {
        if (fd >= 0) ::close(fd);
        if (!created) return;
        if (!kept) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        LivePartFiles::instance().remove(path);
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool open() const { return fd >= 0; }
    // Why the file could not be made.
    std::string createFailure() const { return std::strerror(createError); }
    bool append(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    bool finish() {
        const bool ok = ::fsync(fd) == 0 && ::close(fd) == 0;
        fd = -1;
        return ok;
    }
    // Moves the finished file to `target`; from then on it is not removed.
    bool keepAs(const std::filesystem::path& target) {
        std::error_code error;
        std::filesystem::rename(path, target, error);
        kept = !error;
        return kept;
    }

    const std::filesystem::path path;

private:
    int fd = -1;
    bool created = false;
    int createError = 0;
    bool kept = false;
};

// Whether `name` is one the updater gives what it downloads: a package, "talmire...tar.gz"
// (the name the packaging script gives and the feed offers), or the ".part" file of one
// ("<package>.<pid>-<n>.part"). Nothing else in the folder is the updater's to remove.
bool isOwnDownloadName(std::string_view name) {
    const auto isPackage = [](std::string_view package) {
        return isPackageFileName(package) && package.starts_with("talmire") && package.ends_with(".tar.gz");
    };
    if (!name.ends_with(".part")) return isPackage(name);
    name.remove_suffix(std::string_view(".part").size());
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view writer = name.substr(dot + 1);
    const auto dash = writer.find('-');
    const auto digits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && digits(writer.substr(0, dash)) && digits(writer.substr(dash + 1)) &&
           isPackage(name.substr(0, dot));
}

// The download folder must be a folder of the updater's own, never a link: whatever a link
// points to is someone else's, and the clean-up below removes files in it.
std::expected<void, std::string> checkOwnFolder(const std::filesystem::path& folder) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(folder, error);
    if (error) return std::unexpected("cannot look at " + folder.string() + ": " + error.message());
    if (std::filesystem::is_symlink(status))
        return std::unexpected(folder.string() + " is a link; updates are downloaded only into a folder of their own");
    if (!std::filesystem::is_directory(status)) return std::unexpected(folder.string() + " is not a folder");
    return {};
}

// Packages of other releases, and ".part" files a stopped download left a day ago or more;
// a ".part" file younger than that may still be written by another client. Only regular files
// of the updater's own names go, looked at and removed through the folder's descriptor without
// following any link, so a link in the folder (or the folder swapped for one meanwhile) never
// leads the removal elsewhere.
void removeOldDownloads(const std::filesystem::path& folder, const std::string& kept) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.valid()) return;
    const int listingFd = ::fcntl(directory.get(), F_DUPFD_CLOEXEC, 0);
    DIR* listing = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
    if (listing == nullptr) {
        if (listingFd >= 0) ::close(listingFd);
        return;
    }
    const auto staleBefore = std::chrono::system_clock::now() - std::chrono::hours(24);
    std::vector<std::string> doomed;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == kept || !isOwnDownloadName(name)) continue;
        struct stat info {};
        if (::fstatat(directory.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        const auto written = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
        if (name.ends_with(".part") && written > staleBefore) continue;
        doomed.emplace_back(name);
    }
    ::closedir(listing);
    // unlinkat removes a name, never what a link names.
    for (const auto& name : doomed) ::unlinkat(directory.get(), name.c_str(), 0);
}

unsigned percentOf(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return 100;
    return static_cast<unsigned>(static_cast<long double>(done) * 100 / static_cast<long double>(total));
}

}  // namespace

std::expected<FileDescriptor, std::string> openVerifiedPackage(const std::filesystem::path& file,
                                                               const UpdateRelease& release) {
    const auto unreadable = [&] { return std::unexpected("the update package " + file.string() + " cannot be read"); };
    FileDescriptor in(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!in.valid() || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) return unreadable();
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size != release.size)
        return std::unexpected("the update package has " + std::to_string(size) + " bytes, the feed says " +
                               std::to_string(release.size));
    assets::Sha256 digest;
    const auto buffer = std::make_unique<char[]>(kReadBlock);
    std::uint64_t read = 0;
    while (true) {
        const ssize_t got = ::read(in.get(), buffer.get(), kReadBlock);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return unreadable();
        if (got == 0) break;
        digest.update(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
        read += static_cast<std::uint64_t>(got);
    }
    // Grown or shrunk since fstat: not the file that was measured.
    if (read != release.size) return unreadable();
    if (digest.hex() != release.sha256) return std::unexpected("the update package's SHA-256 does not match the feed");
    if (::lseek(in.get(), 0, SEEK_SET) != 0) return unreadable();
    return in;
}

std::expected<void, std::string> verifyPackage(const std::filesystem::path& file, const UpdateRelease& release) {
    auto opened = openVerifiedPackage(file, release);
    if (!opened) return std::unexpected(opened.error());
    return {};
}

std::expected<std::filesystem::path, std::string> downloadPackage(net::HttpClient& http, const UpdateRelease& release,
                                                                  const std::filesystem::path& folder,
                                                                  const DownloadProgress& progress,
                                                                  std::uint64_t rangeBytes) {
    if (release.size > kMaxPackageBytes)
        return downloadFailure("the package would have " + std::to_string(release.size) + " bytes, more than an update may have (" +
                               std::to_string(kMaxPackageBytes) + ")");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return downloadFailure("cannot create " + folder.string());
    if (auto own = checkOwnFolder(folder); !own) return downloadFailure(own.error());
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (error) return downloadFailure("cannot tell the free space of " + folder.string() + ": " + error.message());
    if (release.size > space.available)
        return downloadFailure("the package needs " + std::to_string(release.size) + " bytes, " + folder.string() + " has " +
                               std::to_string(space.available) + " free");
    const std::filesystem::path target = folder / release.fileName;
    PartFile part(partPath(target));
    if (!part.open()) return downloadFailure("cannot create " + part.path.string() + ": " + part.createFailure());

    // Whether the download is still wanted.
    const auto report = [&](std::uint64_t done) { return !progress || progress(percentOf(done, release.size)); };
    std::uint64_t done = 0;
    if (!report(0)) return downloadFailure("abandoned");
    while (done < release.size) {
        const std::uint64_t last = std::min(release.size, done + std::max<std::uint64_t>(rangeBytes, 1)) - 1;
        net::HttpRequest request;
        request.url = release.url;
        request.headers = {{"Range", "bytes=" + std::to_string(done) + "-" + std::to_string(last)}};
        // Nothing longer than the range asked for is held in memory.
        request.maxBodyBytes = last - done + 1;
        const net::HttpResponse response = http.request(request);
        if (response.status == 0) return downloadFailure(response.error);
        if (response.status == 416) return downloadFailure("the package on the server is smaller than the feed says");
        if (response.status == 200) {
            // A server that ignores ranges sends the whole package at once: fine only when it
            // fits in the range asked for.
            if (done != 0 || response.body.size() != release.size)
                return downloadFailure("the package on the server has " + std::to_string(response.body.size()) +
                                       " bytes, the feed says " + std::to_string(release.size));
        } else if (response.status == 206) {
            const auto range = parseContentRange(response.header("Content-Range"));
            if (!range) return downloadFailure("the server answered with an unusable Content-Range");
            if (range->total != release.size)
                return downloadFailure("the package on the server has " + std::to_string(range->total) +
                                       " bytes, the feed says " + std::to_string(release.size));
            if (range->first != done || range->last > last || response.body.size() != range->last - range->first + 1)
                return downloadFailure("the server sent another range than asked for");
        } else {
            return downloadFailure("HTTP " + std::to_string(response.status) + " for " + release.url);
        }
        if (!part.append(response.body)) return downloadFailure("cannot write " + part.path.string());
        done += response.body.size();
        if (!report(done)) return downloadFailure("abandoned");
    }
    if (!part.finish()) return downloadFailure("cannot write " + part.path.string());
    if (auto verified = verifyPackage(part.path, release); !verified) return downloadFailure(verified.error());
    if (!part.keepAs(target)) return downloadFailure("cannot store " + target.string());
    removeOldDownloads(folder, release.fileName);
    return target;
}

}  // namespace talmire::windows
