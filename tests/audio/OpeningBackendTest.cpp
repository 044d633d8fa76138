/*
 * Checks the backend that opens the device in the background: until the open finishes it answers
 * every call silently, and afterwards it passes everything to the device it made. HeldOpen's open
 * blocks until the test releases it, so the test decides when the open completes and can see which
 * thread builds the device. Sound ids and the master gain given before the open must still hold
 * afterwards. An open that throws or yields nothing must leave the backend silent.
 */
#include "audio/OpeningBackend.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "support/Patience.h"

namespace talmire::audio {
namespace {

using testing::RecordingBackend;

// A device open that does not return until it is let through, as a sound server that does not
// answer holds SDL's.
struct HeldOpen {
    std::mutex mutex;
    std::condition_variable changed;
    bool letThrough = false;
    bool makerRan = false;
    // Recorded so a test can check that the device is built on the thread that asks for it, not on
    // the one running the blocking open.
    std::thread::id makerThread;
    RecordingBackend* device = nullptr;

    OpeningBackend::Open open() {
        return [this]() -> BackendMaker {
            std::unique_lock lock(mutex);
            // The predicate form returns at once if release came first, and ignores spurious
            // wakeups.
            changed.wait(lock, [this] { return letThrough; });
            // The maker runs later than the open, and records that it ran and on which thread.
            return [this] {
                makerRan = true;
                makerThread = std::this_thread::get_id();
                auto made = std::make_unique<RecordingBackend>();
                device = made.get();
                return made;
            };
        };
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            // Set under the lock so the waiting open cannot check the flag between the change and
            // the notify.
            letThrough = true;
        }
        changed.notify_all();
    }
};

// Calls available() until the device is taken over.
bool waitUntilOpened(OpeningBackend& backend) {
    // Polls every millisecond.
    return testsupport::waitUntil([&] { return backend.available(); }, {}, std::chrono::milliseconds(1));
}

TEST(OpeningBackendTest, IsSilentWhileTheDeviceOpensAndHandsItEverythingAfter) {
    HeldOpen held;
    OpeningBackend backend(held.open());

    // Before the device exists, loads still get a nonzero id, decoding is accepted and plays start
    // nothing.
    const int early = backend.loadSound("early");
    EXPECT_NE(early, 0);
    EXPECT_TRUE(backend.canDecode("bad"));  // nothing to decode with yet
    backend.setMasterGain(0.5f);
    EXPECT_FALSE(backend.available());
    EXPECT_EQ(backend.playSound(early, 1.0f, false), 0);
    EXPECT_EQ(backend.playStream("theme.ogg", 1.0f).status, StreamStatus::CannotStart);
    EXPECT_FALSE(held.makerRan);

    held.release();
    ASSERT_TRUE(waitUntilOpened(backend));
    ASSERT_NE(held.device, nullptr);
    EXPECT_EQ(held.makerThread, std::this_thread::get_id());
    // The gain set while opening reaches the device exactly once.
    EXPECT_EQ(held.device->masterGains, std::vector<float>{0.5f});

    // The sound given while the device opened plays under the id it was given then.
    const int voice = backend.playSound(early, 0.7f, false);
    ASSERT_NE(voice, 0);
    ASSERT_TRUE(held.device->voices.contains(voice));
    // The early id is mapped onto the id the device gave when the pending load was replayed.
    EXPECT_EQ(held.device->voices.at(voice).soundId, 1);  // the first the device loaded
    const int late = backend.loadSound("late");
    EXPECT_NE(late, early);
    EXPECT_NE(backend.playSound(late, 1.0f, true), 0);
    // Once the device is there, its own refusal of "bad" comes through as id 0.
    EXPECT_EQ(backend.loadSound("bad"), 0);
    EXPECT_FALSE(backend.canDecode("bad"));
    const StreamResult stream = backend.playStream("theme.ogg", 1.0f);
    ASSERT_EQ(stream.status, StreamStatus::Started);
    EXPECT_EQ(held.device->streamPaths.at(stream.id), "theme.ogg");
    EXPECT_TRUE(backend.isPlaying(stream.id));
    backend.stop(stream.id);
    EXPECT_FALSE(backend.isPlaying(stream.id));
}

TEST(OpeningBackendTest, ADeviceThatOpenedButWasNeverAskedForIsMadeAndClosedAtTheEnd) {
    HeldOpen held;
    {
        OpeningBackend backend(held.open());
        held.release();
    }
    // Releasing the open just before destruction still has the maker run, so the opened device is
    // made during destruction.
    EXPECT_TRUE(held.makerRan);
}

TEST(OpeningBackendTest, AnOpenThatFailsLeavesItSilent) {
    ::testing::internal::CaptureStderr();
    OpeningBackend throwing([]() -> BackendMaker { throw std::runtime_error("no sound server"); });
    OpeningBackend empty([] { return BackendMaker(); });
    for (OpeningBackend* backend : {&throwing, &empty}) {
        const int id = backend->loadSound("a");
        // opened() turns true once the failed open has been handled, while available() stays
        // false.
        EXPECT_TRUE(testsupport::waitUntil([&] { return backend->opened(); }, {}, std::chrono::milliseconds(1)));
        EXPECT_FALSE(backend->available());
        EXPECT_EQ(backend->playSound(id, 1.0f, false), 0);
    }
    // The thrown message is reported as audio being disabled.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("audio disabled: no sound server"), std::string::npos);
}

}  // namespace
}  // namespace talmire::audio
