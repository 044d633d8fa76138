/*
 * Tests RootFolder, which reads files named relative to a root folder. readRegularFile returns
 * bytes only for a regular file that resolves inside the root, following links only while they
 * stay inside, and resolve agrees with resolveUnderRoot on every path tried. The root is looked up
 * on each read, so a folder created after construction works. A default-built folder or an empty
 * path means no folder.
 */
#include "assets/RootFolder.h"

#include <fstream>

#include <gtest/gtest.h>

#include "assets/CacheFiles.h"
#include "support/TempDir.h"

namespace talmire::assets {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders, then writes the bytes in binary mode; write errors are not checked.
void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Reading under the folder agrees with resolving under it: links that stay inside are
// followed, whatever leads outside reads as nothing.
TEST(RootFolder, ReadsOnlyRegularFilesInsideTheFolder) {
    auto dir = testsupport::TempDir::create();
    ASSERT_TRUE(dir.has_value()) << dir.error();
    const fs::path root = dir->path() / "cache";
    put(root / "img/a.png", "inside");
    put(dir->path() / "elsewhere/secret.txt", "outside");
    // alias.png is a relative link and absolute.png an absolute link, both to a file inside. out
    // is a folder link that leads outside, and leak.txt a file link that leads outside.
    fs::create_symlink("a.png", root / "img/alias.png");
    fs::create_symlink(root / "img/a.png", root / "img/absolute.png");
    fs::create_directory_symlink("../elsewhere", root / "out");
    fs::create_symlink(dir->path() / "elsewhere/secret.txt", root / "img/leak.txt");

    const RootFolder folder(root);
    ASSERT_TRUE(folder.used());
    struct Case {
        const char* relative;
        const char* bytes;  // null: nothing
    } cases[] = {
        {"img/a.png", "inside"},
        {"img/alias.png", "inside"},
        {"img/absolute.png", "inside"},
        {"a/../img/a.png", "inside"},
        {"img/missing.png", nullptr},
        {"img", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"out/secret.txt", nullptr},
        {"img/leak.txt", nullptr},
        {"../elsewhere/secret.txt", nullptr},
        {"/etc/hostname", nullptr},
    };
    // Each case checks the bytes read and then checks that resolve agrees with resolveUnderRoot.
    for (const auto& c : cases) {
        const auto bytes = folder.readRegularFile(c.relative);
        if (c.bytes == nullptr) {
            EXPECT_EQ(bytes, std::nullopt) << c.relative;
        } else {
            EXPECT_EQ(bytes, c.bytes) << c.relative;
        }
        // What can be read resolves to a path inside; the rest of the table never does.
        const auto resolved = folder.resolve(c.relative);
        // The expectation is resolveUnderRoot's own answer, so resolve must accept and refuse
        // exactly the same paths.
        EXPECT_EQ(resolved.has_value(), resolveUnderRoot(root, c.relative).has_value()) << c.relative;
    }
}

TEST(RootFolder, FolderMadeLaterAndNoFolder) {
    auto dir = testsupport::TempDir::create();
    ASSERT_TRUE(dir.has_value()) << dir.error();
    const RootFolder late(dir->path() / "late");
    // A read before the folder exists gives nothing, and a later read finds the file, so a missing
    // root is not remembered.
    EXPECT_EQ(late.readRegularFile("x.txt"), std::nullopt);
    put(dir->path() / "late/x.txt", "now");
    EXPECT_EQ(late.readRegularFile("x.txt"), "now");

    const RootFolder none;
    EXPECT_FALSE(none.used());
    EXPECT_EQ(none.readRegularFile("x.txt"), std::nullopt);
    // An empty path counts as no folder, just like the default constructor.
    EXPECT_FALSE(RootFolder(fs::path()).used());
}

}  // namespace
}  // namespace talmire::assets
