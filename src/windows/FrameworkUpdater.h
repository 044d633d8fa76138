#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/ServerSelection.h"
#include "windows/UpdateManager.h"
#include "windows/Updater.h"

namespace talmire::windows {

// The public web service's folder of Linux packages; a Linux client never reads another.
inline constexpr const char* kDefaultUpdateFeedUrl = "https://play.talmire.example/downloads/linux/";

// TM_UPDATE_URL when it is set and not empty, else kDefaultUpdateFeedUrl. It does not follow
// the server chosen on the login screen.
std::string updateFeedUrl();
std::string updateFeedUrl(const core::EnvironmentLookup& lookup);

// Runs `job` on a new detached thread; throws std::system_error when no thread can be started.
using ThreadLauncher = std::function<void(std::function<void()> job)>;

// The Updater over the update layer. Checks and downloads run on detached worker threads that
// share one record with the updater, so a worker that outlives it still has its state; the
// layer's manager goes with the last of them. After cancel or destruction no result is
// published any more: the state stays frozen where it was, a running download is abandoned
// at its next range and an apply that has not handed over yet is abandoned.
class FrameworkUpdater final : public app::Updater {
public:
    // Over the update layer for this installed copy (see FeedUpdateManager).
    explicit FrameworkUpdater(const std::string& feedUrl);
    // Over any layer; an empty launcher starts std::threads.
    FrameworkUpdater(const std::string& feedUrl, const UpdateManagerFactory& createManager,
                     ThreadLauncher launcher = {});
    ~FrameworkUpdater() override;

    FrameworkUpdater(const FrameworkUpdater&) = delete;
    FrameworkUpdater& operator=(const FrameworkUpdater&) = delete;

    app::UpdateStatus status() override;
    void check() override;
    void download() override;
    bool applyAndRestart() override;
    void cancel() override;

private:
    struct Shared;

    void launchCheck();
    void launchDownload();
    void launch(void (*body)(Shared&));
    static void runCheck(Shared& shared);
    static void runDownload(Shared& shared);
    static int checkNow(Shared& shared);
    static bool onDownloadProgress(Shared& shared, unsigned value);

    std::shared_ptr<Shared> shared;
};

}  // namespace talmire::windows
