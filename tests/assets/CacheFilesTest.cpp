/*
 * Tests the asset cache's file helpers: SHA-256 digests taken from bytes, from files, fed in
 * pieces and while a RootFolder reads a file; atomic writes and their part files; version markers;
 * removal of stale part files; keeping relative paths inside a root; and URL path escaping. Each
 * test builds its files in its own TempDir, so no test depends on another's leftovers. Several
 * checks compare two ways of getting a result, such as bytes against file or pieces against whole,
 * rather than fixed values, so the large inputs need no stored digest.
 */
#include "assets/CacheFiles.h"
#include "assets/RootFolder.h"
#include "assets/Sha256.h"
#include "assets/UrlEncoding.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "TestFiles.h"

namespace talmire::assets {
namespace {

using fixtures::TempDir;
using fixtures::readFile;
using fixtures::writeFile;
namespace fs = std::filesystem;

TEST(Sha256, KnownDigestsFromBytesAndFromFile) {
    TempDir dir;
    const std::string large(200 * 1024 + 7, 'x');  // spans several blocks with a short tail
    struct Case {
        std::string bytes;
        // Null means the case has no fixed digest and only checks that the file digest equals the
        // bytes digest.
        const char* expected;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {large, nullptr},
    };
    // The first two expected values are the standard SHA-256 digests of the empty input and of
    // "abc"; the large case covers reading a file in more than one block.
    for (const auto& c : cases) {
        const std::string fromBytes = fileSha256(c.bytes);
        if (c.expected != nullptr) {
            EXPECT_EQ(fromBytes, c.expected);
        }
        // Each case rewrites the same file, so the file digest compared is of this case's bytes.
        writeFile(dir / "f.bin", c.bytes);
        EXPECT_EQ(sha256OfFile(dir / "f.bin"), fromBytes) << c.bytes.size();
    }
    // A missing file and a folder both give an empty optional instead of a digest.
    EXPECT_FALSE(sha256OfFile(dir / "missing.bin").has_value());
    EXPECT_FALSE(sha256OfFile(dir.path()).has_value());
}

// Digests fed piece by piece agree with the whole-bytes digest, also while two run side by side
// on one thread (they then cannot share the thread's OpenSSL context) and for the next one made.
TEST(Sha256, PieceByPieceAndSideBySide) {
    const std::string bytes(300 * 1024 + 3, 'q');
    const std::string whole = fileSha256(bytes);
    {
        Sha256 outer;
        Sha256 inner;
        // 300 KiB + 3 bytes is 307,203 bytes, so this loop makes 75 full 4096-byte pieces and a
        // last piece of 3 bytes. substr clips that last piece at the end of the input.
        for (std::size_t at = 0; at < bytes.size(); at += 4096) {
            outer.update(std::string_view(bytes).substr(at, 4096));
            inner.update(std::string_view(bytes).substr(at, 4096));
        }
        // A one-shot digest taken between the updates and the reads must disturb neither running
        // digest.
        EXPECT_EQ(fileSha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_EQ(inner.hex(), whole);
        EXPECT_EQ(outer.hex(), whole);
    }
    EXPECT_EQ(fileSha256(bytes), whole);
}

// The digest as bytes and as the index writes it, both ways; only that form reads back.
TEST(Sha256, DigestBytesAndHexBothWays) {
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    Sha256 digest;
    digest.update("abc");
    // finish gives the 32 raw digest bytes. The first and last bytes must equal the ends "ba" and
    // "ad" of the hex form.
    const auto bytes = digest.finish();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ((*bytes)[0], 0xba);
    EXPECT_EQ((*bytes)[31], 0xad);
    EXPECT_EQ(sha256Hex(*bytes), abc);
    EXPECT_EQ(sha256FromHex(abc), bytes);

    std::string upper = abc;
    upper[0] = 'B';
    // Each of these is refused: empty, 63 digits, 65 digits, one upper-case digit, a non-hex
    // letter, a trailing space and 64 NUL bytes. Only exactly 64 lower-case hex digits read back.
    for (const std::string& text : {std::string(), abc.substr(1), abc + "0", upper, abc.substr(0, 63) + "g",
                                    abc.substr(0, 63) + " ", std::string(64, '\0')})
        EXPECT_FALSE(sha256FromHex(text).has_value()) << text;
}

// A file read under a folder is seen block by block, in order, and the blocks are its bytes.
TEST(Sha256, FileHashedWhileReadUnderAFolder) {
    TempDir dir;
    std::string large(300 * 1024 + 5, '\0');
    // Multiplying the index by 13 gives varied byte values, so a block delivered out of order or
    // from the wrong offset would change both the seen bytes and the digest.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 13);
    writeFile(dir / "cache/img/large.bin", large);
    writeFile(dir / "cache/img/empty.bin", "");
    const RootFolder folder(dir / "cache");
    // The third name goes down, up and down again, and must read the same file as the first.
    for (const char* name : {"img/large.bin", "img/empty.bin", "img/../img/large.bin"}) {
        Sha256 digest;
        std::string seen;
        const auto bytes = folder.readRegularFile(name, [&](std::string_view block) {
            digest.update(block);
            seen.append(block);
        });
        ASSERT_TRUE(bytes.has_value()) << name;
        EXPECT_EQ(seen, *bytes) << name;
        // Matching digests show that the callback received every block once and in order.
        EXPECT_EQ(digest.hex(), fileSha256(*bytes)) << name;
    }
    // A missing file gives nullopt, and the callback, which fails the test if it is called, must
    // never run.
    EXPECT_EQ(folder.readRegularFile("img/missing.bin", [](std::string_view) { ADD_FAILURE(); }), std::nullopt);
}

// The names in `folder` (not below it) that end in ".part".
std::vector<std::string> partFilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code form keeps a missing folder from throwing. The loop then sees no entries and
    // the result is an empty list.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().ends_with(".part")) names.push_back(entry.path().filename().string());
    // Sorting makes the comparison independent of directory listing order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileAtomically, CreatesFoldersAndReplacesTarget) {
    TempDir dir;
    const fs::path target = dir / "a/b/c.bin";
    ASSERT_TRUE(writeFileAtomically(target, "first"));
    EXPECT_EQ(readFile(target), "first");

    // Another writer's part file is not this write's business.
    writeFile(dir / "a/b/c.bin.part", "left over from an earlier run, longer than the new bytes");
    ASSERT_TRUE(writeFileAtomically(target, "second"));
    EXPECT_EQ(readFile(target), "second");
    // Only the planted part file remains, so the write left no part file of its own beside the
    // target.
    EXPECT_EQ(partFilesIn(dir / "a/b"), std::vector<std::string>{"c.bin.part"});
}

TEST(WriteFileAtomically, FailureLeavesNoPartFile) {
    TempDir dir;
    // A non-empty folder in the target's place cannot be replaced by a file.
    writeFile(dir / "busy/inside.txt", "x");
    EXPECT_FALSE(writeFileAtomically(dir / "busy", "bytes"));
    // A failed write leaves no part file in the folder, and the folder's contents stay as they
    // were.
    EXPECT_TRUE(partFilesIn(dir.path()).empty());
    EXPECT_EQ(readFile(dir / "busy/inside.txt"), "x");

    // A file where a parent folder should be: no folder, no part file.
    writeFile(dir / "plain", "x");
    EXPECT_FALSE(writeFileAtomically(dir / "plain/child.bin", "bytes"));
    EXPECT_FALSE(fs::exists(dir / "plain/child.bin.part"));
}

TEST(VersionMarker, ReadExactlyAndRemovedByCachedWrite) {
    TempDir dir;
    const fs::path file = dir / "img/a.webp";
    // The marker sits beside the file; its name is the full file name with ".tmver" appended.
    EXPECT_EQ(versionMarkerPath(file), dir / "img/a.webp.tmver");

    writeFile(versionMarkerPath(file), "t1");
    EXPECT_FALSE(readVersionMarker(file).has_value()) << "the marker of a missing file is not read";

    writeFile(file, "old");
    EXPECT_EQ(readVersionMarker(file), "t1");
    writeFile(versionMarkerPath(file), "t1\n");
    EXPECT_NE(readVersionMarker(file), "t1") << "a trailing line break makes the marker differ";

    // writeCachedFile replaces the bytes and also deletes the marker.
    ASSERT_TRUE(writeCachedFile(file, "new"));
    EXPECT_EQ(readFile(file), "new");
    EXPECT_FALSE(fs::exists(versionMarkerPath(file)));
    removeVersionMarker(file);  // a missing marker is no error
}

TEST(RemoveStalePartFiles, RemovesOnlyOldPartFiles) {
    TempDir dir;
    // Setting the time 25 hours back puts these files past the 24-hour limit passed below, so they
    // count as stale.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(25);
    struct Case {
        const char* file;
        bool old;
        bool removed;
    } cases[] = {
        {"img/a.png.0123456789abcdef.part", true, true},
        {"img/deep/b.json.fedcba9876543210.part", true, true},
        {"img/c.png.0123456789abcdef.part", false, false},  // a write in progress
        {"img/a.png.part", true, true},                     // the fixed name of earlier versions
        {"img/d.png.part", true, false},                    // an asset that happens to end in ".part"
        {"img/e.png.0123456789ABCDEF.part", true, false},
        {"img/a.png", true, false},
    };
    for (const auto& c : cases) {
        writeFile(dir / c.file, "x");
        if (c.old) fs::last_write_time(dir / c.file, old);
    }
    // Three of the seven files go: the two old names carrying 16 lower-case hex digits and the old
    // a.png.part. The recent one, the upper-case one, d.png.part and the plain asset stay.
    EXPECT_EQ(removeStalePartFiles(dir.path(), std::chrono::hours(24)), 3);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.file), !c.removed) << c.file;
    // A missing root reports zero removals rather than failing.
    EXPECT_EQ(removeStalePartFiles(dir / "missing", std::chrono::hours(24)), 0);
}

TEST(ResolveUnderRoot, KeepsPathsInsideTheRoot) {
    TempDir dir;
    // The cache folder is never created in this test, so the expected paths come from
    // weakly_canonical, which accepts paths that do not exist.
    const fs::path root = fs::weakly_canonical(dir / "cache");
    struct Case {
        const char* relative;
        const char* expected;  // null: the path escapes
    } cases[] = {
        {"img/a.png", "img/a.png"},
        {"a/../b.png", "b.png"},
        {"not/yet/there.json", "not/yet/there.json"},
        {"../x", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"a/..", nullptr},
        {"/etc/passwd", nullptr},
        {"a/../../x", nullptr},
    };
    for (const auto& c : cases) {
        // An empty path, "." and "a/.." all resolve to the root itself and are refused like an
        // escape. An absolute path is refused too.
        const auto result = resolveUnderRoot(dir / "cache", c.relative);
        if (c.expected != nullptr) {
            ASSERT_TRUE(result.has_value()) << c.relative << ": " << result.error();
            EXPECT_EQ(*result, root / c.expected) << c.relative;
        } else {
            ASSERT_FALSE(result.has_value()) << c.relative;
            // The error message ends with the relative path exactly as it was given.
            EXPECT_EQ(result.error(), std::string("path resolves outside the root: ") + c.relative);
        }
    }
    // A root given with a trailing separator behaves the same.
    EXPECT_EQ(resolveUnderRoot(dir.path().string() + "/cache/", "img/a.png"), root / "img/a.png");
}

TEST(ResolveUnderRoot, LinkLeadingOutCountsAsOutside) {
    TempDir dir;
    fs::create_directories(dir / "cache");
    fs::create_directories(dir / "elsewhere");
    // The link's name lies inside the root, but it points to a sibling folder, so the check has to
    // follow links rather than only compare path text.
    fs::create_directory_symlink(dir / "elsewhere", dir / "cache/link");
    const auto result = resolveUnderRoot(dir / "cache", "link/secret.txt");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "path resolves outside the root: link/secret.txt");
}

TEST(EncodeUrlPath, KeepsOrdinaryPathsAndEscapesTheRest) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"img/characters/layers/manifest.json", "img/characters/layers/manifest.json"},
        {"a-b_c.d~e/F9", "a-b_c.d~e/F9"},
        {"a b?c#d%e&f", "a%20b%3Fc%23d%25e%26f"},
        {"caf\xC3\xA9.png", "caf%C3%A9.png"},
        {"..\\x", "..%5Cx"},
    };
    // Letters, digits, "-", "_", ".", "~" and "/" pass through unchanged. Any other byte,
    // including each UTF-8 byte and the backslash, becomes "%" followed by two upper-case hex
    // digits.
    for (const auto& c : cases) EXPECT_EQ(encodeUrlPath(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace talmire::assets
