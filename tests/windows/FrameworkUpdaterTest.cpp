/*
 * Tests FrameworkUpdater's state machine through a scripted fake update layer. A FakeLayer holds
 * the check, download and apply callbacks plus counters, and shares them through a shared_ptr with
 * each FakeManager that fakeFactory hands out, so a test scripts results up front and reads
 * afterwards what the manager was asked. Jobs start through a launcher the test owns (Workers),
 * and joinAll makes every worker finish before status() is read. Gate lets a fake callback block
 * partway through an operation, so a test can inspect states such as Downloading and then let the
 * worker go on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include "support/Patience.h"
#include "windows/FrameworkUpdater.h"

namespace talmire::windows {
namespace {

using app::UpdateState;

// What the fake layer does, shared with the manager it hands out.
struct FakeLayer {
    // The default check reports NoUpdate, so a test that scripts nothing ends a check in UpToDate.
    std::function<std::expected<CheckResult, std::string>()> onCheck = [] {
        return std::expected<CheckResult, std::string>(CheckResult{CheckOutcome::NoUpdate, {}});
    };
    std::function<std::expected<void, std::string>(const DownloadProgress&)> onDownload =
        [](const DownloadProgress&) { return std::expected<void, std::string>(); };
    std::function<std::expected<void, std::string>(const std::vector<std::string>&, const StillWanted&)> onApply =
        [](const std::vector<std::string>&, const StillWanted&) { return std::expected<void, std::string>(); };
    // Atomic because checkForUpdates runs on a worker thread while the test reads the count.
    std::atomic<int> checks{0};
    // Set only by FakeManager's destructor, so a test can see when the updater's last hold on the
    // manager was released.
    std::atomic<bool> destroyed{false};
    // Holds the release version from the most recent applyAfterExit call.
    std::string appliedVersion;
};

// Every override forwards to the shared layer's callbacks, so the manager keeps no state of its
// own and each test decides the outcomes.
class FakeManager final : public UpdateManager {
public:
    explicit FakeManager(std::shared_ptr<FakeLayer> layer) : layer(std::move(layer)) {}
    ~FakeManager() override { layer->destroyed = true; }
    std::expected<CheckResult, std::string> checkForUpdates() override {
        // The count goes up before the callback runs, so a check that blocks or throws is still
        // counted.
        ++layer->checks;
        return layer->onCheck();
    }
    std::expected<void, std::string> downloadUpdate(const UpdateInfo&, const DownloadProgress& progress) override {
        return layer->onDownload(progress);
    }
    std::expected<void, std::string> applyAfterExit(const UpdateRelease& release, const std::vector<std::string>& arguments,
                                                    const StillWanted& stillWanted) override {
        // The version is recorded before onApply runs, so it is set even when the scripted apply
        // fails.
        layer->appliedVersion = release.version;
        return layer->onApply(arguments, stillWanted);
    }

private:
    std::shared_ptr<FakeLayer> layer;
};

// The feed URL is ignored, and every call builds a new FakeManager over the same layer.
UpdateManagerFactory fakeFactory(std::shared_ptr<FakeLayer> layer) {
    return [layer](const std::string&) -> std::expected<std::unique_ptr<UpdateManager>, std::string> {
        return std::make_unique<FakeManager>(layer);
    };
}

// Builds an UpdateAvailable result with installed version "0.8.2" and the given release version;
// every other field is left defaulted.
std::expected<CheckResult, std::string> available(std::string version) {
    CheckResult result{CheckOutcome::UpdateAvailable, {}};
    result.info.installedVersion = "0.8.2";
    result.info.release.version = std::move(version);
    return result;
}

// Workers run on threads the test joins, so every result is in before it looks.
class Workers {
public:
    ~Workers() { joinAll(); }
    // The returned launcher starts each job on a new thread at once and keeps that thread under
    // the mutex, because the updater may launch from any thread while the test joins.
    ThreadLauncher launcher() {
        return [this](std::function<void()> job) {
            std::lock_guard lock(mutex);
            threads.emplace_back(std::move(job));
        };
    }
    // The list is swapped out under the lock and joined outside it, so a job that launches another
    // job cannot deadlock; threads launched meanwhile wait for the next joinAll or the destructor.
    void joinAll() {
        std::vector<std::thread> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(threads);
        }
        for (auto& thread : taken) thread.join();
    }

private:
    std::mutex mutex;
    std::vector<std::thread> threads;
};

// open may be called only once, because a second set_value on the promise throws; the shared
// future lets any number of threads wait.
struct Gate {
    std::promise<void> opened;
    std::shared_future<void> future = opened.get_future().share();
    void open() { opened.set_value(); }
    void wait() const { future.wait(); }
};

// The creation error decides the starting state. The message "Talmire is not properly installed:
// ..." gives NotInstalled, while "Not Properly Installed" in other capitals gives Failed. An empty
// message and a thrown non-exception both read "unknown error". With no manager, check starts no
// work and applyAndRestart returns false.
TEST(FrameworkUpdater, ManagerCreationFailures) {
    struct Case {
        std::function<std::expected<std::unique_ptr<UpdateManager>, std::string>()> create;
        int state;
        std::string message;
    } cases[] = {
        {[] { return std::unexpected(std::string("Talmire is not properly installed: no marker")); },
         UpdateState::NotInstalled, "Talmire is not properly installed: no marker"},
        {[] { return std::unexpected(std::string("Not Properly Installed")); }, UpdateState::Failed,
         "Not Properly Installed"},
        {[] { return std::unexpected(std::string("bad feed address")); }, UpdateState::Failed, "bad feed address"},
        {[] { return std::unexpected(std::string()); }, UpdateState::Failed, "unknown error"},
        {[]() -> std::expected<std::unique_ptr<UpdateManager>, std::string> { throw 7; }, UpdateState::Failed,
         "unknown error"},
    };
    for (const auto& c : cases) {
        Workers workers;
        FrameworkUpdater updater("https://feed.example/", [&](const std::string&) { return c.create(); },
                                 workers.launcher());
        auto status = updater.status();
        EXPECT_EQ(status.state, c.state) << c.message;
        EXPECT_EQ(status.message, c.message);
        EXPECT_EQ(status.progress, 0);
        updater.check();  // no manager: nothing happens
        // Joining proves that no worker changed the state behind the test.
        workers.joinAll();
        EXPECT_EQ(updater.status().state, c.state) << c.message;
        EXPECT_FALSE(updater.applyAndRestart());
    }
}

// UpdateAvailable maps to Available, and both NoUpdate and FeedEmpty map to UpToDate. An error is
// kept as the message, mapping to NotInstalled when it says "not properly installed". A thrown
// std::exception gives its what(), and any other throw gives "unknown error".
TEST(FrameworkUpdater, CheckResults) {
    struct Case {
        std::function<std::expected<CheckResult, std::string>()> check;
        int state;
        std::string message;
    } cases[] = {
        {[] { return available("0.9.0"); }, UpdateState::Available, ""},
        {[] { return std::expected<CheckResult, std::string>(CheckResult{CheckOutcome::NoUpdate, {}}); },
         UpdateState::UpToDate, ""},
        {[] { return std::expected<CheckResult, std::string>(CheckResult{CheckOutcome::FeedEmpty, {}}); },
         UpdateState::UpToDate, ""},
        {[] { return std::unexpected(std::string("update feed: HTTP 500")); }, UpdateState::Failed,
         "update feed: HTTP 500"},
        {[] { return std::unexpected(std::string("copy not properly installed any more")); },
         UpdateState::NotInstalled, "copy not properly installed any more"},
        {[] { return std::unexpected(std::string()); }, UpdateState::Failed, "unknown error"},
        {[]() -> std::expected<CheckResult, std::string> { throw std::runtime_error("layer broke"); },
         UpdateState::Failed, "layer broke"},
        {[]() -> std::expected<CheckResult, std::string> { throw 42; }, UpdateState::Failed, "unknown error"},
    };
    for (const auto& c : cases) {
        auto layer = std::make_shared<FakeLayer>();
        layer->onCheck = c.check;
        Workers workers;
        FrameworkUpdater updater("https://feed.example/", fakeFactory(layer), workers.launcher());
        // Right after construction, before check is ever called, the updater already reports
        // Checking.
        EXPECT_EQ(updater.status().state, UpdateState::Checking);
        updater.check();
        workers.joinAll();
        const auto status = updater.status();
        EXPECT_EQ(status.state, c.state) << c.message;
        EXPECT_EQ(status.message, c.message);
    }
}

// The gate holds the first check inside its worker, so the second check and the download arrive
// while the state is still Checking. A check count of 1 proves the second check was dropped, not
// queued.
TEST(FrameworkUpdater, SecondCheckWhileBusyIsIgnoredAndDownloadNeedsAvailable) {
    auto layer = std::make_shared<FakeLayer>();
    Gate gate;
    layer->onCheck = [&] {
        gate.wait();
        return std::expected<CheckResult, std::string>(CheckResult{CheckOutcome::NoUpdate, {}});
    };
    Workers workers;
    FrameworkUpdater updater("https://feed.example/", fakeFactory(layer), workers.launcher());
    updater.check();
    updater.check();
    updater.download();  // Checking, not Available
    gate.open();
    workers.joinAll();
    EXPECT_EQ(layer->checks.load(), 1);
    EXPECT_EQ(updater.status().state, UpdateState::UpToDate);

    // download is taken only from Available, so here it starts no worker.
    updater.download();  // UpToDate: ignored
    workers.joinAll();
    EXPECT_EQ(updater.status().state, UpdateState::UpToDate);
}

// A progress value reported from the download callback appears at once as Downloading with that
// value. The test then expects progress 100 and an empty message once ReadyToApply is reached.
// Apply receives the checked release's version and an empty argument list, and its stillWanted
// answers true until cancel is called.
TEST(FrameworkUpdater, DownloadReportsClampedProgressThenIsReadyAndApplies) {
    auto layer = std::make_shared<FakeLayer>();
    layer->onCheck = [] { return available("0.9.0"); };
    Gate reported, finish;
    std::atomic<unsigned> next{42};
    layer->onDownload = [&](const DownloadProgress& progress) {
        progress(next.load());
        reported.open();
        finish.wait();
        return std::expected<void, std::string>();
    };
    // Starts non-empty so the test can prove apply overwrote it with an empty list.
    std::vector<std::string> applyArguments{"not", "empty"};
    bool wanted = false;
    layer->onApply = [&](const std::vector<std::string>& arguments, const StillWanted& stillWanted) {
        applyArguments = arguments;
        wanted = stillWanted();
        return std::expected<void, std::string>();
    };
    Workers workers;
    FrameworkUpdater updater("https://feed.example/", fakeFactory(layer), workers.launcher());
    updater.check();
    workers.joinAll();
    ASSERT_EQ(updater.status().state, UpdateState::Available);
    // Apply is refused while an update is only Available, not yet downloaded.
    EXPECT_FALSE(updater.applyAndRestart());

    updater.download();
    reported.wait();
    auto status = updater.status();
    EXPECT_EQ(status.state, UpdateState::Downloading);
    EXPECT_EQ(status.progress, 42);
    EXPECT_FALSE(updater.applyAndRestart());
    finish.open();
    workers.joinAll();
    status = updater.status();
    EXPECT_EQ(status.state, UpdateState::ReadyToApply);
    EXPECT_EQ(status.progress, 100);
    EXPECT_TRUE(status.message.empty());

    EXPECT_TRUE(updater.applyAndRestart());
    EXPECT_EQ(layer->appliedVersion, "0.9.0");
    EXPECT_TRUE(applyArguments.empty());
    EXPECT_TRUE(wanted);
    // A successful hand-over leaves the state at ReadyToApply.
    EXPECT_EQ(updater.status().state, UpdateState::ReadyToApply);

    // Once cancelled (the scene closed), a hand-over still running is no longer wanted.
    updater.cancel();
    // wanted was true before this call, so expecting false proves onApply ran again and
    // stillWanted now answers false.
    updater.applyAndRestart();
    EXPECT_FALSE(wanted);
}

// A reported 250 is clamped to 100. The download's later error "disk full" then turns the state to
// Failed, carrying that message.
TEST(FrameworkUpdater, ProgressAboveOneHundredIsStoredAsOneHundred) {
    auto layer = std::make_shared<FakeLayer>();
    layer->onCheck = [] { return available("1.0"); };
    Gate reported, finish;
    layer->onDownload = [&](const DownloadProgress& progress) {
        progress(250);
        reported.open();
        finish.wait();
        return std::expected<void, std::string>(std::unexpected(std::string("disk full")));
    };
    Workers workers;
    FrameworkUpdater updater("https://feed.example/", fakeFactory(layer), workers.launcher());
    updater.check();
    workers.joinAll();
    updater.download();
    reported.wait();
    EXPECT_EQ(updater.status().progress, 100);
    finish.open();
    workers.joinAll();
    EXPECT_EQ(updater.status().state, UpdateState::Failed);
    EXPECT_EQ(updater.status().message, "disk full");
}

// An apply error is written to stderr after the prefix "update: apply failed: ". applyAndRestart
// returns false, and the state stays ReadyToApply so the user can try again.
TEST(FrameworkUpdater, ApplyFailureWarnsAndKeepsReadyToApply) {
    auto layer = std::make_shared<FakeLayer>();
    layer->onCheck = [] { return available("0.9.0"); };
    layer->onApply = [](const std::vector<std::string>&, const StillWanted&) {
        return std::expected<void, std::string>(std::unexpected(std::string("the package's SHA-256 does not match")));
    };
    Workers workers;
    FrameworkUpdater updater("https://feed.example/", fakeFactory(layer), workers.launcher());
    updater.check();
    workers.joinAll();
    updater.download();
    workers.joinAll();
    ASSERT_EQ(updater.status().state, UpdateState::ReadyToApply);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(updater.applyAndRestart());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("update: apply failed: the package's SHA-256 does not match"), std::string::npos) << log;
    EXPECT_EQ(updater.status().state, UpdateState::ReadyToApply);
}

// After cancel, the progress callback returns false, which asks the download to stop. State and
// progress stay at the last values published before cancel, here Downloading at 30. A later check
// still runs its worker, as the count of 2 shows, but its result never replaces the frozen state.
TEST(FrameworkUpdater, CancelFreezesTheState) {
    auto layer = std::make_shared<FakeLayer>();
    layer->onCheck = [] { return available("0.9.0"); };
    Gate reported, finish;
    std::vector<bool> goOn;
    layer->onDownload = [&](const DownloadProgress& progress) {
        goOn.push_back(progress(30));
        reported.open();
        finish.wait();
        goOn.push_back(progress(80));
        return std::expected<void, std::string>();
    };
    Workers workers;
    FrameworkUpdater updater("https://feed.example/", fakeFactory(layer), workers.launcher());
    updater.check();
    workers.joinAll();
    updater.download();
    reported.wait();
    updater.cancel();
    finish.open();
    workers.joinAll();
    const auto status = updater.status();
    EXPECT_EQ(status.state, UpdateState::Downloading);
    EXPECT_EQ(status.progress, 30);
    EXPECT_EQ(goOn, (std::vector<bool>{true, false})) << "a cancelled download is abandoned";

    updater.check();  // the worker runs, but its result is never published
    workers.joinAll();
    EXPECT_EQ(layer->checks.load(), 2);
    EXPECT_EQ(updater.status().state, UpdateState::Downloading);
}

// The updater is destroyed while its download worker is blocked. The manager outlives it until
// that worker returns, including the progress(90) call made after destruction.
TEST(FrameworkUpdater, DestroyedWhileDownloadingFreesTheManagerWhenTheWorkerEnds) {
    auto layer = std::make_shared<FakeLayer>();
    layer->onCheck = [] { return available("0.9.0"); };
    Gate started, finish;
    layer->onDownload = [&](const DownloadProgress& progress) {
        started.open();
        finish.wait();
        progress(90);
        return std::expected<void, std::string>();
    };
    Workers workers;
    {
        FrameworkUpdater updater("https://feed.example/", fakeFactory(layer), workers.launcher());
        updater.check();
        workers.joinAll();
        updater.download();
        started.wait();
    }
    EXPECT_FALSE(layer->destroyed.load());
    finish.open();
    workers.joinAll();
    EXPECT_TRUE(layer->destroyed.load());
}

// The first launch throws std::system_error, so check sets Failed at once with the error's text;
// no thread started, so nothing needs joining before status is read. The second launch goes
// through Workers and reaches UpToDate, so the failure left no busy state behind.
TEST(FrameworkUpdater, WorkerThatCannotStartFailsAndLeavesTheUpdaterUsable) {
    auto layer = std::make_shared<FakeLayer>();
    Workers workers;
    int launches = 0;
    ThreadLauncher launcher = [&](std::function<void()> job) {
        if (launches++ == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                                     "no thread");
        workers.launcher()(std::move(job));
    };
    FrameworkUpdater updater("https://feed.example/", fakeFactory(layer), launcher);
    updater.check();
    auto status = updater.status();
    EXPECT_EQ(status.state, UpdateState::Failed);
    EXPECT_NE(status.message.find("no thread"), std::string::npos) << status.message;

    updater.check();
    workers.joinAll();
    EXPECT_EQ(updater.status().state, UpdateState::UpToDate);
}

// With no launcher given, the updater starts its own threads, so the test polls until the state
// leaves Checking.
TEST(FrameworkUpdater, RealThreadsDeliverTheResult) {
    auto layer = std::make_shared<FakeLayer>();
    layer->onCheck = [] { return available("2.0"); };
    FrameworkUpdater updater("https://feed.example/", fakeFactory(layer));
    updater.check();
    testsupport::waitUntil([&] { return updater.status().state != UpdateState::Checking; });
    EXPECT_EQ(updater.status().state, UpdateState::Available);
}

// An unset or empty TM_UPDATE_URL gives the built-in Linux downloads address; any other value is
// used verbatim. The lookup answers only for that one name.
TEST(UpdateFeedUrl, EnvironmentOrTheLinuxDownloads) {
    struct Case {
        std::optional<std::string> value;
        std::string expected;
    } cases[] = {
        {std::nullopt, "https://play.talmire.example/downloads/linux/"},
        {std::string(), "https://play.talmire.example/downloads/linux/"},
        {std::string("http://127.0.0.1:9/downloads/linux/"), "http://127.0.0.1:9/downloads/linux/"},
    };
    for (const auto& c : cases) {
        auto lookup = [&](const char* name) -> std::optional<std::string> {
            return std::string_view(name) == "TM_UPDATE_URL" ? c.value : std::nullopt;
        };
        EXPECT_EQ(updateFeedUrl(lookup), c.expected);
    }
}

}  // namespace
}  // namespace talmire::windows
