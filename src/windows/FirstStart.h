#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "windows/InstallCheck.h"

namespace talmire::windows {

// The installer step starts a freshly installed copy with a pipe whose number this variable
// holds; the copy writes to it once it is up, and ending without that means it cannot start.
inline constexpr const char* kStartReportVariable = "TALMIRE_START_REPORT_FD";

// Takes the pipe of the start report, when this run has one, out of the environment and out of
// reach of the programs this one starts. Called by the update start-up hook, before any thread.
void takeStartReport();

// Tells the installer step that started this copy, if one did, that it is up. Later calls do
// nothing.
void reportStarted();

// Tells the installer step that started this copy, if one did, that it cannot start here
// although it is sound: called when no window can be shown. Sound means that `selfCheck`, the
// check of its own files the program answers kCheckInstallFlag with, passes on its folder; when
// it does not, nothing is reported and the failure counts as the copy's. The report is the
// last word: later calls, and reportStarted, do nothing.
void reportMachineCannotStart(const SelfCheck& selfCheck);

enum class FirstStart : int {
    Started = 1,             // it reported that it is up
    EndedFirst = 2,          // it ended, or could not be started, before it did
    StillStarting = 3,       // neither within the limit: it is left to run
    MachineCannotStart = 4,  // it ended after reporting that it is sound but cannot start here
};

// Starts `program` in a session of its own as the first run of a new copy and waits, at most
// `limit`, for its report. What went wrong goes to the log.
FirstStart startAndWatch(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds limit);

}  // namespace talmire::windows
