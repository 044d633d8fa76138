#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/AppConfig.h"
#include "app/Services.h"
#include "core/Clock.h"
#include "core/ServerSelection.h"

namespace talmire::app {

// What the command line asks for. Arguments other than these two are ignored.
struct CommandLine {
    bool autoLogin = false;                          // exactly "--auto-login"
    std::optional<std::filesystem::path> screenshot;  // the last "--screenshot=<path>" with a path
};

// Reads every argument after the program name, in order.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
CommandLine parseCommandLine(int argc, char** argv);

// The credentials for "--auto-login" from TM_TEST_USER and TM_TEST_PASS (set but empty counts).
// When either is missing a warning is logged and the run goes on without.
std::optional<AutoLogin> autoLoginFromEnvironment(bool requested, const core::EnvironmentLookup& lookup);

// The effective server pair from the environment and the saved choice in `settingsFile`, logged
// as "Talmire: <environment> server selection". A custom address that fails the address check
// is still used, unchecked, for both servers.
core::Config selectServers(const std::filesystem::path& settingsFile, const core::EnvironmentLookup& lookup);

// What the client runs with: the services every scene is given and the App's window settings.
// The services must outlive the App made from `appConfig`.
struct ClientSetup {
    Services services;
    AppConfig appConfig;
};

// The client's wiring as the program's entry builds it: the server selection from the
// environment and the saved choice, the standard services with the settings files in `dataDir`,
// the framework updater, the character select and world scenes, the automated sign-in and the
// screenshot hook the command line asks for, and a 1280 x 720 window titled "Talmire". `clock`
// must outlive both.
ClientSetup standardClientSetup(const CommandLine& commandLine, const core::Clock& clock,
                                const core::EnvironmentLookup& lookup, const std::filesystem::path& dataDir,
                                const std::filesystem::path& programDir);

}  // namespace talmire::app
