#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace talmire::windows {

// The private first argument that asks a copy of the program whether it can start from its
// folder. It answers on its standard output with kInstallCheckAnswer and the version its install
// marker records, and status 0; or with the reason it cannot start, and status 1.
inline constexpr const char* kCheckInstallFlag = "--talmire-check-install";
inline constexpr const char* kInstallCheckAnswer = "can start as ";

// What the program needs of its own folder to start (the files it cannot start without, read
// as it would read them), given that folder; the reason when it cannot.
using SelfCheck = std::function<std::expected<void, std::string>(const std::filesystem::path& programDir)>;

// The answer of a run started with kCheckInstallFlag: its exit status.
int answerInstallCheck(const SelfCheck& selfCheck);

// Asks the copy `program` (a new version, unpacked but not installed yet) whether it can start,
// and checks that it answers as `version`. It is given at most `limit`, then ended.
std::expected<void, std::string> checkCopyCanStart(const std::filesystem::path& program, const std::string& version,
                                                   std::chrono::milliseconds limit = std::chrono::minutes(1));

}  // namespace talmire::windows
