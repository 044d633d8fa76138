#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "UpdateTestFiles.h"
#include "assets/Sha256.h"
#include "support/DevServer.h"
#include "support/Patience.h"
#include "support/TempDir.h"
#include "core/Files.h"
#include "windows/FirstStart.h"
#include "windows/PackageArchive.h"
#include "windows/UpdateInstaller.h"

namespace talmire::windows {
namespace {

using namespace testing;

class UpdateInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        install = temp.path() / "Talmire";
        startLog = temp.path() / "starts.log";
        ::setenv("TALMIRE_STANDIN_LOG", startLog.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("TALMIRE_STANDIN_LOG"); }

    // A folder holding version `version` of the stand-in client.
    void stage(const std::filesystem::path& folder, const std::string& version) {
        makeStandInCopy(folder, version);
        writeText(folder / "assets_ui" / "theme.txt", "theme of " + version);
    }

    testsupport::TempDir temp;
    std::filesystem::path install;
    std::filesystem::path startLog;
};

TEST_F(UpdateInstallerTest, SwapKeepsTheReplacedFolderAsTheBackup) {
    stage(install, "1.0");
    stage(backupDirOf(install), "0.9");  // an older backup goes
    stage(stagingDirOf(install), "1.1");
    ASSERT_TRUE(swapInstall({install, "update_standin", {}}));
    EXPECT_EQ(readText(install / "version.txt"), "1.1\n");
    EXPECT_EQ(readText(install / "assets_ui" / "theme.txt"), "theme of 1.1");
    EXPECT_EQ(readText(backupDirOf(install) / "version.txt"), "1.0\n");
    EXPECT_FALSE(std::filesystem::exists(stagingDirOf(install)));
}

TEST_F(UpdateInstallerTest, SwapRollsBackWhenTheNewFolderCannotMoveIn) {
    struct Case {
        const char* why;
        int failingCall;  // 1: install aside, 2: new folder in, 3: the way back too
        const char* errorText;
        bool oldInstalled;
    } cases[] = {
        {"install cannot move aside", 1, "aside", true},
        {"new folder cannot move in", 2, "the old version was moved back", true},
        {"and the old one cannot come back", 3, "cannot move the old version back", false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(install);
        std::filesystem::remove_all(stagingDirOf(install));
        std::filesystem::remove_all(backupDirOf(install));
        stage(install, "1.0");
        stage(stagingDirOf(install), "1.1");
        int calls = 0;
        auto rename = [&](const std::filesystem::path& from, const std::filesystem::path& to) -> std::error_code {
            ++calls;
            if (calls == c.failingCall || (c.failingCall == 3 && calls == 2))
                return std::make_error_code(std::errc::device_or_resource_busy);
            std::error_code error;
            std::filesystem::rename(from, to, error);
            return error;
        };
        auto swapped = swapInstall({install, "update_standin", {}}, rename);
        ASSERT_FALSE(swapped) << c.why;
        EXPECT_NE(swapped.error().find(c.errorText), std::string::npos) << c.why << ": " << swapped.error();
        EXPECT_EQ(readText(install / "version.txt") == "1.0\n", c.oldInstalled) << c.why;
        EXPECT_EQ(readText(stagingDirOf(install) / "version.txt"), "1.1\n") << c.why;
    }
}

// The whole apply step with real processes: the stand-in, acting as the client, verifies and
// unpacks the downloaded package and hands it to its installer step, then exits; the installer
// swaps the folders and starts the new version, which records its start.
TEST_F(UpdateInstallerTest, AppliedPackageIsSwappedInAndTheNewVersionStarts) {
    const std::filesystem::path program = makeStandInCopy(install, "1.0");
    const std::filesystem::path downloads = temp.path() / "data" / "updates";
    for (const std::string version : {"1.1", "1.2"}) {
        const std::filesystem::path source = temp.path() / ("build-" + version);
        stage(source, version);
        const std::string name = "talmire-" + version + ".tar.gz";
        packFolder(source, downloads / name);
        const auto size = std::filesystem::file_size(downloads / name);
        const auto sha256 = assets::sha256OfFile(downloads / name);
        ASSERT_TRUE(sha256);

        auto handedOver = testsupport::runProgram(
            {program.string(), "apply", downloads.string(), name, std::to_string(size), *sha256, version});
        ASSERT_TRUE(handedOver) << handedOver.error();
        ASSERT_TRUE(waitForText(startLog, "started " + version + "\n")) << readText(startLog);
        EXPECT_EQ(readText(install / "version.txt"), version + "\n");
        EXPECT_TRUE(std::filesystem::is_regular_file(install / kInstallMarkerName));
        EXPECT_FALSE(std::filesystem::exists(stagingDirOf(install)));
    }
    EXPECT_EQ(readText(backupDirOf(install) / "version.txt"), "1.1\n");
    EXPECT_EQ(readText(startLog), "started 1.1\nstarted 1.2\n");

    // The same version is never installed twice in a row: the backup stays the real previous one.
    const std::string again = "talmire-1.2.tar.gz";
    const auto sha256 = assets::sha256OfFile(downloads / again);
    ASSERT_TRUE(sha256);
    EXPECT_FALSE(testsupport::runProgram({program.string(), "apply", downloads.string(), again,
                                          std::to_string(std::filesystem::file_size(downloads / again)), *sha256, "1.2"}));
    EXPECT_EQ(readText(install / "version.txt"), "1.2\n");
    EXPECT_EQ(readText(backupDirOf(install) / "version.txt"), "1.1\n");
    EXPECT_FALSE(std::filesystem::exists(stagingDirOf(install)));
}

TEST_F(UpdateInstallerTest, PackageThatDoesNotMatchIsNeverApplied) {
    const std::filesystem::path program = makeStandInCopy(install, "1.0");
    const std::filesystem::path downloads = temp.path() / "updates";
    stage(temp.path() / "build", "1.1");
    packFolder(temp.path() / "build", downloads / "p.tar.gz");
    const auto size = std::filesystem::file_size(downloads / "p.tar.gz");
    const auto sha256 = assets::sha256OfFile(downloads / "p.tar.gz");
    ASSERT_TRUE(sha256);
    std::string wrong = *sha256;
    wrong[0] = wrong[0] == '0' ? '1' : '0';

    struct Case {
        std::string size, sha256;
    } cases[] = {{std::to_string(size), wrong}, {std::to_string(size + 1), *sha256}};
    for (const auto& c : cases) {
        auto handedOver =
            testsupport::runProgram({program.string(), "apply", downloads.string(), "p.tar.gz", c.size, c.sha256, "1.1"});
        EXPECT_FALSE(handedOver);
        EXPECT_EQ(readText(install / "version.txt"), "1.0\n");
        EXPECT_FALSE(std::filesystem::exists(stagingDirOf(install)));
    }
    EXPECT_EQ(readText(startLog), "");
}

TEST_F(UpdateInstallerTest, InstallerRollsBackAndRestartsTheOldVersionWhenTheNewFolderIsGone) {
    const std::filesystem::path program = makeStandInCopy(install, "1.0");
    stage(stagingDirOf(install), "1.1");
    auto installer = startInstaller(program, {install, "update_standin", {}});
    ASSERT_TRUE(installer) << installer.error();
    // Started, but waiting for this "client" to let go.
    EXPECT_TRUE(std::filesystem::exists(stagingDirOf(install)));
    std::filesystem::remove_all(stagingDirOf(install));
    installer->signalExit();

    int status = 0;
    ASSERT_EQ(::waitpid(installer->pid(), &status, 0), installer->pid());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    ASSERT_TRUE(waitForText(startLog, "started 1.0\n")) << readText(startLog);
    EXPECT_EQ(readText(install / "version.txt"), "1.0\n");
    EXPECT_FALSE(std::filesystem::exists(backupDirOf(install)));
}

TEST_F(UpdateInstallerTest, InstallerWaitsForTheClient) {
    const std::filesystem::path program = makeStandInCopy(install, "1.0");
    stage(stagingDirOf(install), "1.1");
    auto installer = startInstaller(program, {install, "update_standin", {}});
    ASSERT_TRUE(installer) << installer.error();
    int status = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(::waitpid(installer->pid(), &status, WNOHANG), 0) << "the installer did not wait";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(readText(install / "version.txt"), "1.0\n");
    installer->signalExit();
    ASSERT_EQ(::waitpid(installer->pid(), &status, 0), installer->pid());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(waitForText(startLog, "started 1.1\n")) << readText(startLog);
}

TEST_F(UpdateInstallerTest, ClientThatNeverExitsGetsNoUpdate) {
    stage(install, "1.0");
    stage(stagingDirOf(install), "1.1");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string job = R"({"install": ")" + install.string() + R"(", "program": "update_standin", "arguments": []})";
    ASSERT_EQ(::write(ends[1], job.data(), job.size()), static_cast<ssize_t>(job.size()));
    EXPECT_EQ(finishUpdate(ends[0], std::chrono::milliseconds(50)), 1);  // closes the read end
    ::close(ends[1]);
    EXPECT_EQ(readText(install / "version.txt"), "1.0\n");
    EXPECT_TRUE(std::filesystem::exists(stagingDirOf(install)));
    EXPECT_EQ(readText(startLog), "");
}

TEST_F(UpdateInstallerTest, RollBackBringsThePreviousVersionBack) {
    struct Case {
        const char* why;
        bool backup;
        int failingCall;  // 0: none, 1: new version aside, 2: previous one back
        const char* installed;
        const char* errorText;
    } cases[] = {
        {"rolled back", true, 0, "1.0\n", nullptr},
        {"no previous version", false, 0, "1.1\n", "no previous version"},
        {"the new one cannot move aside", true, 1, "1.1\n", "aside"},
        {"the previous one cannot come back", true, 2, "1.1\n", "cannot move the previous version back"},
    };
    for (const auto& c : cases) {
        for (const auto& folder : {install, stagingDirOf(install), backupDirOf(install)})
            std::filesystem::remove_all(folder);
        stage(install, "1.1");
        if (c.backup) stage(backupDirOf(install), "1.0");
        int calls = 0;
        auto rename = [&](const std::filesystem::path& from, const std::filesystem::path& to) -> std::error_code {
            if (++calls == c.failingCall) return std::make_error_code(std::errc::device_or_resource_busy);
            std::error_code error;
            std::filesystem::rename(from, to, error);
            return error;
        };
        auto rolledBack = rollBackInstall({install, "update_standin", {}}, StartFailure::Copy, rename);
        EXPECT_EQ(rolledBack.has_value(), c.errorText == nullptr) << c.why;
        if (!rolledBack) {
            EXPECT_NE(rolledBack.error().find(c.errorText), std::string::npos) << rolledBack.error();
        }
        EXPECT_EQ(readText(install / "version.txt"), c.installed) << c.why;
        EXPECT_EQ(readFailedUpdate(install), rolledBack ? std::optional<std::string>("1.1") : std::nullopt) << c.why;
        EXPECT_FALSE(std::filesystem::exists(stagingDirOf(install))) << c.why;
    }
}

// Why a rolled-back version failed is kept with it, synced to disk; a record that cannot be
// written is kept all the same, as the failed copy's own marker, which blocks it for good.
TEST_F(UpdateInstallerTest, RollBackRecordsWhyTheNewVersionFailed) {
    const auto now = std::chrono::system_clock::now();
    const auto dayLater = now + std::chrono::hours(25);
    struct Case {
        const char* why;
        StartFailure cause;
        bool writable;
        StartFailure recorded;
        bool blockedADayLater;
    } cases[] = {
        {"the copy failed", StartFailure::Copy, true, StartFailure::Copy, true},
        {"the machine failed", StartFailure::Machine, true, StartFailure::Machine, false},
        {"the machine failed, and no record can be written", StartFailure::Machine, false, StartFailure::Copy, true},
    };
    for (const auto& c : cases) {
        for (const auto& folder : {install, stagingDirOf(install), backupDirOf(install)})
            std::filesystem::remove_all(folder);
        stage(install, "1.1");
        stage(backupDirOf(install), "1.0");
        int writes = 0;
        const auto write = [&](const std::filesystem::path& file, std::string_view bytes) {
            ++writes;
            return c.writable && core::writeFileDurably(file, bytes);
        };
        ASSERT_TRUE(rollBackInstall({install, "update_standin", {}}, c.cause, {}, write)) << c.why;
        EXPECT_EQ(writes, 1) << c.why;
        EXPECT_EQ(readText(install / "version.txt"), "1.0\n") << c.why;
        EXPECT_EQ(readInstallMarker(install), "1.0") << c.why;
        EXPECT_FALSE(std::filesystem::exists(stagingDirOf(install))) << c.why;
        const auto record = readFailedUpdateRecord(install);
        ASSERT_TRUE(record) << c.why;
        EXPECT_EQ(record->version, "1.1") << c.why;
        EXPECT_EQ(record->cause, c.recorded) << c.why;
        EXPECT_TRUE(record->blocks("1.1", now)) << c.why;
        EXPECT_EQ(record->blocks("1.1", dayLater), c.blockedADayLater) << c.why;
        EXPECT_FALSE(record->blocks("1.2", now)) << c.why;
    }
}

// The new copy's first start tells a copy that cannot start (it breaks, or its own files are
// wanting) from a machine that cannot start a sound one (no window can be shown).
TEST_F(UpdateInstallerTest, FirstStartTellsABrokenCopyFromAMachineThatCannotStartOne) {
    struct Case {
        const char* why;
        bool display;
        std::function<void(const std::filesystem::path&)> spoil;
        FirstStart expected;
    } cases[] = {
        {"a sound copy", true, {}, FirstStart::Started},
        {"a broken copy", true, [](const auto& folder) { writeText(folder / "cannot-start", ""); }, FirstStart::EndedFirst},
        {"a sound copy without a display", false, {}, FirstStart::MachineCannotStart},
        {"a copy without its files and without a display", false,
         [](const auto& folder) { std::filesystem::remove(folder / "version.txt"); }, FirstStart::EndedFirst},
        {"a broken copy without a display", false,
         [](const auto& folder) { std::filesystem::remove(folder / "update_standin"); }, FirstStart::EndedFirst},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::filesystem::path folder = temp.path() / ("copy" + std::to_string(index++));
        const std::filesystem::path program = makeStandInCopy(folder, "1.1");
        if (c.spoil) c.spoil(folder);
        if (!c.display) ::setenv("TALMIRE_STANDIN_NO_DISPLAY", "1", 1);
        EXPECT_EQ(startAndWatch(program, {}, testsupport::patience()), c.expected) << c.why;
        ::unsetenv("TALMIRE_STANDIN_NO_DISPLAY");
    }
}

// The client's whole update against the development server's feed, with real processes: the
// stand-in, acting as the client, checks, downloads, asks the new copy whether it can start,
// and hands it to its installer step, which starts it and waits for it to report that it is up.
class UpdateThroughTheFeedTest : public UpdateInstallerTest {
protected:
    void SetUp() override {
        UpdateInstallerTest::SetUp();
        program = makeStandInCopy(install, "1.0");
        auto started = testsupport::DevServer::start({.extraArgs = {"--updates", (temp.path() / "feed").string()}});
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
    }

    // Publishes the stand-in as `version`; `prepare` may spoil the copy before it is packed.
    void publish(const std::string& version, const std::function<void(const std::filesystem::path&)>& prepare = {}) {
        const std::filesystem::path build = temp.path() / ("build-" + version);
        stage(build, version);
        if (prepare) prepare(build);
        const std::string name = "talmire-" + version + ".tar.gz";
        packFolder(build, temp.path() / "feed" / name);
        const auto sha256 = assets::sha256OfFile(temp.path() / "feed" / name);
        ASSERT_TRUE(sha256);
        writeText(temp.path() / "feed" / "feed.json",
                  nlohmann::json{{"version", version},
                                 {"file", name},
                                 {"size", std::filesystem::file_size(temp.path() / "feed" / name)},
                                 {"sha256", *sha256}}
                      .dump());
    }

    // One start of the "client": its exit status (0 when it handed an update over, 3 when there
    // was none) and what it wrote. The output closes once the installer step it started, which
    // shares it, is done too.
    std::pair<int, std::string> update() {
        auto child = testsupport::ChildProcess::start({"sh", "-c", "\"$0\" update \"$1\" \"$2\" 2>&1; echo \"exit-status=$?\"",
                                                       program.string(), server->baseUrl() + "/downloads/linux/",
                                                       (temp.path() / "updates").string()});
        if (!child) return {-1, child.error()};
        std::string output;
        while (auto line = child->readLine()) output += *line + "\n";
        const auto at = output.rfind("exit-status=");
        return {at == std::string::npos ? -1 : std::atoi(output.c_str() + at + 12), output};
    }

    std::filesystem::path program;
    std::unique_ptr<testsupport::DevServer> server;
};

// A package whose program cannot start from its folder (the client without its UI assets; the
// stand-in without its version.txt) is refused before anything is switched.
TEST_F(UpdateThroughTheFeedTest, ACopyThatCannotStartIsNeverSwitchedTo) {
    publish("1.1", [](const std::filesystem::path& build) { std::filesystem::remove(build / "version.txt"); });
    const auto [status, output] = update();
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("the new version cannot start: cannot start: cannot open"), std::string::npos) << output;
    EXPECT_NE(output.find("version.txt"), std::string::npos) << output;
    EXPECT_EQ(readText(install / "version.txt"), "1.0\n");
    EXPECT_FALSE(std::filesystem::exists(stagingDirOf(install)));
    EXPECT_FALSE(std::filesystem::exists(backupDirOf(install)));
    EXPECT_EQ(readText(startLog), "");
}

// A new version that passes the check but ends before it is up at its first start is rolled
// back: the previous version is installed again and started, the broken copy is gone, and that
// version is not installed again; a later one is.
TEST_F(UpdateThroughTheFeedTest, ANewVersionThatFailsItsFirstStartIsRolledBack) {
    publish("1.1", [](const std::filesystem::path& build) { writeText(build / "cannot-start", ""); });
    const auto [status, output] = update();
    ASSERT_EQ(status, 0) << output;
    ASSERT_TRUE(waitForText(startLog, "failed 1.1\nstarted 1.0\n")) << readText(startLog);
    EXPECT_EQ(readText(install / "version.txt"), "1.0\n");
    EXPECT_EQ(readInstallMarker(install), "1.0");
    EXPECT_FALSE(std::filesystem::exists(install / "cannot-start"));
    EXPECT_FALSE(std::filesystem::exists(stagingDirOf(install)));
    EXPECT_FALSE(std::filesystem::exists(backupDirOf(install)));

    const auto [again, againOutput] = update();
    EXPECT_EQ(again, 3) << againOutput;
    const auto record = readFailedUpdateRecord(install);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->cause, StartFailure::Copy);

    publish("1.2");
    const auto [later, laterOutput] = update();
    ASSERT_EQ(later, 0) << laterOutput;
    ASSERT_TRUE(waitForText(startLog, "started 1.2\n")) << readText(startLog);
    EXPECT_EQ(readText(install / "version.txt"), "1.2\n");
    EXPECT_EQ(readText(backupDirOf(install) / "version.txt"), "1.0\n");
}

// A new version that could not start because the machine could not show its window (its
// files were sound) is rolled back as well, but offered again once a day has passed.
TEST_F(UpdateThroughTheFeedTest, AVersionTheMachineCouldNotStartIsTriedAgainADayLater) {
    publish("1.1");
    ::setenv("TALMIRE_STANDIN_NO_DISPLAY", "1", 1);
    const auto [status, output] = update();
    ::unsetenv("TALMIRE_STANDIN_NO_DISPLAY");
    ASSERT_EQ(status, 0) << output;
    // Without a display the previous version cannot start either.
    ASSERT_TRUE(waitForText(startLog, "failed 1.1\nfailed 1.0\n")) << readText(startLog);
    EXPECT_EQ(readInstallMarker(install), "1.0");
    EXPECT_FALSE(std::filesystem::exists(stagingDirOf(install)));
    auto record = readFailedUpdateRecord(install);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->version, "1.1");
    EXPECT_EQ(record->cause, StartFailure::Machine);
    EXPECT_LE(std::chrono::abs(std::chrono::system_clock::now() - record->at), std::chrono::minutes(5));

    // Within the day it is not offered.
    const auto [again, againOutput] = update();
    EXPECT_EQ(again, 3) << againOutput;

    // A day later, with a display again, it is, and starts.
    record->at -= std::chrono::hours(25);
    ASSERT_TRUE(recordFailedUpdate(install, *record));
    const auto [later, laterOutput] = update();
    ASSERT_EQ(later, 0) << laterOutput;
    ASSERT_TRUE(waitForText(startLog, "failed 1.1\nfailed 1.0\nstarted 1.1\n")) << readText(startLog);
    EXPECT_EQ(readInstallMarker(install), "1.1");
}

TEST(UpdateStartupHook, OnlyThePrivateFlagRunsTheInstaller) {
    std::string program = "talmire", other = "--auto-login", later = kFinishUpdateFlag;
    char* plain[] = {program.data(), nullptr};
    char* otherFlag[] = {program.data(), other.data(), later.data(), nullptr};
    EXPECT_FALSE(updateStartupHook(1, plain));
    EXPECT_FALSE(updateStartupHook(3, otherFlag));
}

}  // namespace
}  // namespace talmire::windows
