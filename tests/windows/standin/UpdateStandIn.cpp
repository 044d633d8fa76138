// Stands in for the client in the installer tests.
//
//   update_standin                      records its start: appends "started <version>" to the
//                                       file named by TALMIRE_STANDIN_LOG, where <version> is
//                                       the text of version.txt beside the executable, and
//                                       reports that it is up; with a file "cannot-start" beside
//                                       it, appends "failed <version>" and ends with status 1
//                                       instead, as a broken client does; with
//                                       TALMIRE_STANDIN_NO_DISPLAY set, does the same after
//                                       reporting that the machine cannot start it, as a client
//                                       that cannot open its window does
//   update_standin update <feed-url> <download-dir>
//                                       checks the feed, downloads a newer release and hands it
//                                       to the installer step, as the client's updater does
//   update_standin apply <download-dir> <file> <size> <sha256> <version>
//                                       hands the downloaded package to the installer step
//                                       and exits, as the client does
//   update_standin download-then-exit <package-url> <download-dir> <size>
//                                       starts downloading the package on a detached worker,
//                                       as the updater does, and exits while it runs
//
// Like the client, it runs the update start-up hook first, so it is its own installer step;
// asked whether it can start, it needs its version.txt, as the client needs its UI assets.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include "net/BeastHttpClient.h"
#include "support/Patience.h"
#include "windows/FeedUpdateManager.h"
#include "windows/FirstStart.h"
#include "windows/PackageDownload.h"
#include "windows/UpdateInstaller.h"

using namespace talmire;

namespace {

std::expected<void, std::string> versionFilePresent(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder / "version.txt", error))
        return std::unexpected("cannot open " + (folder / "version.txt").string());
    return {};
}

// What the client's updater does on one start: check, download and hand over.
int update(const std::filesystem::path& self, const std::string& feedUrl, const std::filesystem::path& downloads) {
    auto manager = windows::FeedUpdateManager::create({feedUrl, self, downloads, net::systemCaFile()});
    if (!manager) {
        std::fprintf(stderr, "%s\n", manager.error().c_str());
        return 1;
    }
    auto checked = (*manager)->checkForUpdates();
    if (!checked) {
        std::fprintf(stderr, "%s\n", checked.error().c_str());
        return 1;
    }
    if (checked->outcome != windows::CheckOutcome::UpdateAvailable) {
        std::printf("no update\n");
        return 3;
    }
    auto done = (*manager)->downloadUpdate(checked->info, {});
    if (done) done = (*manager)->applyAfterExit(checked->info.release, {}, {});
    if (!done) {
        std::fprintf(stderr, "%s\n", done.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = windows::updateStartupHook(argc, argv, versionFilePresent)) return *status;
    const std::filesystem::path self = windows::runningExecutable();

    if (argc == 1) {
        const char* logPath = std::getenv("TALMIRE_STANDIN_LOG");
        if (!logPath) return 2;
        std::ifstream versionFile(self.parent_path() / "version.txt");
        std::string version((std::istreambuf_iterator<char>(versionFile)), std::istreambuf_iterator<char>());
        while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
        const bool noDisplay = std::getenv("TALMIRE_STANDIN_NO_DISPLAY") != nullptr;
        if (noDisplay || std::filesystem::exists(self.parent_path() / "cannot-start")) {
            std::ofstream(logPath, std::ios::app) << "failed " << version << "\n";
            if (noDisplay) windows::reportMachineCannotStart(versionFilePresent);
            return 1;
        }
        std::ofstream(logPath, std::ios::app) << "started " << version << "\n";
        windows::reportStarted();
        return 0;
    }
    if (argc == 4 && std::string_view(argv[1]) == "update") return update(self, argv[2], argv[3]);
    if (argc == 7 && std::string_view(argv[1]) == "apply") {
        windows::FeedUpdateConfig config{"http://127.0.0.1:9/downloads/linux/", self, argv[2], net::systemCaFile()};
        auto manager = windows::FeedUpdateManager::create(config);
        if (!manager) {
            std::fprintf(stderr, "%s\n", manager.error().c_str());
            return 1;
        }
        windows::UpdateRelease release{argv[6], argv[3], "", std::strtoull(argv[4], nullptr, 10), argv[5]};
        auto applied = (*manager)->applyAfterExit(release, {}, {});
        if (!applied) {
            std::fprintf(stderr, "%s\n", applied.error().c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 5 && std::string_view(argv[1]) == "download-then-exit") {
        const std::filesystem::path folder = argv[3];
        const windows::UpdateRelease release{"9.9", "talmire.tar.gz", argv[2], std::strtoull(argv[4], nullptr, 10),
                                             std::string(64, '0')};
        std::thread([release, folder] {
            const auto http = net::makeHttpClient(net::systemCaFile());
            (void)windows::downloadPackage(*http, release, folder, {});
        }).detach();
        // Exits once the download has begun writing.
        const bool writing = testsupport::waitUntil([&] {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error))
                if (entry.path().extension() == ".part") return true;
            return false;
        });
        return writing ? 0 : 1;
    }
    return 2;
}
