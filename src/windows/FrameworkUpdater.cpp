/*
 * Implements the updater over an update manager: check and download hand their work to a worker
 * started through the launcher, and applyAndRestart runs on the caller's thread. The updater and
 * every worker hold one reference-counted Shared record, so a worker that outlives the updater
 * still has its state. Each job runs through attempt, which turns a thrown failure into a state
 * and a message. A worker clears busy and then publishes its result through Shared::set, which
 * drops results once cancelled is set. The calls must come in order: check has to reach Available
 * before download does anything, and download has to reach ReadyToApply before applyAndRestart
 * does.
 */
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

// Any text containing "not properly installed", as findInstall's errors do, gives NotInstalled; a
// text such as "disk full" gives Failed.
int failureState(const std::string& text) {
    return text.find(kNotInstalledText) != std::string::npos ? UpdateState::NotInstalled : UpdateState::Failed;
}

// The layer's failures travel as runtime errors inside the updater, as any failure of the
// layer's own code would; an empty text counts as none.
[[noreturn]] void raise(const std::string& text) { throw std::runtime_error(text); }

// An empty what() is replaced, so every failure carries a non-empty message; applyAndRestart
// relies on this to tell a failure from a success.
std::string exceptionText(const std::exception& error) {
    const std::string text = error.what();
    return text.empty() ? kUnknownError : text;
}

// The default launcher; the std::thread constructor throws std::system_error when no thread can be
// started, which launch catches.
void startDetachedThread(std::function<void()> job) { std::thread(std::move(job)).detach(); }

struct Outcome {
    int state = UpdateState::Failed;
    std::string message;  // empty unless it failed
};

// Runs `job`, which returns the state it reached; a failure it raises becomes NotInstalled or
// Failed with its text, anything thrown that is not an exception Failed with "unknown error".
Outcome attempt(const std::function<int()>& job) {
    try {
        return {job(), {}};
    } catch (const std::exception& error) {
        std::string message = exceptionText(error);
        return {failureState(message), std::move(message)};
    } catch (...) {
        return {UpdateState::Failed, kUnknownError};
    }
}

}  // namespace

// The mutex guards only state and message; progress, cancelled and busy are atomics read without
// it. pending is written by a check worker and read by the download worker and by applyAndRestart,
// and busy keeps these from overlapping.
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

    // Once cancelled is set, nothing is published, so the state stays where it was.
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
    // A set but empty TM_UPDATE_URL falls back to the default, as an unset one does.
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
    Outcome created = attempt([&] {
        auto manager = createManager(feedUrl);
        if (!manager) raise(manager.error());
        // The factory succeeded but handed back a null manager.
        if (!*manager) raise(kUnknownError);
        shared->manager = std::move(*manager);
        return UpdateState::Checking;
    });
    shared->state = created.state;
    shared->message = std::move(created.message);
}

// Only marks the record cancelled; the record is freed when the last worker drops its copy.
FrameworkUpdater::~FrameworkUpdater() { shared->cancelled = true; }

UpdateStatus FrameworkUpdater::status() {
    UpdateStatus status;
    {
        // State and message are read under one lock so they always belong together.
        std::lock_guard lock(shared->mutex);
        status.state = shared->state;
        status.message = shared->message;
    }
    status.progress = shared->progress.load();
    return status;
}

void FrameworkUpdater::check() {
    // Refused when construction left no manager, or while a worker is running.
    if (!shared->manager || shared->busy.load()) return;
    shared->set(UpdateState::Checking, {});
    launchCheck();
}

void FrameworkUpdater::download() {
    if (shared->currentState() != UpdateState::Available || shared->busy.load()) return;
    // Reset before the new download so it does not start from an earlier run's value.
    shared->progress = 0;
    shared->set(UpdateState::Downloading, {});
    launchDownload();
}

// Returns true once the manager has accepted the hand-over; the state stays ReadyToApply. The
// predicate lets the manager abandon the hand-over once the updater is cancelled.
bool FrameworkUpdater::applyAndRestart() {
    if (shared->currentState() != UpdateState::ReadyToApply || shared->busy.load()) return false;
    Shared& record = *shared;
    const Outcome applied = attempt([&record] {
        if (!record.manager || !record.pending) raise(kUnknownError);
        auto handedOver = record.manager->applyAfterExit(record.pending->release, {},
                                                         [&record] { return !record.cancelled.load(); });
        if (!handedOver) raise(handedOver.error());
        return UpdateState::ReadyToApply;
    });
    // An empty message means the job returned without raising.
    if (applied.message.empty()) return true;
    core::log(core::kWarn, "update: apply failed: " + applied.message);
    return false;
}

void FrameworkUpdater::cancel() { shared->cancelled = true; }

void FrameworkUpdater::launchCheck() { launch(&FrameworkUpdater::runCheck); }

void FrameworkUpdater::launchDownload() { launch(&FrameworkUpdater::runDownload); }

void FrameworkUpdater::launch(void (*body)(Shared&)) {
    // Set before the launcher runs, so a check or download called in the meantime is refused.
    shared->busy = true;
    try {
        // The closure holds its own copy of the record, not this, and body is static, so the
        // worker never touches the updater object.
        shared->launcher([record = shared, body] { body(*record); });
    } catch (const std::system_error& error) {
        // Without a worker nobody would ever clear busy: report the failure instead.
        shared->busy = false;
        shared->set(UpdateState::Failed, exceptionText(error));
    }
}

void FrameworkUpdater::runCheck(Shared& shared) {
    Outcome checked = attempt([&shared] { return checkNow(shared); });
    // Cleared before publishing, so a caller that sees the new state finds busy already false and
    // can act on it.
    shared.busy = false;
    shared.set(checked.state, std::move(checked.message));
}

int FrameworkUpdater::checkNow(Shared& shared) {
    auto checked = shared.manager->checkForUpdates();
    if (!checked) raise(checked.error());
    if (checked->outcome == CheckOutcome::UpdateAvailable) {
        UpdateInfo info = std::move(checked->info);
        core::log(core::kInfo, "update: " + info.release.version + " is available");
        // Kept for runDownload and applyAndRestart.
        shared.pending = std::move(info);
        return UpdateState::Available;
    }
    shared.pending.reset();
    return UpdateState::UpToDate;
}

void FrameworkUpdater::runDownload(Shared& shared) {
    Outcome downloaded = attempt([&shared] {
        if (!shared.pending) raise(kUnknownError);
        auto done = shared.manager->downloadUpdate(
            *shared.pending, [&shared](unsigned value) { return onDownloadProgress(shared, value); });
        if (!done) raise(done.error());
        // Left alone when cancelled, so a cancelled download's progress stays where it stopped.
        if (!shared.cancelled.load()) shared.progress = 100;
        return UpdateState::ReadyToApply;
    });
    shared.busy = false;
    shared.set(downloaded.state, std::move(downloaded.message));
}

// Returning false asks the manager to stop; values are capped, so 130 becomes 100.
bool FrameworkUpdater::onDownloadProgress(Shared& shared, unsigned value) {
    if (shared.cancelled.load()) return false;
    shared.progress = static_cast<int>(std::min(value, 100u));
    return true;
}

}  // namespace talmire::windows
