#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "UpdateTestFiles.h"
#include "assets/Sha256.h"
#include "support/TempDir.h"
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

TEST(UpdateStartupHook, OnlyThePrivateFlagRunsTheInstaller) {
    std::string program = "talmire", other = "--auto-login", later = kFinishUpdateFlag;
    char* plain[] = {program.data(), nullptr};
    char* otherFlag[] = {program.data(), other.data(), later.data(), nullptr};
    EXPECT_FALSE(updateStartupHook(1, plain));
    EXPECT_FALSE(updateStartupHook(3, otherFlag));
}

}  // namespace
}  // namespace talmire::windows
