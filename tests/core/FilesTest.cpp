/*
 * Tests the file helpers: byte-exact whole-file reading, reading that accepts only regular files
 * and does not wait on a pipe, reading into a reused buffer, the two writers (which must leave no
 * ".part" file behind), the part-file name rule, and the order in which the data directory is
 * picked from environment variables. Each test makes its own temporary folder through
 * testsupport::TempDir. ScopedEnv puts the environment back after each DataDirectoryOrder case.
 */
#include "core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace talmire::core {
namespace {

// Sets or unsets variables for one test and restores them afterwards.
class ScopedEnv {
public:
    // Remembers the variable's current value before changing it. A null value unsets the variable,
    // which is how a case models an absent one.
    void set(const char* name, const char* value) {
        remember(name);
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // Puts back each remembered value, or unsets the variable if it had none before.
    ~ScopedEnv() {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    void remember(const char* name) {
        const char* value = std::getenv(name);
        // getenv's pointer is copied into a string at once, because a later setenv may invalidate
        // it.
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // Each name with its value before the test, or nullopt when it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Files, ReadFileBytesKeepsRawBytes) {
    const testsupport::TempDir temp;
    const auto path = temp / "bytes.bin";
    // Holds a CR LF pair and a NUL, which a text-mode read or a C-string copy would change or cut,
    // so an equal result shows the bytes came back raw.
    const std::string bytes("a\r\nb\0c", 6);
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(readFileBytes(path), bytes);
    std::filesystem::remove(path);
    // A missing file gives nullopt rather than an empty string, and so does a directory on the
    // next line.
    EXPECT_EQ(readFileBytes(path), std::nullopt);
    EXPECT_EQ(readFileBytes(temp.path()), std::nullopt);
}

TEST(Files, ReadFileBytesReadsLargeFilesWhole) {
    auto dir = testsupport::TempDir::create();
    ASSERT_TRUE(dir.has_value()) << dir.error();
    // Large enough that a reader working in fixed blocks must join several. The filler i * 7, cut
    // to a char, varies from byte to byte, so a misplaced block shows up.
    std::string bytes(300 * 1024 + 5, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    const auto path = dir->path() / "large.bin";
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(readFileBytes(path), bytes);
    // An empty file reads as an empty string, not nullopt, which sets it apart from a missing
    // file.
    std::ofstream(dir->path() / "empty.bin", std::ios::binary).flush();
    EXPECT_EQ(readFileBytes(dir->path() / "empty.bin"), "");
}

// Only a regular file is read, and nothing blocks: a pipe nobody writes to gives nothing at once.
TEST(Files, ReadRegularFileRefusesEverythingElse) {
    auto dir = testsupport::TempDir::create();
    ASSERT_TRUE(dir.has_value()) << dir.error();
    const auto file = dir->path() / "file.bin";
    std::ofstream(file, std::ios::binary) << "bytes";
    const auto pipe = dir->path() / "pipe";
    // A named pipe with no writer. Reading from one would normally wait, so a prompt nullopt shows
    // readRegularFile does not wait on it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(readRegularFile(file), "bytes");
    EXPECT_EQ(readRegularFile(dir->path()), std::nullopt);
    EXPECT_EQ(readRegularFile(pipe), std::nullopt);
    EXPECT_EQ(readRegularFile(dir->path() / "missing"), std::nullopt);
}

// A reader that reuses one buffer: each file replaces the last one's bytes whole (a shorter
// file leaves no tail of a longer one), the buffer's storage is kept, and what the plain readers
// refuse gives false. An empty buffer is allocated at the file's exact size.
TEST(Files, ReadingIntoAKeptBufferReplacesItsBytes) {
    auto dir = testsupport::TempDir::create();
    ASSERT_TRUE(dir.has_value()) << dir.error();
    // Filled with i * 13 and far longer than short.bin's five bytes, so a leftover tail after
    // reading the shorter file would be visible.
    std::string longer(100 * 1024 + 3, '\0');
    for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<char>(i * 13);
    std::ofstream(dir->path() / "long.bin", std::ios::binary) << longer;
    std::ofstream(dir->path() / "short.bin", std::ios::binary) << "short";
    std::ofstream(dir->path() / "empty.bin", std::ios::binary).flush();

    ByteBuffer fresh;
    ASSERT_TRUE(readFileBytesInto(dir->path() / "long.bin", fresh));
    EXPECT_EQ(viewOf(fresh), longer);
    // A default buffer starts with no storage, so a capacity equal to the file size shows the
    // buffer was sized once, at the file's length.
    EXPECT_EQ(fresh.capacity(), longer.size());

    const std::string previous = "previous";
    // Starts with unrelated bytes, which the read must drop rather than append to.
    ByteBuffer kept(previous.begin(), previous.end());
    ASSERT_TRUE(readFileBytesInto(dir->path() / "long.bin", kept));
    EXPECT_EQ(viewOf(kept), longer);
    const char* storage = kept.data();
    ASSERT_TRUE(readFileBytesInto(dir->path() / "short.bin", kept));
    EXPECT_EQ(viewOf(kept), "short");
    // The buffer already has room for the long file, so reading the short one must reuse that
    // storage. The size shrinks to five bytes with nothing of the longer file left.
    EXPECT_EQ(kept.data(), storage);
    ASSERT_TRUE(readFileBytesInto(dir->path() / "empty.bin", kept));
    EXPECT_EQ(viewOf(kept), "");
    // A missing path and a directory give false. What the buffer holds afterwards is not checked.
    EXPECT_FALSE(readFileBytesInto(dir->path() / "missing", kept));
    EXPECT_FALSE(readFileBytesInto(dir->path(), kept));

    const auto pipe = dir->path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // For each kind of path, the descriptor reader and the buffer reader must agree: both read or
    // both refuse. On success, the buffer and the blocks passed to the callback, joined in order,
    // both equal the whole contents.
    for (const auto& path : {dir->path() / "long.bin", dir->path() / "short.bin", pipe, dir->path()}) {
        // O_NONBLOCK lets open return at once on a pipe with no writer. A directory can also be
        // opened read-only, so the descriptor readers themselves must refuse it.
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(descriptor, 0) << path;
        const auto whole = readRegularDescriptor(descriptor);
        ::lseek(descriptor, 0, SEEK_SET);
        // The first read left the offset at the end, so the descriptor is rewound above before the
        // second reader uses it.
        std::string blocks;
        const bool read = readRegularDescriptorInto(descriptor, kept, [&blocks](std::string_view b) { blocks += b; });
        ::close(descriptor);
        EXPECT_EQ(read, whole.has_value()) << path;
        if (read) {
            EXPECT_EQ(viewOf(kept), *whole) << path;
            EXPECT_EQ(blocks, *whole) << path;  // every block seen, in order
        }
    }
}

// The names in `folder` that end in ".part".
std::set<std::string> partFilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    // directory_iterator lists only the folder's direct entries. Subfolders are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(".part")) names.insert(entry.path().filename().string());
    return names;
}

TEST(Files, BothWritersReplaceTheTargetWhole) {
    auto dir = testsupport::TempDir::create();
    ASSERT_TRUE(dir.has_value()) << dir.error();
    using Writer = bool (*)(const std::filesystem::path&, std::string_view);
    // Writer is a plain function pointer, so both writers run through the same body with identical
    // checks.
    for (const Writer write : {&writeFileAtomically, &writeFileDurably}) {
        // The nested folder does not exist at first, so each writer must create missing parents.
        // The folder is removed after each pass, so the second writer starts from the same state.
        const auto target = dir->path() / "nested" / "settings.json";
        ASSERT_TRUE(write(target, "a longer first version"));
        ASSERT_TRUE(write(target, "second"));
        // The shorter second write must leave no tail of the first, which shows the target is
        // replaced rather than overwritten in place.
        EXPECT_EQ(readFileBytes(target), "second");
        EXPECT_TRUE(partFilesIn(target.parent_path()).empty());
        std::filesystem::remove_all(target.parent_path());
    }
}

// Several writers of one target (two clients on one data folder, two stores in one process)
// never truncate each other: every write lands whole and the file is always one of them.
TEST(Files, ConcurrentWritersOfOneTargetNeverMixTheirBytes) {
    auto dir = testsupport::TempDir::create();
    ASSERT_TRUE(dir.has_value()) << dir.error();
    const auto target = dir->path() / "index.json";
    constexpr int kWriters = 4;
    constexpr int kWrites = 100;
    // Four threads each write 64 KiB of one letter a hundred times. Whenever no two writes were
    // interleaved, the target holds a single repeated byte.
    constexpr std::size_t kSize = 64 * 1024;
    std::vector<std::thread> writers;
    std::vector<int> failures(kWriters, 0);
    std::vector<int> mixed(kWriters, 0);
    for (int w = 0; w < kWriters; ++w) {
        // w is captured by value, so each thread keeps its own letter. failures and mixed each
        // have one slot per thread, so no two threads write the same int.
        writers.emplace_back([&, w] {
            const std::string bytes(kSize, static_cast<char>('a' + w));
            for (int i = 0; i < kWrites; ++i) {
                if (!writeFileAtomically(target, bytes)) ++failures[w];
                const auto seen = readFileBytes(target);
                // A read counts as mixed if it fails, has the wrong size, or has any byte other
                // than its first. front() is reached only after the size check, so the string is
                // not empty there.
                if (!seen || seen->size() != kSize || seen->find_first_not_of(seen->front()) != std::string::npos)
                    ++mixed[w];
            }
        });
    }
    for (auto& thread : writers) thread.join();
    EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
    EXPECT_EQ(mixed, std::vector<int>(kWriters, 0));
    // No part file may remain once every writer has joined.
    EXPECT_TRUE(partFilesIn(dir->path()).empty());
}

TEST(Files, PartFileNames) {
    struct Case {
        const char* name;
        bool part;
    } cases[] = {
        {"a.png.0123456789abcdef.part", true},
        {"x.0123456789abcdef.part", true},
        {".0123456789abcdef.part", false},
        {"a.png.0123456789ABCDEF.part", false},
        {"a.png.0123456789abcde.part", false},
        {"a.png.part", false},
        {"a.png", false},
    };
    // As the cases show, a name is accepted when it has a non-empty leading name, a dot, sixteen
    // lowercase hexadecimal digits and ".part". Uppercase digits, fifteen digits, no digit group
    // or an empty leading name are refused.
    for (const auto& c : cases) EXPECT_EQ(isPartFileName(c.name), c.part) << c.name;
}

TEST(Files, DataDirectoryOrder) {
    struct Case {
        const char* local;
        const char* xdg;
        const char* home;
        std::filesystem::path expected;
    } cases[] = {
        {"/la", "/xdg", "/home/u", "/la/Talmire"},
        {"", "/xdg", "/home/u", "/xdg/Talmire"},
        {"relative", nullptr, "/home/u", "/home/u/.local/share/Talmire"},
        {nullptr, "rel", "/home/u", "/home/u/.local/share/Talmire"},
        {nullptr, nullptr, nullptr, std::filesystem::temp_directory_path() / "Talmire"},
    };
    // Cases in order: an absolute LOCALAPPDATA wins. An empty LOCALAPPDATA falls to XDG_DATA_HOME.
    // A relative value in either is skipped for HOME/.local/share. With none set, the system
    // temporary directory is used. "Talmire" is appended in every case.
    for (const auto& c : cases) {
        // A fresh ScopedEnv per case puts this case's variables back before the next case sets its
        // own.
        ScopedEnv env;
        env.set("LOCALAPPDATA", c.local);
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        // The failure message names only the LOCALAPPDATA value, or "(unset)" when it is null.
        EXPECT_EQ(dataDirectory(), c.expected) << (c.local ? c.local : "(unset)");
    }
}

}  // namespace
}  // namespace talmire::core
