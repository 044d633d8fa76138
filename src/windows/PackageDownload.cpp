#include "windows/PackageDownload.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <algorithm>
#include <unistd.h>

#include "assets/Sha256.h"

namespace talmire::windows {

namespace {

std::unexpected<std::string> failure(std::string_view what) {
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

class PartFile {
public:
    explicit PartFile(std::filesystem::path path) : path(std::move(path)) {
        fd = ::open(this->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    ~PartFile() {
        if (fd >= 0) ::close(fd);
        if (!kept) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool open() const { return fd >= 0; }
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
    bool kept = false;
};

// Packages of other releases, and ".part" files a stopped download left a day ago or more;
// a ".part" file younger than that may still be written by another client.
void removeOldDownloads(const std::filesystem::path& folder, const std::filesystem::path& kept) {
    const auto staleBefore = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (entry.path() == kept || !entry.is_regular_file(ignored)) continue;
        if (entry.path().extension() == ".part" && entry.last_write_time(ignored) > staleBefore) continue;
        std::filesystem::remove(entry.path(), ignored);
    }
}

unsigned percentOf(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return 100;
    return static_cast<unsigned>(static_cast<long double>(done) * 100 / static_cast<long double>(total));
}

}  // namespace

std::expected<void, std::string> verifyPackage(const std::filesystem::path& file, const UpdateRelease& release) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return std::unexpected("the update package " + file.string() + " cannot be read");
    if (size != release.size)
        return std::unexpected("the update package has " + std::to_string(size) + " bytes, the feed says " +
                               std::to_string(release.size));
    const auto digest = assets::sha256OfFile(file);
    if (!digest) return std::unexpected("the update package " + file.string() + " cannot be read");
    if (*digest != release.sha256) return std::unexpected("the update package's SHA-256 does not match the feed");
    return {};
}

std::expected<std::filesystem::path, std::string> downloadPackage(net::HttpClient& http, const UpdateRelease& release,
                                                                  const std::filesystem::path& folder,
                                                                  const DownloadProgress& progress,
                                                                  std::uint64_t rangeBytes) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return failure("cannot create " + folder.string());
    const std::filesystem::path target = folder / release.fileName;
    PartFile part(partPath(target));
    if (!part.open()) return failure("cannot create " + part.path.string() + ": " + std::strerror(errno));

    const auto report = [&](std::uint64_t done) {
        if (progress) progress(percentOf(done, release.size));
    };
    std::uint64_t done = 0;
    report(0);
    while (done < release.size) {
        const std::uint64_t last = std::min(release.size, done + std::max<std::uint64_t>(rangeBytes, 1)) - 1;
        net::HttpRequest request;
        request.url = release.url;
        request.headers = {{"Range", "bytes=" + std::to_string(done) + "-" + std::to_string(last)}};
        // A server that ignores ranges sends the whole package: no longer reply can be right.
        request.maxBodyBytes = release.size;
        const net::HttpResponse response = http.request(request);
        if (response.status == 0) return failure(response.error);
        if (response.status == 416) return failure("the package on the server is smaller than the feed says");
        if (response.status == 200) {
            // A server that ignores ranges sends the whole package at once.
            if (done != 0 || response.body.size() != release.size)
                return failure("the package on the server has " + std::to_string(response.body.size()) +
                               " bytes, the feed says " + std::to_string(release.size));
        } else if (response.status == 206) {
            const auto range = parseContentRange(response.header("Content-Range"));
            if (!range) return failure("the server answered with an unusable Content-Range");
            if (range->total != release.size)
                return failure("the package on the server has " + std::to_string(range->total) +
                               " bytes, the feed says " + std::to_string(release.size));
            if (range->first != done || range->last > last || response.body.size() != range->last - range->first + 1)
                return failure("the server sent another range than asked for");
        } else {
            return failure("HTTP " + std::to_string(response.status) + " for " + release.url);
        }
        if (!part.append(response.body)) return failure("cannot write " + part.path.string());
        done += response.body.size();
        report(done);
    }
    if (!part.finish()) return failure("cannot write " + part.path.string());
    if (auto verified = verifyPackage(part.path, release); !verified) return failure(verified.error());
    if (!part.keepAs(target)) return failure("cannot store " + target.string());
    removeOldDownloads(folder, target);
    return target;
}

}  // namespace talmire::windows
