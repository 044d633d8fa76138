#include "windows/FrameworkUpdater.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/Log.h"
#include "windows/FeedUpdateManager.h"

namespace talmire::windows {

using app::UpdateState;
using app::UpdateStatus;

namespace {

constexpr std::string_view kNotInstalledText = "not properly installed";
constexpr const char* kUnknownError = "unknown error";

int failureState(const std::string& text) {
    return text.find(kNotInstalledText) != std::string::npos ? UpdateState::NotInstalled : UpdateState::Failed;
}

// The layer's failures travel as runtime errors inside the updater, as any failure of the
// layer's own code would; an empty text counts as none.
[[noreturn]] void raise(const std::string& text) { throw std::runtime_error(text); }

std::string exceptionText(const std::exception& error) {
    const std::string text = error.what();
    return text.empty() ? kUnknownError : text;
}

void startDetachedThread(std::function<void()> job) { std::thread(std::move(job)).detach(); }

}  // namespace

struct FrameworkUpdater::Shared {
    std::mutex mutex;
    int state = UpdateState::Checking;
    std::string message;
    std::atomic<int> progress{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> busy{false};
    std::unique_ptr<UpdateManager> manager;
    std::optional<UpdateInfo> pending;
    ThreadLauncher launcher;

    void set(int newState, std::string newMessage) {
        if (cancelled.load()) return;
        std::lock_guard lock(mutex);
        state = newState;
        message = std::move(newMessage);
    }

    int currentState() {
        std::lock_guard lock(mutex);
        return state;
    }
};

std::string updateFeedUrl(const core::EnvironmentLookup& lookup) {
    if (auto url = lookup("TM_UPDATE_URL"); url && !url->empty()) return *url;
    return kDefaultUpdateFeedUrl;
}

std::string updateFeedUrl() { return updateFeedUrl(core::processEnvironment); }

FrameworkUpdater::FrameworkUpdater(const std::string& feedUrl)
    : FrameworkUpdater(feedUrl, [](const std::string& url) { return createFeedUpdateManager(url); }) {}

FrameworkUpdater::FrameworkUpdater(const std::string& feedUrl, const UpdateManagerFactory& createManager,
                                   ThreadLauncher launcher)
    : shared(std::make_shared<Shared>()) {
    shared->launcher = launcher ? std::move(launcher) : ThreadLauncher(startDetachedThread);
    // No worker exists yet, so the record is written without the lock.
    try {
        auto manager = createManager(feedUrl);
        if (manager && *manager) {
            shared->manager = std::move(*manager);
            return;
        }
        shared->message = manager ? std::string(kUnknownError) : manager.error();
        if (shared->message.empty()) shared->message = kUnknownError;
    } catch (const std::exception& error) {
        shared->message = exceptionText(error);
    } catch (...) {
        shared->message = kUnknownError;
    }
    shared->state = failureState(shared->message);
}

FrameworkUpdater::~FrameworkUpdater() { shared->cancelled = true; }

UpdateStatus FrameworkUpdater::status() {
    UpdateStatus status;
    {
        std::lock_guard lock(shared->mutex);
        status.state = shared->state;
        status.message = shared->message;
    }
    status.progress = shared->progress.load();
    return status;
}

void FrameworkUpdater::check() {
    if (!shared->manager || shared->busy.load()) return;
    shared->set(UpdateState::Checking, {});
    launchCheck();
}

void FrameworkUpdater::download() {
    if (shared->currentState() != UpdateState::Available || shared->busy.load()) return;
    shared->progress = 0;
    shared->set(UpdateState::Downloading, {});
    launchDownload();
}

bool FrameworkUpdater::applyAndRestart() {
    if (shared->currentState() != UpdateState::ReadyToApply || shared->busy.load()) return false;
    try {
        if (!shared->manager || !shared->pending) raise(kUnknownError);
        Shared& record = *shared;
        auto applied = record.manager->applyAfterExit(record.pending->release, {},
                                                      [&record] { return !record.cancelled.load(); });
        if (!applied) raise(applied.error());
        return true;
    } catch (const std::exception& error) {
        core::log(core::kWarn, "update: apply failed: " + exceptionText(error));
    } catch (...) {
        core::log(core::kWarn, std::string("update: apply failed: ") + kUnknownError);
    }
    return false;
}

void FrameworkUpdater::cancel() { shared->cancelled = true; }

void FrameworkUpdater::launchCheck() { launch(&FrameworkUpdater::runCheck); }

void FrameworkUpdater::launchDownload() { launch(&FrameworkUpdater::runDownload); }

void FrameworkUpdater::launch(void (*body)(Shared&)) {
    shared->busy = true;
    try {
        shared->launcher([record = shared, body] { body(*record); });
    } catch (const std::system_error& error) {
        // Without a worker nobody would ever clear busy: report the failure instead.
        shared->busy = false;
        shared->set(UpdateState::Failed, exceptionText(error));
    }
}

void FrameworkUpdater::runCheck(Shared& shared) {
    int result = UpdateState::Failed;
    std::string message;
    try {
        result = checkNow(shared);
    } catch (const std::exception& error) {
        message = exceptionText(error);
        result = failureState(message);
    } catch (...) {
        message = kUnknownError;
        result = UpdateState::Failed;
    }
    shared.busy = false;
    shared.set(result, std::move(message));
}

int FrameworkUpdater::checkNow(Shared& shared) {
    auto checked = shared.manager->checkForUpdates();
    if (!checked) raise(checked.error());
    if (checked->outcome == CheckOutcome::UpdateAvailable) {
        UpdateInfo info = std::move(checked->info);
        core::log(core::kInfo, "update: " + info.release.version + " is available");
        shared.pending = std::move(info);
        return UpdateState::Available;
    }
    shared.pending.reset();
    return UpdateState::UpToDate;
}

void FrameworkUpdater::runDownload(Shared& shared) {
    int result = UpdateState::Failed;
    std::string message;
    try {
        if (!shared.pending) raise(kUnknownError);
        auto downloaded = shared.manager->downloadUpdate(
            *shared.pending, [&shared](unsigned value) { return onDownloadProgress(shared, value); });
        if (!downloaded) raise(downloaded.error());
        if (!shared.cancelled.load()) shared.progress = 100;
        result = UpdateState::ReadyToApply;
    } catch (const std::exception& error) {
        message = exceptionText(error);
        result = failureState(message);
    } catch (...) {
        message = kUnknownError;
        result = UpdateState::Failed;
    }
    shared.busy = false;
    shared.set(result, std::move(message));
}

bool FrameworkUpdater::onDownloadProgress(Shared& shared, unsigned value) {
    if (shared.cancelled.load()) return false;
    shared.progress = static_cast<int>(std::min(value, 100u));
    return true;
}

}  // namespace talmire::windows
