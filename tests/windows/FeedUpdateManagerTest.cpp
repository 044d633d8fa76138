/*
 * Tests for the Linux feed updater, driven against a development server that serves a feed folder
 * as JSON plus one package file. The fixture installs only a version marker, points a config at
 * the server, at an install folder and at a download folder, and rewrites the feed between checks.
 * The tests walk the path a release takes: checkForUpdates compares the feed with the marker,
 * downloadUpdate fetches the package in ranges and checks its size and SHA-256, and applyAfterExit
 * unpacks it into an "install.update" folder beside the install. Other tests call downloadPackage
 * directly with a small range size, script server replies, and run the FrameworkUpdater state
 * machine over the same manager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <unistd.h>

#include "UpdateTestFiles.h"
#include "assets/Sha256.h"
#include "net/BeastHttpClient.h"
#include "support/DevServer.h"
#include "support/Patience.h"
#include "support/TempDir.h"
#include "support/TestCa.h"
#include "windows/FeedUpdateManager.h"
#include "windows/FrameworkUpdater.h"
#include "windows/PackageDownload.h"

namespace talmire::windows {
namespace {

using namespace testing;
using app::UpdateState;

// Seeded with a fixed value, so every call with the same size gives the same bytes and failures
// can be reproduced.
std::string randomBytes(std::size_t size) {
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

// An installed copy (just its marker; nothing is started) and the development server serving
// a feed folder.
class FeedUpdateManagerTest : public ::testing::Test {
protected:
    // Every test starts from an installed 0.8.2 and an empty feed folder, so a check fails with
    // HTTP 404 until something is published.
    void SetUp() override {
        feedDir = temp.path() / "feed";
        std::filesystem::create_directories(feedDir);
        // The marker beside the executable is what the manager reads as the installed version,
        // here "0.8.2".
        writeText(temp.path() / "install" / kInstallMarkerName, "0.8.2\n");
        auto started = testsupport::DevServer::start({.extraArgs = {"--updates", feedDir.string()}});
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
    }

    FeedUpdateConfig config() const {
        // The executable sits in the install folder, so its marker and the "install.update"
        // staging folder are found next to it.
        return {server->baseUrl() + "/downloads/linux/", temp.path() / "install" / "talmire", downloads(),
                net::systemCaFile()};
    }
    // Packages and their ".part" files land here, and this is the folder the clean-up is checked
    // against.
    std::filesystem::path downloads() const { return temp.path() / "data" / "updates"; }

    // Publishes `bytes` as the package and a feed naming it with these size and digest.
    void publish(const std::string& version, const std::string& bytes, std::optional<std::uint64_t> size = {},
                 std::optional<std::string> sha256 = {}) {
        // Each call overwrites the same package and feed files, so a test can publish several
        // releases in a row against one manager.
        writeText(feedDir / "talmire.tar.gz", bytes);
        writeText(feedDir / "feed.json", nlohmann::json{{"version", version},
                                                        {"file", "talmire.tar.gz"},
                                                        {"size", size.value_or(bytes.size())},
                                                        {"sha256", sha256.value_or(assets::fileSha256(bytes))}}
                                             .dump());
    }

    // EXPECT rather than ASSERT because gtest's ASSERT only works in void functions; callers
    // ASSERT_TRUE on the returned pointer, which is null on failure.
    std::unique_ptr<UpdateManager> manager() {
        auto made = FeedUpdateManager::create(config());
        EXPECT_TRUE(made) << made.error();
        return made ? std::move(*made) : nullptr;
    }

    std::vector<std::filesystem::path> downloadedFiles() const {
        std::vector<std::filesystem::path> files;
        // The download folder exists only once something has been written there; a missing folder
        // counts as holding no files.
        if (std::filesystem::exists(downloads()))
            for (const auto& entry : std::filesystem::directory_iterator(downloads())) files.push_back(entry.path());
        return files;
    }

    testsupport::TempDir temp;
    std::filesystem::path feedDir;
    std::unique_ptr<testsupport::DevServer> server;
};

TEST_F(FeedUpdateManagerTest, NoNewerReleaseOrAnEmptyFeed) {
    auto layer = manager();
    ASSERT_TRUE(layer);
    struct Case {
        const char* version;
        CheckOutcome outcome;
    } cases[] = {{"0.8.2", CheckOutcome::NoUpdate}, {"0.8.1", CheckOutcome::NoUpdate}, {"0.8", CheckOutcome::NoUpdate},
                 {"0.8.2.0", CheckOutcome::NoUpdate}, {"0.8.10", CheckOutcome::UpdateAvailable},
                 {"1", CheckOutcome::UpdateAvailable}};
    // One manager serves all cases, so each check must read the feed afresh rather than keep a
    // result.
    for (const auto& c : cases) {
        publish(c.version, "bytes");
        auto checked = layer->checkForUpdates();
        ASSERT_TRUE(checked) << checked.error();
        EXPECT_EQ(checked->outcome, c.outcome) << c.version;
    }
    // A feed with no version is reported as FeedEmpty, which is a successful check and not an
    // error.
    writeText(feedDir / "feed.json", "{}");
    auto empty = layer->checkForUpdates();
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(empty->outcome, CheckOutcome::FeedEmpty);
}

TEST_F(FeedUpdateManagerTest, NewerReleaseIsDownloadedInRangesAndVerified) {
    // 9437307 bytes, so 4 MiB ranges give two full ranges and a short third one of 1048699 bytes.
    const std::string bytes = randomBytes(9 * 1024 * 1024 + 123);
    publish("0.9.0", bytes);
    auto layer = manager();
    ASSERT_TRUE(layer);
    auto checked = layer->checkForUpdates();
    ASSERT_TRUE(checked) << checked.error();
    ASSERT_EQ(checked->outcome, CheckOutcome::UpdateAvailable);
    EXPECT_EQ(checked->info.installedVersion, "0.8.2");
    EXPECT_EQ(checked->info.release.version, "0.9.0");
    // A bare file name in the feed is resolved against the feed URL.
    EXPECT_EQ(checked->info.release.url, server->baseUrl() + "/downloads/linux/talmire.tar.gz");

    // What earlier downloads left: an older package, a stopped download, and one that may
    // still be running in another client.
    writeText(downloads() / "talmire-0.8.1.tar.gz", "old package");
    // Named like a part file of process 77; its time is set to 25 hours back so it counts as
    // stopped and is removed.
    writeText(downloads() / "talmire.tar.gz.77-0.part", "stopped");
    std::filesystem::last_write_time(downloads() / "talmire.tar.gz.77-0.part",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(25));
    // Left with the current time, so it may belong to a download still running and must survive
    // the clean-up.
    writeText(downloads() / "talmire.tar.gz.78-0.part", "running");

    std::vector<unsigned> progress;
    // Clears the server's request log so that only the ranges of this download are counted below.
    ASSERT_TRUE(server->reset());
    auto downloaded = layer->downloadUpdate(checked->info, [&](unsigned p) {
        progress.push_back(p);
        return true;
    });
    ASSERT_TRUE(downloaded) << downloaded.error();
    auto files = downloadedFiles();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::filesystem::path>{downloads() / "talmire.tar.gz",
                                                         downloads() / "talmire.tar.gz.78-0.part"}));
    EXPECT_TRUE(readText(downloads() / "talmire.tar.gz") == bytes);
    // Progress is the share of bytes written, rounded down: 4194304 of 9437307 is 44, 8388608 of
    // 9437307 is 88, then 100 at the end.
    EXPECT_EQ(progress, (std::vector<unsigned>{0, 44, 88, 100}));

    auto requests = server->requests();
    ASSERT_TRUE(requests);
    // Three ranges of 4194304 bytes cover the file; the last one ends at byte 9437306, the final
    // byte.
    ASSERT_EQ(requests->size(), 3u);
    EXPECT_EQ(testsupport::DevServer::headerValues((*requests)[0], "Range"),
              std::vector<std::string>{"bytes=0-4194303"});
    EXPECT_EQ(testsupport::DevServer::headerValues((*requests)[2], "Range"),
              std::vector<std::string>{"bytes=8388608-9437306"});
}

// The clean-up after a download removes only what the updater made: its packages and their
// ".part" files, by the updater's own names, regular files only, never through a link. A
// download folder that is a link to someone's folder is refused and nothing there is touched.
TEST_F(FeedUpdateManagerTest, CleanUpRemovesOnlyWhatTheUpdaterMade) {
    publish("0.9.0", randomBytes(50000));
    auto layer = manager();
    ASSERT_TRUE(layer);
    auto checked = layer->checkForUpdates();
    ASSERT_TRUE(checked && checked->outcome == CheckOutcome::UpdateAvailable);
    // Names only, one level deep, so links and folders show up as entries but are never followed.
    const auto namesIn = [](const std::filesystem::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
        return names;
    };

    const std::filesystem::path mine = temp.path() / "mine";
    const std::set<std::string> myFiles{"notes.txt", "photos.tar.gz", "talmire-0.8.1.tar.gz"};
    for (const auto& name : myFiles) writeText(mine / name, "the user's " + name);
    std::filesystem::create_directories(downloads().parent_path());
    // The download folder itself is made a link to the user's folder; the download must stop
    // before writing or removing anything there.
    std::filesystem::create_directory_symlink(mine, downloads());
    auto linked = layer->downloadUpdate(checked->info, {});
    ASSERT_FALSE(linked);
    EXPECT_NE(linked.error().find("is a link"), std::string::npos) << linked.error();
    EXPECT_EQ(namesIn(mine), myFiles);
    for (const auto& name : myFiles) EXPECT_EQ(readText(mine / name), "the user's " + name);

    // Removes just the link, not the folder it points to.
    std::filesystem::remove(downloads());
    struct Case {
        const char* name;
        bool removed;
    } cases[] = {
        {"talmire-0.8.1.tar.gz", true},            // an older package
        {"talmire.tar.gz.77-0.part", true},        // a download stopped a day ago
        {"notes.txt", false},
        {"backup.tar.gz", false},
        {"talmire-notes.txt", false},
        {"talmire.tar.gz.part", false},
        {"talmire.tar.gz.7x-0.part", false},
        {"talmire-0.8.1.tar.gz.1-2.part.txt", false},
    };
    // Every case file is over a day old, so age alone does not decide; only the name pattern does.
    const auto dayOld = std::filesystem::file_time_type::clock::now() - std::chrono::hours(25);
    for (const auto& c : cases) {
        writeText(downloads() / c.name, c.name);
        std::filesystem::last_write_time(downloads() / c.name, dayOld);
    }
    // Fresh, so it is kept even though its name matches the part-file pattern.
    writeText(downloads() / "talmire.tar.gz.78-0.part", "may still be written by another client");
    // Links and a folder that carry updater names are kept, and the user's files behind the links
    // stay unchanged.
    std::filesystem::create_symlink(mine / "notes.txt", downloads() / "talmire-0.7.0.tar.gz");
    std::filesystem::create_directory_symlink(mine, downloads() / "talmire-0.6.0.tar.gz.5-0.part");
    std::filesystem::create_directories(downloads() / "talmire-0.5.0.tar.gz");

    auto downloaded = layer->downloadUpdate(checked->info, {});
    ASSERT_TRUE(downloaded) << downloaded.error();
    const auto left = namesIn(downloads());
    // Kept names include a bare ".part" without a writer number, a non-numeric number "7x", and
    // names with extra text after ".part".
    for (const auto& c : cases) EXPECT_EQ(left.contains(c.name), !c.removed) << c.name;
    for (const char* kept : {"talmire.tar.gz", "talmire.tar.gz.78-0.part", "talmire-0.7.0.tar.gz",
                             "talmire-0.6.0.tar.gz.5-0.part", "talmire-0.5.0.tar.gz"})
        EXPECT_TRUE(left.contains(kept)) << kept;
    EXPECT_EQ(namesIn(mine), myFiles);
    for (const auto& name : myFiles) EXPECT_EQ(readText(mine / name), "the user's " + name);
}

TEST_F(FeedUpdateManagerTest, PackagesThatDoNotMatchTheFeedAreRefused) {
    // 300000 bytes; each case serves something that differs from what the feed announces.
    const std::string bytes = randomBytes(300000);
    struct Case {
        const char* why;
        std::string served;
        std::uint64_t size;
        std::string sha256;
        const char* errorText;
    } cases[] = {
        {"wrong SHA-256", bytes, bytes.size(), assets::fileSha256("other"), "SHA-256 does not match"},
        {"truncated on the server", bytes.substr(0, 200000), bytes.size(), assets::fileSha256(bytes),
         "the package on the server has 200000 bytes"},
        {"longer on the server", bytes + "tail", bytes.size(), assets::fileSha256(bytes),
         "the package on the server has 300004 bytes"},
    };
    auto layer = manager();
    ASSERT_TRUE(layer);
    for (const auto& c : cases) {
        // The feed's size and digest are given explicitly, so they can disagree with the bytes
        // actually served.
        publish("0.9.0", c.served, c.size, c.sha256);
        auto checked = layer->checkForUpdates();
        ASSERT_TRUE(checked && checked->outcome == CheckOutcome::UpdateAvailable) << c.why;
        auto downloaded = layer->downloadUpdate(checked->info, {});
        ASSERT_FALSE(downloaded) << c.why;
        EXPECT_NE(downloaded.error().find(c.errorText), std::string::npos) << c.why << ": " << downloaded.error();
        // A refused package leaves neither the package nor its part file behind.
        EXPECT_TRUE(downloadedFiles().empty()) << c.why;
        // Nothing unverified is ever applied.
        auto applied = layer->applyAfterExit(checked->info.release, {}, {});
        EXPECT_FALSE(applied) << c.why;
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "install.update")) << c.why;
    }
}

TEST_F(FeedUpdateManagerTest, DroppedTransferAndSmallRangesFailCleanly) {
    const std::string bytes = randomBytes(50000);
    publish("0.9.0", bytes);
    auto layer = manager();
    ASSERT_TRUE(layer);
    auto checked = layer->checkForUpdates();
    ASSERT_TRUE(checked);

    // The server closes the connection on every package request, so the download fails after its
    // part file may already exist.
    ASSERT_TRUE(server->respond({{"method", "GET"}, {"path", "/downloads/linux/talmire.tar.gz"}, {"action", "close"}}));
    auto dropped = layer->downloadUpdate(checked->info, {});
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(downloadedFiles().empty());

    // A second range that goes wrong, after the first one was written.
    net::BeastHttpClient http(net::systemCaFile());
    // The first range, bytes 0 to 9999, succeeds with a 206 reply, and the second gets a 500; the
    // part file holding the first range must be removed.
    ASSERT_TRUE(server->respond({{"method", "GET"}, {"path", "/downloads/linux/talmire.tar.gz"}, {"times", 1},
                                 {"status", 206}, {"headers", {{"Content-Range", "bytes 0-9999/50000"}}},
                                 {"bodyBytes", 10000}}));
    ASSERT_TRUE(server->respond({{"method", "GET"}, {"path", "/downloads/linux/talmire.tar.gz"}, {"status", 500}}));
    // The last argument is the range size, here 10000 bytes, so 50000 bytes take five requests.
    auto failed = downloadPackage(http, checked->info.release, downloads(), {}, 10000);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("HTTP 500"), std::string::npos) << failed.error();
    EXPECT_TRUE(downloadedFiles().empty());

    // The same in small ranges, all served.
    std::vector<unsigned> progress;
    auto whole = downloadPackage(
        http, checked->info.release, downloads(),
        [&](unsigned p) {
            progress.push_back(p);
            return true;
        },
        10000);
    ASSERT_TRUE(whole) << whole.error();
    // Five ranges of 10000 bytes in 50000 give progress steps of 20, after the 0 reported before
    // the first one.
    EXPECT_EQ(progress, (std::vector<unsigned>{0, 20, 40, 60, 80, 100}));
}

TEST_F(FeedUpdateManagerTest, TheInstalledVersionIsTheOneItsMarkerRecords) {
    // A copy packaged as 0.9.0 from a build of another version is 0.9.0 to the updater.
    writeText(temp.path() / "install" / kInstallMarkerName, "0.9.0\n");
    auto layer = manager();
    ASSERT_TRUE(layer);
    for (const auto& [offered, outcome] : {std::pair{"0.9.0", CheckOutcome::NoUpdate},
                                           std::pair{"0.9.1", CheckOutcome::UpdateAvailable}}) {
        publish(offered, "bytes");
        auto checked = layer->checkForUpdates();
        ASSERT_TRUE(checked) << checked.error();
        EXPECT_EQ(checked->outcome, outcome) << offered;
        if (outcome == CheckOutcome::UpdateAvailable) {
            EXPECT_EQ(checked->info.installedVersion, "0.9.0");
        }
    }

    // Grows "1" by ".0" until it reaches 301 characters, a marker longer than any accepted one.
    std::string tooLong = "1";
    while (tooLong.size() < 300) tooLong += ".0";
    // An empty marker, a leading blank line, a suffix after the numbers and an overlong version
    // all make create fail.
    for (const std::string& marker : {std::string(), std::string("\n0.9.0\n"), std::string("0.9.0-beta\n"), tooLong}) {
        writeText(temp.path() / "install" / kInstallMarkerName, marker);
        auto made = FeedUpdateManager::create(config());
        ASSERT_FALSE(made) << marker;
        EXPECT_NE(made.error().find("not properly installed"), std::string::npos) << made.error();
    }
}

// A version recorded as failed here is not offered again: for good when the copy could not
// start (as every record of an older client says), until a day has passed when the machine
// could not start it.
TEST_F(FeedUpdateManagerTest, AFailedVersionIsOfferedAgainOnlyAsItsRecordAllows) {
    publish("0.9.0", "bytes");
    auto layer = manager();
    ASSERT_TRUE(layer);
    // Taken once, so every record's time is measured from the same instant.
    const auto now = std::chrono::system_clock::now();
    const auto secondsAgo = [&](std::chrono::hours ago) {
        // Times in the record are written as whole seconds since the epoch.
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>((now - ago).time_since_epoch()).count());
    };
    struct Case {
        const char* why;
        std::string record;
        bool offered;
    } cases[] = {
        {"an older client's record", "0.9.0\n", false},
        {"the copy failed", "0.9.0\nsomething else\n", false},
        {"the machine failed an hour ago", "0.9.0\nmachine " + secondsAgo(std::chrono::hours(1)) + "\n", false},
        {"the machine failed a day ago", "0.9.0\nmachine " + secondsAgo(std::chrono::hours(25)) + "\n", true},
        {"the machine failed a day ahead of the clock", "0.9.0\nmachine " + secondsAgo(-std::chrono::hours(25)) + "\n",
         true},
        {"the machine failed, at no readable time", "0.9.0\nmachine soon\n", false},
        {"another version failed", "0.8.9\n", true},
    };
    for (const auto& c : cases) {
        // The record sits beside the marker in the install folder and is read again on each check.
        writeText(temp.path() / "install" / kFailedUpdateName, c.record);
        auto checked = layer->checkForUpdates();
        ASSERT_TRUE(checked) << checked.error();
        EXPECT_EQ(checked->outcome, c.offered ? CheckOutcome::UpdateAvailable : CheckOutcome::NoUpdate) << c.why;
    }
}

// The package is installed as the version its marker records, and the next start compares
// the feed against that: a package that is not newer than the installed copy, or that would
// be installed as another version than the feed offered, would update again after every
// restart and replace the backup of the real previous version.
TEST_F(FeedUpdateManagerTest, ApplyRefusesWhatWouldInstallTheSameVersionAgain) {
    auto layer = manager();
    ASSERT_TRUE(layer);
    // Builds and packs a folder whose marker says `packaged`, then returns a release offering
    // `offered` with the package's real size and digest, so only the version rules can refuse it.
    const auto downloaded = [&](const std::string& offered, const std::string& packaged) {
        const std::filesystem::path build = temp.path() / ("build-" + packaged);
        writeText(build / "talmire", "#!/bin/sh\n");
        writeText(build / kInstallMarkerName, packaged + "\n");
        const std::filesystem::path package = downloads() / ("talmire-" + packaged + ".tar.gz");
        packFolder(build, package);
        // The URL stays empty because nothing is downloaded; the package is already in the
        // download folder under this file name.
        return UpdateRelease{offered, package.filename().string(), "", std::filesystem::file_size(package),
                             *assets::sha256OfFile(package)};
    };
    struct Case {
        const char* offered;
        const char* packaged;
        bool wanted;
        const char* errorText;
    } cases[] = {
        {"0.8.2", "0.8.2", true, "is not newer"},
        {"0.8.1", "0.8.1", true, "is not newer"},
        {"0.9.1", "0.9.0", true, "the update package is version 0.9.0, the feed offers 0.9.1"},
        {"0.9.0", "0.9.0", false, "abandoned"},
    };
    for (const auto& c : cases) {
        // The third argument is asked whether to go on; its answer decides between continuing and
        // abandoning.
        auto applied = layer->applyAfterExit(downloaded(c.offered, c.packaged), {}, [&] { return c.wanted; });
        ASSERT_FALSE(applied) << c.offered;
        EXPECT_NE(applied.error().find(c.errorText), std::string::npos) << applied.error();
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "install.update")) << c.offered;
        // The installed marker is unchanged in every case, so nothing reached the install folder.
        EXPECT_EQ(readText(temp.path() / "install" / kInstallMarkerName), "0.8.2\n");
    }
}

// A small package that unpacks to far more than its cap (here 1 MiB; 1 GiB in the client), in
// bytes or in folders, is refused as it unpacks: nothing past the cap is made, what was is
// removed, and the installed copy stays as it was.
TEST_F(FeedUpdateManagerTest, PackagesThatUnpackPastTheCapAreRefused) {
    const std::filesystem::path build = temp.path() / "build";
    writeText(build / "talmire", "#!/bin/sh\n");
    writeText(build / kInstallMarkerName, "0.9.0\n");
    writeText(build / "assets_ui" / "a.bin", std::string(512 * 1024, 'a'));
    // 64 MiB of zeros compresses far below the cap, so only the unpacked size can exceed it.
    writeText(build / "assets_ui" / "zeros.bin", std::string(64 * 1024 * 1024, '\0'));
    packFolder(build, temp.path() / "bomb.tar.gz");
    // Forty empty files, each at the end of a path of its own, fifteen new folders deep.
    std::vector<TarEntry> deepPaths{{"talmire", '0', "#!/bin/sh\n", 0755}, {kInstallMarkerName, '0', "0.9.0\n"}};
    for (int file = 0; file < 40; ++file) {
        std::string path;
        // Each file gets its own chain of 15 folders named from its index, so 40 files make 600
        // new folders.
        for (int folder = 0; folder < 15; ++folder) path += std::to_string(file) + "-" + std::to_string(folder) + "/";
        deepPaths.push_back({path + "f", '0'});
    }
    writeTarGz(temp.path() / "folders.tar.gz", deepPaths);

    auto capped = config();
    // The cap is lowered to 1048576 bytes so the test packages can exceed it cheaply.
    capped.maxUnpackedBytes = 1024 * 1024;
    auto made = FeedUpdateManager::create(capped);
    ASSERT_TRUE(made) << made.error();
    for (const char* package : {"bomb.tar.gz", "folders.tar.gz"}) {
        const std::string bytes = readText(temp.path() / package);
        // The compressed package stays under the cap, so the refusal must come from unpacking and
        // not from the download.
        ASSERT_LT(bytes.size(), 1024u * 1024) << package;
        publish("0.9.0", bytes);
        auto checked = (*made)->checkForUpdates();
        ASSERT_TRUE(checked && checked->outcome == CheckOutcome::UpdateAvailable) << package;
        ASSERT_TRUE((*made)->downloadUpdate(checked->info, {})) << package;
        // Asked between entries: what the staging folder holds at each step, each folder as a block.
        std::uint64_t mostStaged = 0;
        // Counts each folder as 4096 bytes; 600 folders then come to 2457600, past the cap, so the
        // folder package is refused by its folders and not its file bytes.
        const auto staged = [&] {
            std::uint64_t held = 0;
            std::error_code error;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path() / "install.update", error))
                held += entry.is_directory() ? 4096 : entry.is_regular_file() ? entry.file_size() : 0;
            mostStaged = std::max(mostStaged, held);
            return true;
        };
        auto applied = (*made)->applyAfterExit(checked->info.release, {}, staged);
        ASSERT_FALSE(applied) << package;
        EXPECT_NE(applied.error().find("more than 1048576 bytes"), std::string::npos) << applied.error();
        // The largest amount seen between entries never exceeds the cap, so unpacking stops before
        // passing it.
        EXPECT_LE(mostStaged, 1024u * 1024) << package;
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "install.update")) << package;
        EXPECT_EQ(readText(temp.path() / "install" / kInstallMarkerName), "0.8.2\n") << package;
    }
}

TEST_F(FeedUpdateManagerTest, OversizedPackagesAreRefusedBeforeAnythingIsFetched) {
    auto layer = manager();
    ASSERT_TRUE(layer);
    // One byte over the limit and a size far beyond it both fail on the announced size alone.
    for (const std::uint64_t size : {kMaxPackageBytes + 1, std::uint64_t{1000000000000000}}) {
        publish("0.9.0", "bytes", size);
        auto checked = layer->checkForUpdates();
        ASSERT_TRUE(checked && checked->outcome == CheckOutcome::UpdateAvailable) << size;
        // After reset, an empty request log proves the size was refused before any range was asked
        // for.
        ASSERT_TRUE(server->reset());
        auto downloaded = layer->downloadUpdate(checked->info, {});
        ASSERT_FALSE(downloaded) << size;
        EXPECT_NE(downloaded.error().find("more than an update may have"), std::string::npos) << downloaded.error();
        auto requests = server->requests();
        ASSERT_TRUE(requests);
        EXPECT_TRUE(requests->empty()) << size;
        EXPECT_TRUE(downloadedFiles().empty()) << size;
    }
}

// A server that ignores the range, or sends more than asked, never gets a reply longer than
// the range into memory.
TEST_F(FeedUpdateManagerTest, RepliesLongerThanTheRangeAskedForAreRefused) {
    // The server's bodyBytes replies send this many bytes, matching the published package so a
    // stored reply verifies.
    const std::string bytes(50000, 'x');  // what bodyBytes serves
    publish("0.9.0", bytes);
    auto layer = manager();
    ASSERT_TRUE(layer);
    auto checked = layer->checkForUpdates();
    ASSERT_TRUE(checked && checked->outcome == CheckOutcome::UpdateAvailable);
    net::BeastHttpClient http(net::systemCaFile());
    struct Case {
        const char* why;
        nlohmann::json reply;
        std::uint64_t range;
        bool stored;
    } cases[] = {
        {"the whole package for a smaller range", {{"status", 200}, {"bodyBytes", 50000}}, 10000, false},
        {"a longer range than asked",
         {{"status", 206}, {"headers", {{"Content-Range", "bytes 0-19999/50000"}}}, {"bodyBytes", 20000}}, 10000, false},
        {"the whole package where it fits the range", {{"status", 200}, {"bodyBytes", 50000}}, 65536, true},
    };
    for (const auto& c : cases) {
        nlohmann::json reply = c.reply;
        reply["method"] = "GET";
        reply["path"] = "/downloads/linux/talmire.tar.gz";
        // Each scripted reply is used once, so later cases get their own reply.
        reply["times"] = 1;
        ASSERT_TRUE(server->respond(reply));
        auto downloaded = downloadPackage(http, checked->info.release, downloads(), {}, c.range);
        EXPECT_EQ(downloaded.has_value(), c.stored) << c.why << ": " << (downloaded ? "stored" : downloaded.error());
        EXPECT_EQ(downloadedFiles().size(), c.stored ? 1u : 0u) << c.why;
    }
}

TEST_F(FeedUpdateManagerTest, AbandonedDownloadsLeaveNoPartialFile) {
    const std::string bytes = randomBytes(50000);
    publish("0.9.0", bytes);
    auto layer = manager();
    ASSERT_TRUE(layer);
    auto checked = layer->checkForUpdates();
    ASSERT_TRUE(checked && checked->outcome == CheckOutcome::UpdateAvailable);

    // Abandoned through the progress report (the updater was cancelled).
    net::BeastHttpClient http(net::systemCaFile());
    std::vector<unsigned> progress;
    const auto wantedOnce = [&](unsigned p) {
        progress.push_back(p);
        // Returns true for the first report and false for the second, so the download stops after
        // its first 10000-byte range.
        return progress.size() < 2;
    };
    auto abandoned = downloadPackage(http, checked->info.release, downloads(), wantedOnce, 10000);
    ASSERT_FALSE(abandoned);
    EXPECT_NE(abandoned.error().find("abandoned"), std::string::npos) << abandoned.error();
    EXPECT_EQ(progress, (std::vector<unsigned>{0, 20}));
    EXPECT_TRUE(downloadedFiles().empty());

    // A process that exits while its worker is still downloading (the window was closed).
    ASSERT_TRUE(server->respond({{"method", "GET"}, {"path", "/downloads/linux/talmire.tar.gz"}, {"action", "stall-body"}}));
    auto exited = testsupport::runProgram({TALMIRE_UPDATE_STANDIN, "download-then-exit",
                                           server->baseUrl() + "/downloads/linux/talmire.tar.gz", downloads().string(),
                                           std::to_string(8 << 20)});
    ASSERT_TRUE(exited) << exited.error();
    // No part file remains after the helper exits, even though its download never finished.
    EXPECT_TRUE(downloadedFiles().empty());
}

// A download whose ".part" name is already taken (by another writer, whatever made it) fails,
// and leaves that file as it was.
TEST_F(FeedUpdateManagerTest, APartFileThisDownloadDidNotMakeStays) {
    publish("0.9.0", randomBytes(50000));
    auto layer = manager();
    ASSERT_TRUE(layer);
    auto checked = layer->checkForUpdates();
    ASSERT_TRUE(checked && checked->outcome == CheckOutcome::UpdateAvailable);
    net::BeastHttpClient http(net::systemCaFile());

    // The name this process's downloads give their part files, seen while one is written.
    std::string seen;
    // Records the name of the part file present at the first progress report, then answers false
    // so the download is abandoned.
    const auto look = [&](unsigned) {
        for (const auto& file : downloadedFiles())
            if (file.extension() == ".part") seen = file.filename().string();
        return false;
    };
    ASSERT_FALSE(downloadPackage(http, checked->info.release, downloads(), look));
    const std::string prefix = "talmire.tar.gz." + std::to_string(::getpid()) + "-";
    ASSERT_TRUE(seen.starts_with(prefix) && seen.ends_with(".part")) << seen;
    // The number after the process id in the part-file name; the next download is expected to use
    // this number plus one.
    const int used = std::stoi(seen.substr(prefix.size()));
    const std::filesystem::path taken = downloads() / (prefix + std::to_string(used + 1) + ".part");
    // Occupies the name the next download will try, so its exclusive create fails.
    writeText(taken, "another writer's");

    auto downloaded = downloadPackage(http, checked->info.release, downloads(), {});
    ASSERT_FALSE(downloaded);
    EXPECT_NE(downloaded.error().find("cannot create " + taken.string() + ": File exists"), std::string::npos)
        << downloaded.error();
    EXPECT_EQ(readText(taken), "another writer's");
    // The foreign file is the only thing left: the failed download removed nothing it had not
    // made.
    EXPECT_EQ(downloadedFiles(), std::vector<std::filesystem::path>{taken});
}

TEST_F(FeedUpdateManagerTest, FeedFailures) {
    auto layer = manager();
    ASSERT_TRUE(layer);
    // No feed has been published yet, so the server answers 404.
    auto missing = layer->checkForUpdates();
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("HTTP 404"), std::string::npos) << missing.error();

    writeText(feedDir / "feed.json", "{\"version\": ");
    auto malformed = layer->checkForUpdates();
    ASSERT_FALSE(malformed);
    EXPECT_NE(malformed.error().find("malformed"), std::string::npos) << malformed.error();

    // The feed may point elsewhere, but never to plain http off this machine; nothing is fetched.
    writeText(feedDir / "feed.json", nlohmann::json{{"version", "9.0"},
                                                    {"file", "http://downloads.talmire.example/talmire.tar.gz"},
                                                    {"size", 10},
                                                    {"sha256", assets::fileSha256("0123456789")}}
                                         .dump());
    // Clears the log so the count below covers only this check.
    ASSERT_TRUE(server->reset());
    auto elsewhere = layer->checkForUpdates();
    ASSERT_FALSE(elsewhere);
    EXPECT_NE(elsewhere.error().find("plain http"), std::string::npos) << elsewhere.error();
    auto requests = server->requests();
    ASSERT_TRUE(requests);
    // One request, the feed itself; the plain http package URL is refused during the check, before
    // any fetch.
    EXPECT_EQ(requests->size(), 1u);
}

TEST_F(FeedUpdateManagerTest, OnlyInstalledCopiesOnSafeFeedsGetAManager) {
    auto notInstalled = config();
    // An executable in a folder with no marker makes create fail.
    notInstalled.executable = temp.path() / "build" / "talmire";
    auto made = FeedUpdateManager::create(notInstalled);
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().find("not properly installed"), std::string::npos) << made.error();

    auto plainFeed = config();
    plainFeed.feedUrl = "http://play.talmire.example/downloads/linux/";
    // A plain http feed to another host is refused at creation.
    EXPECT_FALSE(FeedUpdateManager::create(plainFeed));
}

TEST_F(FeedUpdateManagerTest, FrameworkUpdaterRunsTheWholeCheckAndDownload) {
    const std::string bytes = randomBytes(5 * 1024 * 1024);
    publish("0.9.0", bytes);
    // The factory ignores its string argument, so "unused" is passed to the updater.
    const auto factory = [this](const std::string&) { return FeedUpdateManager::create(config()); };
    FrameworkUpdater updater("unused", factory);
    // Polls until the state leaves the given one, then returns the status reached.
    const auto waitWhile = [&](int state) {
        testsupport::waitUntil([&] { return updater.status().state != state; });
        return updater.status();
    };
    updater.check();
    ASSERT_EQ(waitWhile(UpdateState::Checking).state, UpdateState::Available) << updater.status().message;
    updater.download();
    const auto done = waitWhile(UpdateState::Downloading);
    EXPECT_EQ(done.state, UpdateState::ReadyToApply) << done.message;
    EXPECT_EQ(done.progress, 100);
    // The package ends up in the download folder under the feed's file name, byte for byte.
    EXPECT_TRUE(readText(downloads() / "talmire.tar.gz") == bytes);

    const auto notInstalled = [this](const std::string&) {
        auto other = config();
        other.executable = temp.path() / "talmire";
        return FeedUpdateManager::create(other);
    };
    FrameworkUpdater skipped("unused", notInstalled);
    // When the factory fails, the updater is NotInstalled from construction, and check leaves it
    // there.
    EXPECT_EQ(skipped.status().state, UpdateState::NotInstalled);
    skipped.check();
    EXPECT_EQ(skipped.status().state, UpdateState::NotInstalled);
}

// Over https the feed and the package come only from a server the CA file vouches for.
TEST(FeedUpdateManagerTls, VerifiedFeedAndPackageOverHttps) {
    auto made = testsupport::TempDir::create();
    ASSERT_TRUE(made) << made.error();
    const std::filesystem::path root = made->path();
    std::filesystem::create_directories(root / "ca");
    std::filesystem::create_directories(root / "stranger");
    auto ca = testsupport::TestCa::create(root / "ca");
    ASSERT_TRUE(ca) << ca.error();
    // A second CA that did not issue the server's certificate, so a client given only its file
    // must reject the server.
    auto stranger = testsupport::TestCa::create(root / "stranger", "Stranger CA");
    ASSERT_TRUE(stranger) << stranger.error();
    // Issued for the loopback IP, so the certificate matches the address the server listens on.
    auto certificate = ca->issue("server", "IP:127.0.0.1");
    ASSERT_TRUE(certificate) << certificate.error();
    const std::string bytes = randomBytes(100000);
    writeText(root / "feed" / "talmire.tar.gz", bytes);
    writeText(root / "feed" / "feed.json", nlohmann::json{{"version", "0.9.0"},
                                                          {"file", "talmire.tar.gz"},
                                                          {"size", bytes.size()},
                                                          {"sha256", assets::fileSha256(bytes)}}
                                               .dump());
    writeText(root / "install" / kInstallMarkerName, "0.8.2\n");
    auto server = testsupport::DevServer::start({certificate->certFile, certificate->keyFile,
                                                 {"--updates", (root / "feed").string()}});
    ASSERT_TRUE(server) << server.error();
    const auto config = [&](const std::filesystem::path& caFile) {
        // Here the download folder is root/data itself, which is where the package is read back
        // from below.
        return FeedUpdateConfig{(*server)->baseUrl() + "/downloads/linux/", root / "install" / "talmire", root / "data",
                                caFile.string()};
    };

    auto untrusted = FeedUpdateManager::create(config(stranger->caFile()));
    // Creation does not contact the server, so an unmatched CA file only shows when a request is
    // made.
    ASSERT_TRUE(untrusted) << untrusted.error();
    EXPECT_FALSE((*untrusted)->checkForUpdates());

    auto trusted = FeedUpdateManager::create(config(ca->caFile()));
    ASSERT_TRUE(trusted) << trusted.error();
    auto checked = (*trusted)->checkForUpdates();
    ASSERT_TRUE(checked) << checked.error();
    ASSERT_EQ(checked->outcome, CheckOutcome::UpdateAvailable);
    // The release the matching client found still cannot be fetched by the client holding the
    // other CA.
    EXPECT_FALSE((*untrusted)->downloadUpdate(checked->info, {}));
    auto downloaded = (*trusted)->downloadUpdate(checked->info, {});
    ASSERT_TRUE(downloaded) << downloaded.error();
    EXPECT_TRUE(readText(root / "data" / "talmire.tar.gz") == bytes);
}

}  // namespace
}  // namespace talmire::windows
