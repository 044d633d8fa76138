/*
 * Unpacks a gzip-compressed ustar archive, read from a descriptor, into a folder that must not
 * exist yet. It reads one 512-byte header at a time through zlib and checks the header's magic and
 * checksum. The header's name goes through entryPath to become a relative path, and the entry's
 * disk cost is charged against maxBytes before anything is made. Folders are then created, or file
 * bodies are handed to writeEntry. All the helpers share the gzFile stream, and each must leave it
 * on a block boundary so the next read is a header. The path overload opens the file and
 * delegates.
 */
#include "windows/PackageArchive.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <zlib.h>

#include "windows/FileDescriptor.h"

namespace talmire::windows {

namespace {

// The tar header and data block size; file data is padded up to a multiple of it.
constexpr std::size_t kBlock = 512;

// gzclose also closes the duplicated descriptor given to gzdopen, so the reader owns that copy.
struct GzCloser {
    void operator()(gzFile file) const { gzclose(file); }
};
using GzReader = std::unique_ptr<gzFile_s, GzCloser>;

std::unexpected<std::string> unpackFailure(std::string_view what) {
    return std::unexpected("cannot unpack the update package: " + std::string(what));
}

std::unexpected<std::string> tooLarge(std::uint64_t maxBytes) {
    return unpackFailure("it would take more than " + std::to_string(maxBytes) + " bytes");
}

// Reads exactly size bytes; false at the end of the data or on a decompression error.
bool readFully(gzFile file, char* data, std::size_t size) {
    while (size > 0) {
        // The cast fits: callers here pass at most 64 KiB at a time.
        const int got = gzread(file, data, static_cast<unsigned>(size));
        // Zero means end of stream and a negative value means a zlib error; a short read just
        // loops for the rest.
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Tar text fields are NUL-padded but may fill their whole width with no terminator, so strnlen
// caps the length; a 100-character name yields all 100 bytes.
std::string field(const char* header, std::size_t offset, std::size_t length) {
    const char* start = header + offset;
    return std::string(start, strnlen(start, length));
}

// Leading spaces or NULs are skipped, and the first one after a digit ends the number, so "0000644
// " gives 420. An all-blank field gives 0. The shift guard rejects a value before multiplying by 8
// could overflow.
std::expected<std::uint64_t, std::string> octal(const char* header, std::size_t offset, std::size_t length) {
    std::uint64_t value = 0;
    bool digits = false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = header[offset + i];
        if (c == '\0' || c == ' ') {
            if (digits) break;
            continue;
        }
        if (c < '0' || c > '7' || value > (UINT64_MAX >> 3)) return unpackFailure("a header number is not octal");
        value = value * 8 + static_cast<std::uint64_t>(c - '0');
        digits = true;
    }
    return value;
}

bool checksumMatches(const char* header) {
    auto stored = octal(header, 148, 8);
    if (!stored) return false;
    // The checksum field itself (offsets 148 to 155) is summed as eight spaces, as ustar defines
    // it.
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    return sum == *stored;
}

constexpr std::uint64_t kDiskBlock = 4096;

// What an entry of `size` bytes takes on the disk, at least: whole blocks, one for an empty
// file or a folder. Called only with a size no larger than the cap.
std::uint64_t onDisk(std::uint64_t size) {
    // With 4 KiB blocks, 0 bytes gives 4096, 4096 gives 4096 and 4097 gives 8192. The cap on size
    // keeps the rounding from overflowing.
    return std::max<std::uint64_t>(1, size / kDiskBlock + (size % kDiskBlock != 0)) * kDiskBlock;
}

// How many folders, from the destination down to `folder` (a path below it), are not there
// yet: the ones making `folder` would create.
std::uint64_t foldersToMake(const std::filesystem::path& destination, const std::filesystem::path& folder) {
    std::filesystem::path at = destination;
    std::uint64_t missing = 0;
    for (const auto& name : folder) {
        at /= name;
        std::error_code error;
        // Once one level is missing, every level below it counts as missing without a check.
        // symlink_status makes a dangling link count as present, and a status that cannot be read
        // counts as missing. With a fresh destination, "a/b" gives 2.
        if (missing > 0 || !std::filesystem::exists(std::filesystem::symlink_status(at, error))) ++missing;
    }
    return missing;
}

// The entry's path below the destination, without "./" steps; empty for the root itself.
std::expected<std::filesystem::path, std::string> entryPath(const std::string& name) {
    if (name.starts_with('/')) return unpackFailure("an entry has an absolute path: " + name);
    std::filesystem::path relative;
    std::size_t start = 0;
    // The "<=" lets a trailing slash produce a last, empty part. Empty and "." parts are dropped
    // and ".." anywhere fails, so "./a//b/" becomes a/b and "./" becomes an empty path.
    while (start <= name.size()) {
        const auto slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") return unpackFailure("an entry leaves the package folder: " + name);
        if (!part.empty() && part != ".") relative /= part;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return relative;
}

std::expected<void, std::string> writeEntry(gzFile file, const std::filesystem::path& target, std::uint64_t size,
                                            bool executable) {
    // O_EXCL and O_NOFOLLOW make an existing name or a link at the target fail rather than be
    // overwritten or followed, so a duplicate entry fails the unpack. The mode is still reduced by
    // the umask.
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              executable ? 0755 : 0644));
    if (out.get() < 0) return unpackFailure("cannot create " + target.string() + ": " + std::strerror(errno));
    std::vector<char> buffer(64 * 1024);
    std::uint64_t left = size;
    while (left > 0) {
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        if (!readFully(file, buffer.data(), part)) return unpackFailure("the archive ends inside " + target.string());
        for (std::size_t written = 0; written < part;) {
            const ssize_t n = ::write(out.get(), buffer.data() + written, part - written);
            // EINTR retries the same write; a short write loops to write the rest.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return unpackFailure("cannot write " + target.string() + ": " + std::strerror(errno));
            written += static_cast<std::size_t>(n);
        }
        left -= part;
    }
    // fsync comes before close so the bytes are on disk before success is reported.
    if (::fsync(out.get()) != 0 || !out.close()) return unpackFailure("cannot write " + target.string());
    // Pads the data to the next 512-byte boundary: 1000 bytes needs 24 more, 1024 needs none.
    // Consuming them keeps the next read on a header.
    const std::uint64_t padding = (kBlock - size % kBlock) % kBlock;
    std::array<char, kBlock> skip{};
    if (padding > 0 && !readFully(file, skip.data(), static_cast<std::size_t>(padding)))
        return unpackFailure("the archive ends inside " + target.string());
    return {};
}

}  // namespace

std::expected<void, std::string> unpackPackage(int archive, const std::filesystem::path& destination,
                                               const std::function<bool()>& stillWanted, std::uint64_t maxBytes) {
    std::error_code error;
    // create_directory returns false for a folder that already exists, which is how an existing
    // destination is refused.
    if (!std::filesystem::create_directory(destination, error) || error)
        return unpackFailure("cannot create " + destination.string());

    // zlib closes the descriptor it reads, so it reads a copy sharing the caller's position.
    const int copy = ::fcntl(archive, F_DUPFD_CLOEXEC, 0);
    // If gzdopen fails, the copy is still open and is closed below.
    GzReader file(copy < 0 ? nullptr : gzdopen(copy, "rb"));
    if (!file) {
        if (copy >= 0) ::close(copy);
        return unpackFailure("cannot read the package");
    }
    gzbuffer(file.get(), 128 * 1024);

    std::array<char, kBlock> header{};
    bool sawFile = false;
    std::uint64_t unpacked = 0, entries = 0;
    while (true) {
        // An empty stillWanted never abandons the unpack; it is asked before each header.
        if (stillWanted && !stillWanted()) return unpackFailure("abandoned");
        if (!readFully(file.get(), header.data(), kBlock)) return unpackFailure("the archive ends without its end marker");
        // The first all-zero block ends the archive; whatever follows it is left unread.
        if (std::all_of(header.begin(), header.end(), [](char c) { return c == 0; })) break;
        if (std::memcmp(header.data() + 257, "ustar", 5) != 0 || !checksumMatches(header.data()))
            return unpackFailure("an entry header is damaged");

        std::string name = field(header.data(), 0, 100);
        const std::string prefix = field(header.data(), 345, 155);
        // A name longer than 100 characters is split by ustar into the prefix at offset 345 and
        // the name, rejoined here with '/'.
        if (!prefix.empty()) name = prefix + "/" + name;
        if (++entries > kMaxPackageEntries)
            return unpackFailure("it has more than " + std::to_string(kMaxPackageEntries) + " entries");
        auto relative = entryPath(name);
        if (!relative) return std::unexpected(relative.error());
        // The path is counted in names, so "a/b/c" is 3 and the root entry is 0.
        if (static_cast<std::size_t>(std::distance(relative->begin(), relative->end())) > kMaxPackagePathDepth)
            return unpackFailure("an entry is more than " + std::to_string(kMaxPackagePathDepth) + " names deep: " + name);
        auto size = octal(header.data(), 124, 12);
        auto mode = octal(header.data(), 100, 8);
        if (!size || !mode) return unpackFailure("an entry header is damaged");

        const char type = header[156];
        const std::filesystem::path target = destination / *relative;
        const bool folder = type == '5';
        // Checking the size alone first also keeps onDisk from seeing a size above the cap.
        if (*size > maxBytes) return tooLarge(maxBytes);
        // A folder entry counts its own path; a file entry counts only its parent folders.
        const std::uint64_t folders = foldersToMake(destination, folder ? *relative : relative->parent_path());
        // A 5000-byte file under new folders "a/b" takes 8192 + 2 * 4096 = 16384 bytes. A folder
        // entry that already exists still takes one block.
        const std::uint64_t takes = folder ? std::max<std::uint64_t>(folders, 1) * kDiskBlock
                                           : onDisk(*size) + folders * kDiskBlock;
        // The check is written as maxBytes - unpacked because unpacked never exceeds maxBytes, so
        // it cannot underflow, whereas unpacked + takes could overflow.
        if (takes > maxBytes - unpacked) return tooLarge(maxBytes);
        unpacked += takes;
        if (folder) {
            // The root entry ("./") creates nothing. The archive's mode is not applied to folders.
            if (!relative->empty()) std::filesystem::create_directories(target, error);
            if (error) return unpackFailure("cannot create " + target.string());
            if (*size != 0) return unpackFailure("a folder entry has contents: " + name);
        } else if (type == '0' || type == '\0') {
            if (relative->empty()) return unpackFailure("a file entry has no name");
            std::filesystem::create_directories(target.parent_path(), error);
            if (error) return unpackFailure("cannot create " + target.parent_path().string());
            if (auto written = writeEntry(file.get(), target, *size, (*mode & 0100) != 0); !written) return written;
            sawFile = true;
        } else {
            return unpackFailure("an entry is neither a file nor a folder: " + name);
        }
    }
    // An archive holding only folders is refused.
    if (!sawFile) return unpackFailure("the archive holds no files");
    return {};
}

std::expected<void, std::string> unpackPackage(const std::filesystem::path& archive,
                                               const std::filesystem::path& destination, std::uint64_t maxBytes) {
    // This descriptor closes on return; the unpack reads through its own duplicate.
    const FileDescriptor in(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) return unpackFailure("cannot open " + archive.string());
    return unpackPackage(in.get(), destination, {}, maxBytes);
}

}  // namespace talmire::windows
