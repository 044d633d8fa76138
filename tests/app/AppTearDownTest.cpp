// The asset store's workers call into the audio backend (the sound loader validates sound
// files on them), so the App must join them before the backend goes.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "AppFixture.h"
#include "net/HttpClient.h"

namespace talmire::app {
namespace {

struct BackendLife {
    std::mutex mutex;
    std::condition_variable changed;
    bool destroyed = false;
    bool fetching = false;
    bool usedAfterDestroy = false;
    int decodeChecks = 0;
};

// A silent backend that tells when it is gone.
class WatchedBackend final : public testing::SoundLog {
public:
    explicit WatchedBackend(std::shared_ptr<BackendLife> life) : life(std::move(life)) {}
    ~WatchedBackend() override {
        std::lock_guard lock(life->mutex);
        life->destroyed = true;
    }
    bool canDecode(std::string_view) override {
        std::lock_guard lock(life->mutex);
        ++life->decodeChecks;
        return true;
    }
    bool available() override { return false; }

    std::shared_ptr<BackendLife> life;
};

// A download that lasts until the store gives it up, then validates what it got through the
// audio backend, the way a sound request does.
class ValidatingHttp final : public net::HttpClient {
public:
    ValidatingHttp(std::shared_ptr<BackendLife> life, audio::AudioBackend** backend)
        : life(std::move(life)), backend(backend) {}
    net::HttpResponse request(const net::HttpRequest& request) override {
        {
            std::unique_lock lock(life->mutex);
            life->fetching = true;
            life->changed.notify_all();
        }
        while (!request.cancel || !request.cancel->load()) std::this_thread::yield();
        bool gone = false;
        {
            std::lock_guard lock(life->mutex);
            gone = life->destroyed;
            if (gone) life->usedAfterDestroy = true;
        }
        if (!gone) (*backend)->canDecode("OggS");
        return {0, {}, {}, "cancelled"};
    }
    std::shared_ptr<BackendLife> life;
    audio::AudioBackend** backend;
};

TEST_F(AppTest, TearDownJoinsTheAssetStoreBeforeTheAudioBackendGoes) {
    auto life = std::make_shared<BackendLife>();
    audio::AudioBackend* backend = nullptr;
    AppConfig settings = config();
    settings.audioBackendFactory = [&] {
        auto made = std::make_unique<WatchedBackend>(life);
        backend = made.get();
        return made;
    };
    settings.assetStore->baseUrl = "http://127.0.0.1:9";
    settings.assetStore->token = "t1";
    settings.assetStore->httpClient = std::make_shared<ValidatingHttp>(life, &backend);
    {
        auto created = createApp(std::move(settings));
        ASSERT_TRUE(created) << created.error();
        auto handle = (*created)->assets->requestBytes("audio/hit.ogg", nullptr);
        std::unique_lock lock(life->mutex);
        life->changed.wait(lock, [&] { return life->fetching; });
    }
    EXPECT_TRUE(life->destroyed);
    EXPECT_FALSE(life->usedAfterDestroy);
    EXPECT_EQ(life->decodeChecks, 1);
}

}  // namespace
}  // namespace talmire::app
