/*
 * Helpers for the installer tests that build on-disk fixtures and watch other processes. A test
 * can copy the TALMIRE_UPDATE_STANDIN program into a folder together with its install marker and
 * version.txt. It can pack a folder into a .tar.gz with the system tar, or hand-build a
 * gzip-compressed ustar archive whose header fields it controls. It can also poll a file that
 * another process writes.
 */
#pragma once

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "support/ChildProcess.h"
#include "support/Patience.h"
#include "windows/InstallLayout.h"

namespace talmire::windows::testing {

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // The parent folders are created first because the stream does not create them; the temporary
    // stream truncates the file, and a failed write goes unreported.
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing file yields an empty string, so waitForText simply keeps polling.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A copy of the stand-in client in `folder`, with the install marker and version.txt.
inline std::filesystem::path makeStandInCopy(const std::filesystem::path& folder, const std::string& version) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "update_standin";
    // Overwriting lets repeated calls on the same folder replace an earlier copy.
    std::filesystem::copy_file(TALMIRE_UPDATE_STANDIN, program, std::filesystem::copy_options::overwrite_existing);
    writeText(folder / kInstallMarkerName, version + "\n");
    writeText(folder / "version.txt", version + "\n");
    return program;
}

// The folder's contents as a package, the way tools/make-update-package packs them.
inline void packFolder(const std::filesystem::path& folder, const std::filesystem::path& archive) {
    std::filesystem::create_directories(archive.parent_path());
    // Sorted names, zeroed numeric owner and group, and the "." root make the archive's listing
    // independent of the machine and of the order the directory is read in.
    auto packed = testsupport::runProgram({"tar", "--format=ustar", "--sort=name", "--owner=0", "--group=0",
                                           "--numeric-owner", "-czf", archive.string(), "-C", folder.string(), "."});
    if (!packed) throw std::runtime_error(packed.error());
}

// One entry of a hand-made ustar archive.
struct TarEntry {
    std::string name;
    char type = '0';
    std::string body{};
    unsigned mode = 0644;
    std::string prefix{};
    std::optional<std::uint64_t> declaredSize{};  // what the header says, when not the body's size
};

// Writes entries as a gzip-compressed ustar archive, with the end marker unless told not to.
inline void writeTarGz(const std::filesystem::path& archive, const std::vector<TarEntry>& entries,
                       bool endMarker = true) {
    std::string bytes;
    for (const auto& entry : entries) {
        char header[512] = {};
        // The offsets follow the ustar header layout; snprintf truncates and NUL-terminates, so a
        // name longer than 99 characters is cut.
        std::snprintf(header, 100, "%s", entry.name.c_str());
        std::snprintf(header + 100, 8, "%07o", entry.mode);
        std::snprintf(header + 108, 8, "%07o", 0);
        std::snprintf(header + 116, 8, "%07o", 0);
        // A declaredSize lets the header disagree with the body, while the padding below still
        // follows the real body length.
        std::snprintf(header + 124, 12, "%011llo",
                      static_cast<unsigned long long>(entry.declaredSize.value_or(entry.body.size())));
        std::snprintf(header + 136, 12, "%011o", 0);
        header[156] = entry.type;
        std::memcpy(header + 257, "ustar", 6);
        std::memcpy(header + 263, "00", 2);
        std::snprintf(header + 345, 155, "%s", entry.prefix.c_str());
        // The checksum is summed with its own field read as spaces, then written as six octal
        // digits and a NUL, leaving the eighth byte a space.
        std::memset(header + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : header) sum += c;
        std::snprintf(header + 148, 8, "%06o", sum);
        bytes.append(header, 512);
        bytes += entry.body;
        // For example, a 10-byte body gets 502 zero bytes, and a 1024-byte body gets none.
        bytes.append((512 - entry.body.size() % 512) % 512, '\0');
    }
    // Two zero blocks end the archive; without them the data stops right after the last entry.
    if (endMarker) bytes.append(1024, '\0');
    gzFile out = gzopen(archive.c_str(), "wb");
    gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(out);
}

// Waits for a file that another process writes to contain `text`.
inline bool waitForText(const std::filesystem::path& file, const std::string& text) {
    // The check rereads the whole file every 20 ms, so text appended at any point is found.
    return testsupport::waitUntil([&] { return readText(file).find(text) != std::string::npos; }, {},
                                  std::chrono::milliseconds(20));
}

}  // namespace talmire::windows::testing
