/*
 * Tests unpackPackage and openVerifiedPackage against gzip tar archives made in two ways.
 * packFolder packs a real folder, and writeTarGz writes hand-built TarEntry headers, so oversized,
 * malformed or hostile archives can be produced. Each test works in the fixture's own TempDir,
 * reached through the path helper.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "UpdateTestFiles.h"
#include "assets/Sha256.h"
#include "support/TempDir.h"
#include "windows/PackageArchive.h"
#include "windows/PackageDownload.h"

namespace talmire::windows {
namespace {

using namespace testing;

class PackageArchiveTest : public ::testing::Test {
protected:
    // Resolves a relative name inside this test's temporary folder.
    std::filesystem::path path(const char* name) const { return temp.path() / name; }

    testsupport::TempDir temp;
};

TEST_F(PackageArchiveTest, UnpacksWhatTarPacked) {
    writeText(path("src/talmire"), "#!/bin/sh\n");
    // Gives the executable mode 0755, so the check below can see the recorded mode restored.
    std::filesystem::permissions(path("src/talmire"), std::filesystem::perms(0755));
    writeText(path("src/assets_ui/fonts/a.ttf"), std::string(70000, 'f'));
    writeText(path("src/assets_ui/empty.txt"), "");
    std::filesystem::create_directories(path("src/cache/empty-folder"));
    // Private folders, as a temporary folder is: tar records them so.
    std::filesystem::permissions(path("src"), std::filesystem::perms(0700));
    std::filesystem::permissions(path("src/cache"), std::filesystem::perms(0700));
    packFolder(path("src"), path("p.tar.gz"));

    auto unpacked = unpackPackage(path("p.tar.gz"), path("out"));
    ASSERT_TRUE(unpacked) << unpacked.error();
    EXPECT_EQ(readText(path("out/talmire")), "#!/bin/sh\n");
    EXPECT_EQ(readText(path("out/assets_ui/fonts/a.ttf")), std::string(70000, 'f'));
    EXPECT_TRUE(std::filesystem::is_regular_file(path("out/assets_ui/empty.txt")));
    EXPECT_TRUE(std::filesystem::is_directory(path("out/cache/empty-folder")));
    struct stat info {};
    ASSERT_EQ(::stat(path("out/talmire").c_str(), &info), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat(path("out/assets_ui/empty.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // Folders are made as any new folder is, whatever the archive recorded.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    // The umask is read by setting it to 0 and restoring it at once. Folders are expected to have
    // 0777 minus the umask, for example 0755 under umask 022, not the 0700 that tar recorded.
    for (const char* folder : {"out", "out/cache"}) {
        ASSERT_EQ(::stat(path(folder).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0777u & ~umask) << folder;
    }
}

// What is unpacked is what was verified: the file is read through the descriptor that was
// checked, so replacing the file under its name afterwards changes nothing.
TEST_F(PackageArchiveTest, UnpacksTheVerifiedFileNotWhatIsUnderItsNameLater) {
    writeText(path("good/talmire"), "good");
    packFolder(path("good"), path("p.tar.gz"));
    writeText(path("swapped/talmire"), "swapped");
    packFolder(path("swapped"), path("swapped.tar.gz"));
    // The release carries the archive's real size and SHA-256, so verification passes against the
    // file as first written.
    const UpdateRelease release{"1.0", "p.tar.gz", "", std::filesystem::file_size(path("p.tar.gz")),
                                *assets::sha256OfFile(path("p.tar.gz"))};

    auto verified = openVerifiedPackage(path("p.tar.gz"), release);
    ASSERT_TRUE(verified) << verified.error();
    // Replaces the file under the verified name after openVerifiedPackage has already checked it.
    std::filesystem::rename(path("swapped.tar.gz"), path("p.tar.gz"));
    ASSERT_TRUE(unpackPackage(verified->get(), path("out")));
    EXPECT_EQ(readText(path("out/talmire")), "good");

    // The name now holds other bytes, so opening and verifying it again fails, and so does opening
    // a symbolic link to it.
    EXPECT_FALSE(openVerifiedPackage(path("p.tar.gz"), release));
    std::filesystem::create_symlink(path("p.tar.gz"), path("link.tar.gz"));
    EXPECT_FALSE(openVerifiedPackage(path("link.tar.gz"), release));
}

// A 120-character folder does not fit tar's 100-byte name field, so writeTarGz places it in the
// prefix field, the fifth TarEntry member, and unpacking must join prefix and name.
TEST_F(PackageArchiveTest, LongNamesUseThePrefixField) {
    const std::string folder(120, 'd');
    writeTarGz(path("p.tar.gz"), {{"file.txt", '0', "deep", 0644, folder}});
    ASSERT_TRUE(unpackPackage(path("p.tar.gz"), path("out")));
    EXPECT_EQ(readText(path("out") / folder / "file.txt"), "deep");
}

// What a package unpacks is counted as it goes, each file as its 4 KiB blocks and each folder
// made, named or on the way to a file, as one: an entry that would pass the cap is refused
// before any folder or byte of it is made.
TEST_F(PackageArchiveTest, UnpacksNothingPastItsCap) {
    // 64 KiB is sixteen 4 KiB units.
    constexpr std::uint64_t kCap = 64 * 1024;
    // Builds count empty entries of one type ('0' file, '5' folder), each named e0, e1, ... under
    // an optional folder prefix.
    const auto many = [](char type, int count, const std::string& folder = "") {
        std::vector<TarEntry> entries;
        for (int i = 0; i < count; ++i) entries.push_back({folder + "e" + std::to_string(i), type});
        return entries;
    };
    // Worked units against the cap of 16. 60 KiB plus 4096 bytes is 15 + 1 = 16, but 4097 bytes
    // needs a second block, giving 17. Each empty file counts as 1, so 17 of them exceed the cap.
    // Fourteen files under a/b/ are 14 + 2 folders = 16. A file seven folders deep is 8, twice 16,
    // while eight deep is 9, twice 18. Folder entries eight and nine deep give 8 + 9 = 17.
    struct Case {
        const char* why;
        std::vector<TarEntry> entries;
        bool unpacks;
    } cases[] = {
        {"up to the cap", {{"a", '0', std::string(60 * 1024, 'a')}, {"b", '0', std::string(4096, 'b')}}, true},
        {"a byte past it", {{"a", '0', std::string(60 * 1024, 'a')}, {"b", '0', std::string(4097, 'b')}}, false},
        {"declared as gigabytes, none of it sent", {{"a", '0', "", 0644, "", std::uint64_t{4} << 30}}, false},
        {"sixteen empty files", many('0', 16), true},
        {"seventeen empty files", many('0', 17), false},
        {"seventeen folders", many('5', 17), false},
        {"fourteen files in two new folders", many('0', 14, "a/b/"), true},
        {"fifteen files in two new folders", many('0', 15, "a/b/"), false},
        {"two files, each seven new folders deep", {{"a/b/c/d/e/f/g/x", '0'}, {"h/i/j/k/l/m/n/y", '0'}}, true},
        {"two files, each eight new folders deep", {{"a/b/c/d/e/f/g/h/x", '0'}, {"i/j/k/l/m/n/o/p/y", '0'}}, false},
        {"a folder entry eight new folders deep, twice", {{"a/b/c/d/e/f/g/h", '5'}, {"i/j/k/l/m/n/o/p/q", '5'}}, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto archive = path("capped.tar.gz");
        const auto out = temp.path() / ("capped" + std::to_string(index++));
        writeTarGz(archive, c.entries);
        auto unpacked = unpackPackage(archive, out, kCap);
        EXPECT_EQ(unpacked.has_value(), c.unpacks) << c.why;
        if (!unpacked) {
            EXPECT_NE(unpacked.error().find("more than 65536 bytes"), std::string::npos) << unpacked.error();
        }
        // Even when refused, the regular-file bytes plus 4096 for each folder made must stay
        // within the cap.
        std::uint64_t written = 0, folders = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
            if (entry.is_regular_file()) written += entry.file_size();
            if (entry.is_directory()) ++folders;
        }
        EXPECT_LE(written + folders * 4096, kCap) << c.why;
        // Only the "a byte past it" case reaches this: its first entry was written whole before
        // the second was refused, and nothing is rolled back.
        if (!c.unpacks && c.entries.size() == 2 && folders == 0) {
            EXPECT_EQ(written, 60u * 1024) << c.why << ": the entry past the cap";
        }
    }
}

// However little they would take, a package of more entries or deeper paths than the client's
// own packages ever approach is refused.
TEST_F(PackageArchiveTest, RefusesPackagesOfTooManyEntriesOrTooDeepPaths) {
    // deep(n) is a path of n names: folders d1 to d(n-1) followed by "file".
    const auto deep = [](int names) {
        std::string path;
        for (int i = 1; i < names; ++i) path += "d" + std::to_string(i) + "/";
        return path + "file";
    };
    // Entries naming the package's own folder make nothing: only their number counts.
    const auto entries = [](std::uint64_t count) {
        // count-1 "./" entries plus one file gives exactly count entries.
        std::vector<TarEntry> list(count - 1, TarEntry{"./", '5'});
        list.push_back({"file", '0', "x"});
        return list;
    };
    // The prefix case drops "/file", five characters, from deep(16), leaving d1 to d15 as the
    // prefix. With "d17/file" as the name, that is 15 + 2 = 17 names.
    struct Case {
        const char* why;
        std::vector<TarEntry> entries;
        const char* errorText;  // null: unpacks
    } cases[] = {
        {"a path 16 names deep", {{deep(16), '0', "x"}}, nullptr},
        {"a path 17 names deep", {{deep(17), '0', "x"}}, "more than 16 names deep"},
        {"a folder 17 names deep", {{deep(17), '5'}}, "more than 16 names deep"},
        {"17 names deep through the prefix field", {{"d17/file", '0', "x", 0644, deep(16).substr(0, deep(16).size() - 5)}},
         "more than 16 names deep"},
        {"10000 entries", entries(kMaxPackageEntries), nullptr},
        {"10001 entries", entries(kMaxPackageEntries + 1), "more than 10000 entries"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto out = temp.path() / ("limits" + std::to_string(index++));
        writeTarGz(path("limits.tar.gz"), c.entries);
        auto unpacked = unpackPackage(path("limits.tar.gz"), out);
        EXPECT_EQ(unpacked.has_value(), c.errorText == nullptr) << c.why;
        if (!unpacked) {
            EXPECT_NE(unpacked.error().find(c.errorText ? c.errorText : ""), std::string::npos) << unpacked.error();
            // The absence of d1 shows that a deep path is refused before any of its folders is
            // made.
            EXPECT_FALSE(std::filesystem::exists(out / "d1")) << c.why;
        }
    }
}

TEST_F(PackageArchiveTest, RefusesUnsafeOrDamagedArchives) {
    struct Case {
        const char* why;
        std::vector<TarEntry> entries;
        // endMarker false leaves out the two zero blocks that end a tar stream.
        bool endMarker = true;
    } cases[] = {
        {"parent step", {{"../evil", '0', "x"}}},
        {"parent step inside", {{"a/../../evil", '0', "x"}}},
        {"absolute path", {{"/tmp/evil", '0', "x"}}},
        {"symbolic link", {{"link", '2'}}},
        {"hard link", {{"link", '1'}}},
        {"device", {{"dev", '3'}}},
        {"pax header", {{"pax", 'x', "30 path=something/long/enough\n"}}},
        {"no end marker", {{"a.txt", '0', "x"}}, false},
        {"nothing in it", {}},
        {"a file twice", {{"a.txt", '0', "x"}, {"a.txt", '0', "y"}}},
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto archive = path("bad.tar.gz");
        const auto out = temp.path() / ("out" + std::to_string(index++));
        writeTarGz(archive, c.entries, c.endMarker);
        auto unpacked = unpackPackage(archive, out);
        EXPECT_FALSE(unpacked) << c.why;
        // "../evil" and "a/../../evil" would both land beside the output folder.
        EXPECT_FALSE(std::filesystem::exists(out.parent_path() / "evil")) << c.why;
    }

    // Plain text is not gzip data and must be refused.
    writeText(path("notgzip.tar.gz"), "this is not an archive at all");
    EXPECT_FALSE(unpackPackage(path("notgzip.tar.gz"), path("out-text")));

    // A header whose checksum does not match.
    writeTarGz(path("ok.tar.gz"), {{"a.txt", '0', "x"}});
    // Reads the first 2048 decompressed bytes, that is the header, one data block and the two end
    // blocks. It then changes the name's first byte so the stored header checksum no longer
    // matches, and compresses the bytes again.
    gzFile in = gzopen(path("ok.tar.gz").c_str(), "rb");
    std::string bytes(2048, '\0');
    bytes.resize(static_cast<std::size_t>(gzread(in, bytes.data(), 2048)));
    gzclose(in);
    bytes[0] = 'b';
    gzFile out = gzopen(path("damaged.tar.gz").c_str(), "wb");
    gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(out);
    EXPECT_FALSE(unpackPackage(path("damaged.tar.gz"), path("out-damaged")));

    // An existing destination is never unpacked into.
    std::filesystem::create_directories(path("existing"));
    // A destination that already exists is refused, and nothing is written into it.
    EXPECT_FALSE(unpackPackage(path("ok.tar.gz"), path("existing")));
    EXPECT_FALSE(std::filesystem::exists(path("existing/a.txt")));
}

}  // namespace
}  // namespace talmire::windows
