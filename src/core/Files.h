#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talmire::core {

// The whole file as raw bytes, read in blocks; empty when it cannot be opened or read.
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

// The same for a regular file only: empty for a folder, a device or a pipe, without blocking
// on any of them. For callers that must not be held up by what lies in a folder from outside.
std::optional<std::string> readRegularFile(const std::filesystem::path& path);
// Sees each block of a file as it is read, in order; the view lasts only for the call.
using BlockSink = std::function<void(std::string_view block)>;

// The same for a file already open (read from where it stands); the descriptor stays open.
// `eachBlock`, when set, sees the bytes block by block as they come in (to hash them while
// they are still in the CPU's cache); it is called only for bytes that end up in the result,
// unless the read then fails.
std::optional<std::string> readRegularDescriptor(int descriptor, const BlockSink& eachBlock = {});

// Leaves what it makes uninitialised, so that a buffer grown for a read is not zeroed first.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* place) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// File bytes at exactly their length: no terminator, so an 8 KiB file takes an 8 KiB block of
// the allocator where a string would take the next size up.
using ByteBuffer = std::vector<char, UninitializedAllocator<char>>;

inline std::string_view viewOf(const ByteBuffer& bytes) { return {bytes.data(), bytes.size()}; }

// readFileBytes and readRegularDescriptor into `out`, replacing its bytes but keeping its
// capacity (for a thread that reads file after file and keeps none of them); a buffer without
// storage gets exactly the file's size. False (and `out` unspecified) where those give empty.
bool readFileBytesInto(const std::filesystem::path& path, ByteBuffer& out);
bool readRegularDescriptorInto(int descriptor, ByteBuffer& out, const BlockSink& eachBlock = {});

// Writes through a part file beside the target and a rename, so the target is either the old
// file or the whole new one. Each write makes its own part file ("<target>.<random>.part",
// created exclusively), so two writers of one target never truncate each other's bytes; the
// last rename wins. Creates missing parent folders. Logs nothing; callers report failures.
// Not synced: after a power cut the target may be the old file or empty. For files whose
// content is checked on every read (cached assets and their SHA-256).
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// The same, synced to disk: the part file before the rename and the folder after it, so a
// power cut leaves the old file or the new one, never an empty one. For settings and indexes.
bool writeFileDurably(const std::filesystem::path& target, std::string_view bytes);

// True for the names of the part files the two writers above make (a file name, no folder).
bool isPartFileName(std::string_view fileName);

// The per-user data folder, ".../Talmire". Not created here; writers create it when they save.
// Order: LOCALAPPDATA (when absolute), XDG_DATA_HOME (when absolute), $HOME/.local/share,
// then the temporary folder.
std::filesystem::path dataDirectory();

}  // namespace talmire::core
