// Stands in for the client in the installer tests.
//
//   update_standin                      records its start: appends "started <version>" to the
//                                       file named by TALMIRE_STANDIN_LOG, where <version> is
//                                       the text of version.txt beside the executable
//   update_standin apply <download-dir> <file> <size> <sha256> <version>
//                                       hands the downloaded package to the installer step
//                                       and exits, as the client does
//
// Like the client, it runs the update start-up hook first, so it is its own installer step.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "net/BeastHttpClient.h"
#include "windows/FeedUpdateManager.h"
#include "windows/UpdateInstaller.h"

using namespace talmire;

int main(int argc, char** argv) {
    if (const auto status = windows::updateStartupHook(argc, argv)) return *status;
    const std::filesystem::path self = windows::runningExecutable();

    if (argc == 1) {
        const char* logPath = std::getenv("TALMIRE_STANDIN_LOG");
        if (!logPath) return 2;
        std::ifstream versionFile(self.parent_path() / "version.txt");
        std::string version((std::istreambuf_iterator<char>(versionFile)), std::istreambuf_iterator<char>());
        while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
        std::ofstream(logPath, std::ios::app) << "started " << version << "\n";
        return 0;
    }
    if (argc == 7 && std::string_view(argv[1]) == "apply") {
        windows::FeedUpdateConfig config{"http://127.0.0.1:9/downloads/linux/", "0.0.1", self, argv[2],
                                         net::systemCaFile()};
        auto manager = windows::FeedUpdateManager::create(config);
        if (!manager) {
            std::fprintf(stderr, "%s\n", manager.error().c_str());
            return 1;
        }
        windows::UpdateRelease release{argv[6], argv[3], "", std::strtoull(argv[4], nullptr, 10), argv[5]};
        auto applied = (*manager)->applyAfterExit(release, {});
        if (!applied) {
            std::fprintf(stderr, "%s\n", applied.error().c_str());
            return 1;
        }
        return 0;
    }
    return 2;
}
