/*
 * Runs the packaging script in tools/make-update-package on a small build folder and checks its
 * output from end to end. The feed.json it writes must parse into a release. The package that
 * release names must pass verifyPackage, and unpackPackage must turn it into a folder that
 * findInstall accepts. A tar listing then pins the mode of every entry, and a last run with a
 * version that is not all dotted numbers must fail.
 */
#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

#include "UpdateTestFiles.h"
#include "support/TempDir.h"
#include "windows/PackageArchive.h"
#include "windows/PackageDownload.h"
#include "windows/UpdateFeed.h"

namespace talmire::windows {
namespace {

using namespace testing;

// tools/make-update-package over a small stand-in build: its feed document offers a package
// that verifies, unpacks with the client's unpacker, and is an installed copy once unpacked.
TEST(MakeUpdatePackage, MakesAnInstallablePackageAndItsFeed) {
    auto made = testsupport::TempDir::create();
    ASSERT_TRUE(made) << made.error();
    const std::filesystem::path root = made->path(), build = root / "build", out = root / "feed";
    writeText(build / "talmire", "#!/bin/sh\necho talmire\n");
    std::filesystem::permissions(build / "talmire", std::filesystem::perms(0755));
    // This is the only place 1.2.3 appears before packing, so the version checks on the feed, the
    // file name and the install layout rely on the script reading it from here.
    writeText(build / "CMakeCache.txt", "CMAKE_PROJECT_VERSION:STATIC=1.2.3\n");
    writeText(root / "source-assets" / "fonts" / "a.ttf", "font bytes");
    // The assets are reached through a directory symlink and carry private modes (0700 and 0600);
    // the checks below expect real files with ordinary modes in the package.
    std::filesystem::permissions(root / "source-assets" / "fonts", std::filesystem::perms(0700));
    std::filesystem::permissions(root / "source-assets" / "fonts" / "a.ttf", std::filesystem::perms(0600));
    std::filesystem::create_directory_symlink(root / "source-assets", build / "assets_ui");

    auto packed = testsupport::runProgram({"bash", TALMIRE_SOURCE_DIR "/tools/make-update-package", build.string(),
                                           out.string()});
    ASSERT_TRUE(packed) << packed.error();

    // The feed is read from disk and the address only serves as the base the release's file name
    // is resolved against.
    auto release = parseUpdateFeed(readText(out / "feed.json"), "http://127.0.0.1:8080/downloads/linux/");
    // parseUpdateFeed can fail, or succeed with no release; both layers must hold here.
    ASSERT_TRUE(release && *release) << (release ? "empty feed" : release.error());
    EXPECT_EQ((*release)->version, "1.2.3");
    EXPECT_TRUE((*release)->fileName.starts_with("talmire-1.2.3-linux-")) << (*release)->fileName;
    const std::filesystem::path package = out / (*release)->fileName;
    ASSERT_TRUE(verifyPackage(package, **release));

    const std::filesystem::path installed = root / "Talmire";
    ASSERT_TRUE(unpackPackage(package, installed));
    EXPECT_EQ(readText(installed / "talmire"), "#!/bin/sh\necho talmire\n");
    EXPECT_EQ(readText(installed / "assets_ui" / "fonts" / "a.ttf"), "font bytes");
    // The symlink in the build must have been followed, so assets_ui arrives as a real folder.
    EXPECT_FALSE(std::filesystem::is_symlink(installed / "assets_ui"));
    struct stat info {};
    ASSERT_EQ(::stat((installed / "talmire").c_str(), &info), 0);
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    auto layout = findInstall(installed / "talmire");
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_EQ(layout->installDir, installed);
    EXPECT_EQ(layout->version, "1.2.3");

    // Ordinary modes throughout, the package's own folder included, whatever the build had:
    // unpacked with tar, it is an ordinary install folder too.
    auto listing = testsupport::ChildProcess::start({"tar", "-tvzf", package.string()});
    ASSERT_TRUE(listing) << listing.error();
    std::map<std::string, std::string> modes;
    // Each tar -tv line starts with the ten-character mode and ends with the path, so a line for
    // ./talmire ending in "./talmire" maps that path to "-rwxr-xr-x".
    while (auto line = listing->readLine())
        modes[line->substr(line->rfind(' ') + 1)] = line->substr(0, 10);
    // CMakeCache.txt is absent and talmire.installed is present, so the script picks what to pack
    // and adds the install marker itself.
    EXPECT_EQ(modes, (std::map<std::string, std::string>{{"./", "drwxr-xr-x"},
                                                          {"./assets_ui/", "drwxr-xr-x"},
                                                          {"./assets_ui/fonts/", "drwxr-xr-x"},
                                                          {"./assets_ui/fonts/a.ttf", "-rw-r--r--"},
                                                          {"./talmire", "-rwxr-xr-x"},
                                                          {"./talmire.installed", "-rw-r--r--"}}));

    // parseVersion refuses this same string in UpdateFeedTest; the script must exit with a failure
    // for it.
    auto refused = testsupport::runProgram({"bash", TALMIRE_SOURCE_DIR "/tools/make-update-package", build.string(),
                                            out.string(), "--version", "1.2-beta"});
    EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace talmire::windows
