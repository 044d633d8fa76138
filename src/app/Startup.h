#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Services.h"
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

}  // namespace talmire::app
