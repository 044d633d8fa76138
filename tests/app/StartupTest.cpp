/*
 * Tests the startup helpers: command line parsing, auto-login credentials read through an injected
 * environment lookup, and server selection from a saved file with environment overrides. It also
 * checks standardClientSetup, which combines them into the services and window configuration.
 * environment() builds that lookup over a fixed map, so each case decides exactly which variables
 * exist.
 */
#include "app/startup/Startup.h"

#include <gtest/gtest.h>

#include <map>

#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace talmire::app {
namespace {

// Unknown names give nullopt, while a present name with an empty value gives an empty string; the
// credential cases rely on that difference.
core::EnvironmentLookup environment(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        const auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

// Only an exact "--auto-login" turns auto-login on; a different case, a single dash or an "=value"
// does not, and the first argument is always skipped. "--screenshot=" takes the text after the
// equals sign, and the last one wins. An empty value clears an earlier one, and a bare
// "--screenshot" gives none.
TEST(Startup, CommandLineOptions) {
    struct Case {
        std::vector<std::string> arguments;
        bool autoLogin;
        std::optional<std::string> screenshot;
    } cases[] = {
        {{"talmire"}, false, std::nullopt},
        {{"talmire", "--auto-login"}, true, std::nullopt},
        {{"talmire", "--auto-login=yes"}, false, std::nullopt},
        {{"talmire", "--Auto-Login"}, false, std::nullopt},
        {{"talmire", "-auto-login"}, false, std::nullopt},
        {{"--auto-login"}, false, std::nullopt},  // the program name is never an option
        {{"talmire", "--screenshot=shots/a.png"}, false, "shots/a.png"},
        {{"talmire", "--screenshot="}, false, std::nullopt},
        {{"talmire", "--screenshot"}, false, std::nullopt},
        {{"talmire", "--screenshot=a.png", "--screenshot=b.png"}, false, "b.png"},
        {{"talmire", "--screenshot=a.png", "--screenshot="}, false, std::nullopt},
        {{"talmire", "x", "--screenshot=with space.png", "--auto-login", "y"}, true, "with space.png"},
    };
    for (const auto& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        const std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(line.autoLogin, c.autoLogin) << shown;
        ASSERT_EQ(line.screenshot.has_value(), c.screenshot.has_value()) << shown;
        if (c.screenshot) {
            EXPECT_EQ(line.screenshot->string(), *c.screenshot) << shown;
        }
    }
}

TEST(Startup, CommandLineFromArgv) {
    char program[] = "talmire", login[] = "--auto-login", shot[] = "--screenshot=out.png";
    char* argv[] = {program, login, shot, nullptr};
    // argc of 3 leaves out the trailing nullptr.
    const CommandLine line = parseCommandLine(3, argv);
    EXPECT_TRUE(line.autoLogin);
    EXPECT_EQ(line.screenshot, std::filesystem::path("out.png"));
}

// Credentials are returned only when auto-login was requested and both variables exist, even if
// they are empty. A missing variable logs the warning and gives none. When auto-login is not
// requested, nothing is read and nothing is logged.
TEST(Startup, AutoLoginCredentials) {
    const std::string warning = "--auto-login needs TM_TEST_USER and TM_TEST_PASS";
    struct Case {
        bool requested;
        std::map<std::string, std::string> variables;
        std::optional<std::pair<std::string, std::string>> credentials;
        bool warns;
    } cases[] = {
        {true, {{"TM_TEST_USER", "ayla"}, {"TM_TEST_PASS", "correct horse"}}, {{"ayla", "correct horse"}}, false},
        {true, {{"TM_TEST_USER", ""}, {"TM_TEST_PASS", ""}}, {{"", ""}}, false},
        {true, {{"TM_TEST_USER", "ayla"}}, std::nullopt, true},
        {true, {{"TM_TEST_PASS", "correct horse"}}, std::nullopt, true},
        {true, {}, std::nullopt, true},
        {false, {{"TM_TEST_USER", "ayla"}, {"TM_TEST_PASS", "correct horse"}}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const auto login = autoLoginFromEnvironment(c.requested, environment(c.variables));
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(logged.find(warning) != std::string::npos, c.warns) << logged;
        // Checked in every case, including the failing ones.
        EXPECT_EQ(logged.find("correct horse"), std::string::npos) << "a password reached the log";
        ASSERT_EQ(login.has_value(), c.credentials.has_value());
        if (login) {
            EXPECT_EQ(login->user, c.credentials->first);
            EXPECT_EQ(login->password, c.credentials->second);
        }
    }
}

TEST(Startup, ServerSelectionIsResolvedAndLogged) {
    auto folder = testsupport::TempDir::create();
    ASSERT_TRUE(folder) << folder.error();
    const auto file = folder->path() / "server-selection.json";
    // The selection must be saved before the cases run, because the first case reads it.
    ASSERT_TRUE(core::saveServerSettings(file, {core::kPresetLocal, ""}));

    struct Case {
        std::map<std::string, std::string> variables;
        core::Config expected;
    } cases[] = {
        {{}, core::configForEnvironment("dev")},  // the saved choice
        {{{"TM_ENV", "prod"}}, core::configForEnvironment("prod")},
        {{{"TM_BASE_URL", "http://127.0.0.1:8123/"}}, {"custom", "http://127.0.0.1:8123", "http://127.0.0.1:8123"}},
        // An address that fails the check is still used, as it stands.
        {{{"TM_BASE_URL", "ftp://example.test/a?b"}}, {"custom", "ftp://example.test/a?b", "ftp://example.test/a?b"}},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const core::Config config = selectServers(file, environment(c.variables));
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(config, c.expected) << c.expected.webBaseUrl;
        EXPECT_NE(logged.find("Talmire: " + c.expected.environment + " server selection"), std::string::npos) << logged;
    }
}

// The wiring the program's entry runs with: the servers from the environment, the settings
// files in the data folder, the automated sign-in and screenshot the command line asks for.
TEST(Startup, TheClientSetupWiresTheServicesAndTheWindow) {
    // The setup takes its servers from TM_BASE_URL and its credentials from the variables. Its
    // settings paths sit under the data folder, and the window is 1280 by 720 titled "Talmire".
    // The service factories and the screenshot hook are all set.
    auto folder = testsupport::TempDir::create();
    ASSERT_TRUE(folder) << folder.error();
    testsupport::FakeClock clock{1000};
    const auto env = environment({{"TM_BASE_URL", "http://127.0.0.1:8123"},
                                  {"TM_TEST_USER", "ayla"},
                                  {"TM_TEST_PASS", "correct horse"}});
    const auto data = folder->path() / "data";

    ::testing::internal::CaptureStderr();
    ClientSetup setup = standardClientSetup(parseCommandLine({"talmire", "--auto-login", "--screenshot=shot.png"}),
                                            clock, env, data, folder->path());
    ::testing::internal::GetCapturedStderr();
    const Services& s = setup.services;
    EXPECT_EQ(s.config, (core::Config{"custom", "http://127.0.0.1:8123", "http://127.0.0.1:8123"}));
    EXPECT_EQ(s.clock, &clock);
    EXPECT_EQ(s.serverSelectionPath, data / "server-selection.json");
    EXPECT_EQ(s.audioSettingsPath, data / "audio-settings.json");
    EXPECT_EQ(s.soundPlaylistsPath, data / "sound-playlists.json");
    EXPECT_EQ(s.hudSettingsPath, data / "hud-settings.json");
    ASSERT_TRUE(s.autoLogin);
    EXPECT_EQ(s.autoLogin->user, "ayla");
    EXPECT_EQ(s.autoLogin->password, "correct horse");
    EXPECT_TRUE(s.screenshotHook);
    EXPECT_TRUE(s.makeLoginService && s.makeAccountService && s.makeTransport && s.makeUpdater &&
                s.makeCharacterSelect && s.makeWorldScene && s.makeAssetStoreConfig);
    EXPECT_EQ(setup.appConfig.title, "Talmire");
    EXPECT_EQ(setup.appConfig.width, 1280);
    EXPECT_EQ(setup.appConfig.height, 720);
    EXPECT_EQ(setup.appConfig.clock, &clock);
    EXPECT_EQ(setup.appConfig.audioSettingsPath, data / "audio-settings.json");

    // Without the options: no automated sign-in and no screenshot.
    ::testing::internal::CaptureStderr();
    // The credentials are still in env; only the missing --auto-login flag leaves autoLogin empty.
    const ClientSetup plain = standardClientSetup(parseCommandLine({"talmire"}), clock, env, data, folder->path());
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(plain.services.autoLogin);
    EXPECT_FALSE(plain.services.screenshotHook);
}

}  // namespace
}  // namespace talmire::app
