#include "core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <system_error>

namespace talmire::core {

namespace {

constexpr std::size_t kReadBlock = 16 * 1024;
// Reads into the whole file's string go in blocks this size when a sink looks at each: small
// enough that the sink finds the block still in the CPU's cache.
constexpr std::size_t kHashedBlock = 128 * 1024;
constexpr std::string_view kPartSuffix = ".part";
constexpr std::size_t kPartRandomDigits = 16;

// Closes a POSIX file descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int value) : value(value) {}
    ~Descriptor() {
        if (value >= 0) ::close(value);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return value; }
    bool valid() const { return value >= 0; }
    // Closes now and reports whether the close succeeded (a delayed write error shows up here).
    bool close() {
        const int closing = value;
        value = -1;
        return ::close(closing) == 0;
    }

private:
    int value;
};

bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Reads until `size` bytes or the end of the file; empty on a read error (a folder opens like
// a file and fails here).
std::optional<std::size_t> readUpTo(int descriptor, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, data + done, size - done);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Sets `bytes` to `size` bytes left as they are, lets `fill` write them, and keeps the first
// as many as it says it wrote.
template <class Fill>
void overwrite(std::string& bytes, std::size_t size, Fill fill) {
    bytes.resize_and_overwrite(size, fill);
}

template <class Fill>
void overwrite(ByteBuffer& bytes, std::size_t size, Fill fill) {
    bytes.resize(size);
    bytes.resize(fill(bytes.data(), size));
}

// The rest of an open file into `bytes` (replacing what it held, keeping its capacity). Its
// size is a hint: some files report 0, and a file may change while it is read. The announced
// size goes straight into the buffer, unzeroed, filled block by block; a regular file that gave
// exactly that many bytes is taken as whole, anything else is read to its end. Each block goes
// to `eachBlock` (when set) as soon as it is in. False on a read error.
template <class Bytes>
bool readOpenFile(int descriptor, const struct stat& info, const BlockSink& eachBlock, Bytes& bytes) {
    const std::size_t announced = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    bool failed = false;
    bytes.clear();
    overwrite(bytes, announced, [&](char* data, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            const std::size_t wanted = eachBlock ? std::min(kHashedBlock, size - done) : size - done;
            const auto got = readUpTo(descriptor, data + done, wanted);
            if (!got) {
                failed = true;
                return std::size_t{0};
            }
            if (eachBlock && *got > 0) eachBlock(std::string_view(data + done, *got));
            done += *got;
            if (*got < wanted) break;  // the file ended early
        }
        return done;
    });
    if (failed) return false;
    if (bytes.size() < announced || (S_ISREG(info.st_mode) && announced > 0)) return true;
    std::array<char, kReadBlock> block;
    while (true) {
        const auto got = readUpTo(descriptor, block.data(), block.size());
        if (!got) return false;
        if (eachBlock && *got > 0) eachBlock(std::string_view(block.data(), *got));
        bytes.insert(bytes.end(), block.data(), block.data() + *got);
        if (*got < block.size()) return true;
    }
}

std::optional<std::string> readOpenFile(int descriptor, const struct stat& info, const BlockSink& eachBlock) {
    std::string bytes;
    if (!readOpenFile(descriptor, info, eachBlock, bytes)) return std::nullopt;
    return bytes;
}

bool syncDescriptor(int descriptor) {
    while (::fsync(descriptor) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// A fresh part name beside the target. The generator is per thread and seeded from the
// system's random source, so threads and processes draw different names.
std::filesystem::path partPathFor(const std::filesystem::path& target) {
    thread_local std::mt19937_64 generator([] {
        std::random_device source;
        return (static_cast<std::uint64_t>(source()) << 32) ^ source() ^ static_cast<std::uint64_t>(::getpid());
    }());
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t value = generator();
    std::string suffix = ".";
    for (std::size_t i = 0; i < kPartRandomDigits; ++i, value >>= 4) suffix.push_back(kDigits[value & 0x0F]);
    suffix += kPartSuffix;
    std::filesystem::path part = target;
    part += suffix;
    return part;
}

// Creates a part file of its own for `target`; -1 when none can be made.
int createPartFile(const std::filesystem::path& target, std::filesystem::path& part) {
    // A name already taken is a collision or a leftover: draw again, a few times.
    for (int attempt = 0; attempt < 8; ++attempt) {
        part = partPathFor(target);
        const int descriptor = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

// Makes the rename itself durable. Best effort: some file systems cannot sync a folder.
void syncFolder(const std::filesystem::path& folder) {
    Descriptor descriptor(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.valid()) syncDescriptor(descriptor.get());
}

bool writeThroughPart(const std::filesystem::path& target, std::string_view bytes, bool durable) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path parent = target.parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, error);
        if (error) return false;
    }

    fs::path part;
    Descriptor out(createPartFile(target, part));
    if (!out.valid()) return false;
    bool written = writeAll(out.get(), bytes);
    if (written && durable) written = syncDescriptor(out.get());
    written = out.close() && written;
    if (!written || ::rename(part.c_str(), target.c_str()) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    if (durable) syncFolder(parent);
    return true;
}

}  // namespace

std::optional<std::string> readFileBytes(const std::filesystem::path& path) {
    Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) return std::nullopt;
    return readOpenFile(in.get(), info, {});
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path) {
    // Non-blocking, so that opening a pipe returns at once; it changes nothing for a file.
    Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.valid()) return std::nullopt;
    return readRegularDescriptor(in.get());
}

std::optional<std::string> readRegularDescriptor(int descriptor, const BlockSink& eachBlock) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return readOpenFile(descriptor, info, eachBlock);
}

bool readRegularDescriptorInto(int descriptor, ByteBuffer& out, const BlockSink& eachBlock) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return readOpenFile(descriptor, info, eachBlock, out);
}

bool readFileBytesInto(const std::filesystem::path& path, ByteBuffer& out) {
    Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) return false;
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) return false;
    return readOpenFile(in.get(), info, {}, out);
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    return writeThroughPart(target, bytes, /*durable=*/false);
}

bool writeFileDurably(const std::filesystem::path& target, std::string_view bytes) {
    return writeThroughPart(target, bytes, /*durable=*/true);
}

bool isPartFileName(std::string_view fileName) {
    // "<target>." + random hex digits + ".part", with a target name of at least one character.
    constexpr std::size_t kTail = 1 + kPartRandomDigits + kPartSuffix.size();
    if (fileName.size() <= kTail || !fileName.ends_with(kPartSuffix)) return false;
    const std::string_view tail = fileName.substr(fileName.size() - kTail);
    if (tail[0] != '.') return false;
    for (const char c : tail.substr(1, kPartRandomDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

namespace {

std::optional<std::filesystem::path> absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

}  // namespace

std::filesystem::path dataDirectory() {
    constexpr const char* kFolder = "Talmire";
    if (auto local = absoluteFromEnv("LOCALAPPDATA")) return *local / kFolder;
    if (auto xdg = absoluteFromEnv("XDG_DATA_HOME")) return *xdg / kFolder;
    if (auto home = absoluteFromEnv("HOME")) return *home / ".local" / "share" / kFolder;
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) temp = "/tmp";
    return temp / kFolder;
}

}  // namespace talmire::core
