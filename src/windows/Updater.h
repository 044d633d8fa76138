#pragma once

#include <string>

// The interface the app's update scene drives. It sits beside the update layer that implements
// it, because that layer is below the app; the names stay the app's.
namespace talmire::app {

// The states of an updater, used as plain ints (UpdateState::Available == 3).
struct UpdateState {
    enum Value : int {
        NotInstalled = 0,  // not an installed copy: updating is not possible
        Checking = 1,
        UpToDate = 2,
        Available = 3,
        Downloading = 4,
        ReadyToApply = 5,
        Failed = 6,
    };
};

struct UpdateStatus {
    int state = UpdateState::NotInstalled;
    int progress = 0;     // 0..100, meaningful while downloading
    std::string message;  // a failure or not-installed reason, else empty
};

// Keeps the client up to date. The update scene drives it once per start from the main
// thread; the work runs in the background and is observed through status. Only
// applyAndRestart, which blocks while it unpacks, runs on a thread of the scene's own; the main
// thread meanwhile calls nothing but status and cancel.
class Updater {
public:
    virtual ~Updater() = default;
    // Never blocks for longer than a lock is held.
    virtual UpdateStatus status() = 0;
    virtual void check() = 0;
    // Downloads the release the last check found.
    virtual void download() = 0;
    // Hands the downloaded release to the installer, which applies it once the client has
    // exited and restarts it. True when the caller should now end the program.
    virtual bool applyAndRestart() = 0;
    // Later results of running work are dropped; work not handed over yet may be abandoned.
    virtual void cancel() = 0;
};

}  // namespace talmire::app
