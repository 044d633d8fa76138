// The music track cache against the development server, over real sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "StoreFakes.h"
#include "TestFiles.h"
#include "assets/ClientManifest.h"
#include "assets/MusicCache.h"
#include "assets/SessionManifest.h"
#include "assets/Sha256.h"
#include "net/BeastHttpClient.h"
#include "support/DevServer.h"

namespace talmire::assets {
namespace {

using namespace fixtures;
using testsupport::DevServer;
namespace fs = std::filesystem;

// Track names as the manifest lists them. kA holds a space, so its download address needs
// percent-encoding while its cached file keeps the plain name.
const std::string kA = "audio/music/a b.ogg";
const std::string kB = "audio/music/b.ogg";
const std::string kABytes = "first track, with a space in its name";
const std::string kBBytes = "second track";
const std::string kManifestUrl = "/client-manifest.json";

// Builds the address the tests expect the cache to request for a track: the SHA-256 of its bytes,
// then its URL-encoded name, under /client-assets/.
std::string trackUrl(const std::string& bytes, const std::string& encodedName) {
    return "/client-assets/" + fileSha256(bytes) + "/" + encodedName;
}
// The space in kA's name becomes %20. kB's name has nothing to encode, so its encoded name equals
// its plain name.
const std::string kAUrl = trackUrl(kABytes, "audio/music/a%20b.ogg");
const std::string kBUrl = trackUrl(kBBytes, "audio/music/b.ogg");

// Collects what the cache logs while it lives.
class LogCapture {
public:
    // Capture starts on construction and must be ended by GetCapturedStderr. The destructor ends
    // it when take() never ran, so a case that bails out early does not leave stderr captured for
    // the next one.
    LogCapture() { ::testing::internal::CaptureStderr(); }
    ~LogCapture() {
        if (!taken) ::testing::internal::GetCapturedStderr();
    }
    // Ends the capture and returns everything written to stderr since construction. Call it at
    // most once; after it the destructor does nothing.
    std::string take() {
        taken = true;
        return ::testing::internal::GetCapturedStderr();
    }

private:
    bool taken = false;
};

class MusicCacheServer : public ::testing::Test {
protected:
    // Two tracks are written into a music folder that the dev server is started with through
    // --music. If the server fails to start, the fatal assertion ends SetUp and the test body does
    // not run.
    void SetUp() override {
        writeFile(dir / "music/a b.ogg", kABytes);
        writeFile(dir / "music/b.ogg", kBBytes);
        testsupport::DevServerOptions options;
        options.extraArgs = {"--music", (dir / "music").string()};
        auto started = DevServer::start(options);
        ASSERT_TRUE(started.has_value()) << started.error();
        server = std::move(*started);
    }

    // By default the cache gets no clock and no worker thread, so work happens only when a test
    // calls runDueWork on its own thread.
    MusicCacheConfig config(const core::Clock* clock = nullptr, bool startWorker = false) {
        MusicCacheConfig c;
        c.cacheDir = dir / "cache";
        c.baseUrl = server->baseUrl();
        c.httpClient = http;
        c.clock = clock;
        c.startWorker = startWorker;
        return c;
    }

    // A cache that works on the calling thread only, already told what to fetch.
    std::unique_ptr<MusicCache> steppedCache(std::vector<std::string> wanted, const core::Clock* clock = nullptr,
                                             MusicCacheConfig base = {}) {
        // Only shippedDir and sessionManifest are taken from base. The cache folder, server
        // address, HTTP client and clock always come from config(), so a base built before the
        // server existed still points at this one.
        MusicCacheConfig c = config(clock);
        c.shippedDir = base.shippedDir;
        c.sessionManifest = base.sessionManifest;
        auto cache = std::make_unique<MusicCache>(std::move(c));
        // A new cache starts paused, as a later test asserts. Without setPaused(false), runDueWork
        // would do nothing.
        cache->setWanted(std::move(wanted));
        cache->setPaused(false);
        return cache;
    }

    // The URLs requested since the last reset, in order.
    std::vector<std::string> urls() {
        // Reads the server's request log and keeps each entry's "url", or an empty string when it
        // has none. If the log cannot be read, the test fails non-fatally and the list is empty.
        std::vector<std::string> out;
        const auto all = server->requests();
        EXPECT_TRUE(all.has_value());
        if (all)
            for (const auto& request : *all) out.push_back(request.value("url", ""));
        return out;
    }

    // Queues a canned reply for GET on path. The reply can carry status, headers, body, a "times"
    // count or an "action", as the tests below use.
    void script(const std::string& path, nlohmann::json reply) {
        reply["method"] = "GET";
        reply["path"] = path;
        ASSERT_TRUE(server->respond(reply).has_value());
    }

    void resetServer() { ASSERT_TRUE(server->reset().has_value()); }

    // Fetches and parses the server's own manifest so a cache can adopt it without a request. The
    // server is then reset, so this fetch never shows in later urls() lists. A failed fetch or
    // parse leaves the session manifest empty and records a test failure.
    std::shared_ptr<SessionManifest> serverManifest() {
        const auto reply = server->call("GET", kManifestUrl);
        EXPECT_TRUE(reply.has_value());
        auto parsed = parseClientManifest(reply ? reply->body : "");
        EXPECT_TRUE(parsed.has_value());
        auto session = std::make_shared<SessionManifest>();
        if (parsed) session->setManifest(std::move(*parsed));
        resetServer();
        return session;
    }

    TempDir dir;
    std::unique_ptr<DevServer> server;
    // Kept as a member so a test can replace the client before calling config(), as the
    // destruction test does.
    std::shared_ptr<net::HttpClient> http = net::makeHttpClient(net::systemCaFile());
};

TEST_F(MusicCacheServer, DownloadsInPlayOrderThenUsesTheCachedFiles) {
    {
        // With the worker started, downloads run on the cache's own thread and waitUntil polls
        // until both paths are ready.
        MusicCache cache(config(nullptr, true));
        cache.setWanted({kB, kA});
        cache.setPaused(false);
        ASSERT_TRUE(waitUntil([&] { return cache.trackPath(kA) && cache.trackPath(kB); }));
        // The path is canonical and lies under cacheDir, with the unencoded name, space included.
        EXPECT_EQ(*cache.trackPath(kA), fs::weakly_canonical(dir / "cache/audio/music/a b.ogg"));
        EXPECT_FALSE(cache.isFailed(kA));
    }
    // The manifest comes first, then B before A, following the wanted order {kB, kA}. The inner
    // block has already destroyed the cache, so its worker cannot add requests while the log is
    // read.
    EXPECT_EQ(urls(), (std::vector<std::string>{kManifestUrl, kBUrl, kAUrl}));
    EXPECT_EQ(readFile(dir / "cache/audio/music/a b.ogg"), kABytes);

    // A new cache finds both files on disk: only the manifest is fetched.
    resetServer();
    {
        const auto cache = steppedCache({kA, kB});
        // Three units of work: the manifest fetch plus one check per track. Each check finds a
        // matching file on disk, so no download is requested.
        EXPECT_EQ(cache->runDueWork(), 3);
        EXPECT_TRUE(cache->trackPath(kA) && cache->trackPath(kB));
    }
    EXPECT_EQ(urls(), std::vector<std::string>{kManifestUrl});

    // A cached file with the right size but other bytes is downloaded again and replaced.
    resetServer();
    // The size matches kBBytes but the bytes differ, so only the digest check can catch it.
    writeFile(dir / "cache/audio/music/b.ogg", std::string(kBBytes.size(), 'x'));
    {
        const auto cache = steppedCache({kA, kB});
        cache->runDueWork();
        EXPECT_TRUE(cache->trackPath(kB));
    }
    EXPECT_EQ(urls(), (std::vector<std::string>{kManifestUrl, kBUrl}));
    EXPECT_EQ(readFile(dir / "cache/audio/music/b.ogg"), kBBytes);
}

TEST_F(MusicCacheServer, NothingIsFetchedWhilePausedOrWhenNothingIsWanted) {
    MusicCache cache(config());
    cache.setWanted({kA, kB});
    // Even with tracks wanted, a paused cache reports no work.
    EXPECT_EQ(cache.runDueWork(), 0) << "a new cache starts paused";
    cache.setPaused(false);
    cache.setWanted({});
    EXPECT_EQ(cache.runDueWork(), 0);
    EXPECT_TRUE(urls().empty());

    cache.setWanted({kA});
    // Two units of work: the manifest fetch and A's download. B is not wanted, so it is not
    // fetched.
    EXPECT_EQ(cache.runDueWork(), 2);
    EXPECT_TRUE(cache.trackPath(kA));
    EXPECT_FALSE(cache.trackPath(kB)) << "only wanted tracks are fetched";
    // Pausing stops all work, even for a newly wanted track.
    cache.setPaused(true);
    cache.setWanted({kB});
    EXPECT_EQ(cache.runDueWork(), 0);
}

TEST_F(MusicCacheServer, ManifestFailuresTurnZoneMusicOff) {
    // Each case scripts a failing manifest reply, how many times the server gives it, and the
    // single warning expected. 503 and a malformed body are tried three times; 404 ends after the
    // first try.
    struct Case {
        nlohmann::json reply;
        int times;
        std::string warning;
    } cases[] = {
        {{{"status", 503}}, 3,
         "music: cannot fetch the client manifest (HTTP 503); zone music is off this session"},
        {{{"status", 200}, {"body", "{\"files\": 3}"}}, 3,
         "music: cannot fetch the client manifest (the manifest is malformed); zone music is off this session"},
        {{{"status", 404}}, 1, "music: the server has no client manifest (HTTP 404); zone music is off this session"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        resetServer();
        nlohmann::json reply = c.reply;
        // "times" repeats the scripted reply so every expected attempt gets the failure.
        reply["times"] = c.times;
        script(kManifestUrl, reply);

        FakeClock clock{0};
        LogCapture log;
        const auto cache = steppedCache({kA}, &clock);
        // Attempts at 0, 1000 and 3000 ms; nothing between them.
        const std::pair<std::int64_t, int> steps[] = {{0, 1}, {999, 0}, {1000, 1}, {2999, 0}, {3000, 1}, {60000, 0}};
        for (const auto& [time, attempts] : steps) {
            // For the 404 case the cache gives up at time 0, so the later steps are skipped.
            if (time > 0 && c.times == 1) break;
            clock.set(time);
            EXPECT_EQ(cache->runDueWork(), attempts) << "at " << time;
        }
        // The request count equals the scripted count: no attempt is made beyond the failures.
        EXPECT_EQ(urls().size(), static_cast<std::size_t>(c.times));
        EXPECT_TRUE(cache->isFailed(kA));
        // Once the manifest is given up on, every name counts as failed, even one that was never
        // wanted.
        EXPECT_TRUE(cache->isFailed("audio/music/never-asked.ogg"));
        cache->setWanted({kB});
        clock.set(100000);
        EXPECT_EQ(cache->runDueWork(), 0) << "zone music stays off";
        // Exactly one warning for the whole case, not one per attempt.
        EXPECT_EQ(log.take(), "[warn] " + c.warning + "\n");
    }
}

TEST_F(MusicCacheServer, StaleManifestIsRefreshedAfterAMissingDownload) {
    // The first manifest still names an older version of the track, which the server no
    // longer has; the refresh brings the current one.
    const std::string oldBytes = "an older cut";
    // The old manifest gives kA the digest and size of oldBytes. Its reply carries ETag "old", so
    // the later refresh can revalidate against it.
    const nlohmann::json oldManifest = {
        {"file_url", "/client-assets/{sha256}/{path}"},
        {"files", {{{"path", kA}, {"sha256", fileSha256(oldBytes)}, {"size", oldBytes.size()}, {"type", "music"}}}}};
    script(kManifestUrl, {{"status", 200}, {"headers", {{"ETag", "\"old\""}}}, {"body", oldManifest.dump()}});
    const std::string oldUrl = trackUrl(oldBytes, "audio/music/a%20b.ogg");
    // A 404 at the old address is answered with a manifest refresh rather than another try at the
    // same address.
    script(oldUrl, {{"status", 404}});

    const auto cache = steppedCache({kA});
    cache->runDueWork();
    ASSERT_TRUE(cache->trackPath(kA));
    EXPECT_EQ(readFile(*cache->trackPath(kA)), kABytes);
    // The order is manifest, old address (404), manifest again, then the current address.
    EXPECT_EQ(urls(), (std::vector<std::string>{kManifestUrl, oldUrl, kManifestUrl, kAUrl}));
    const auto logged = server->requests();
    ASSERT_TRUE(logged.has_value());
    // The third request is the refresh. It sends the ETag from the first reply back in
    // If-None-Match.
    EXPECT_EQ(DevServer::headerValues((*logged)[2], "If-None-Match"), std::vector<std::string>{"\"old\""});
}

TEST_F(MusicCacheServer, FailedRefreshesKeepTheLoadedManifest) {
    // The manifest is the session's; a missing download asks for a fresh one, which fails
    // three times with the back-off. The loaded manifest stays and the track is tried again.
    struct Case {
        nlohmann::json reply;
        std::string error;  // the failure's text; the HTTP client's own for a dropped connection
    } cases[] = {
        {{{"status", 503}}, "HTTP 503"},
        {{{"status", 200}, {"body", "{\"files\": 3}"}}, "the manifest is malformed"},
        {{{"action", "close"}}, ""},
    };
    // The cache adopts the server's real manifest, so the first manifest request in each case is a
    // refresh.
    MusicCacheConfig base;
    base.sessionManifest = serverManifest();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        resetServer();
        // Clearing the cache folder makes B download again in every case and show in urls().
        fs::remove_all(dir / "cache");
        // A's first request gets a 404, which triggers the refreshes; only the refresh failure
        // varies between cases.
        script(kAUrl, {{"status", 404}});
        nlohmann::json reply = c.reply;
        reply["times"] = 3;
        script(kManifestUrl, reply);

        FakeClock clock{0};
        LogCapture log;
        // B comes before A in the wanted order, so B is ready before A's 404 starts the refreshes.
        const auto cache = steppedCache({kB, kA}, &clock, base);
        // The adopted manifest, B, A's 404 and the first refresh; then refreshes at 1000 and
        // 3000 ms, the last followed by A's second try.
        EXPECT_EQ(cache->runDueWork(), 4);
        const std::pair<std::int64_t, int> steps[] = {{999, 0}, {1000, 1}, {2999, 0}, {3000, 2}, {60000, 0}};
        for (const auto& [time, attempts] : steps) {
            clock.set(time);
            EXPECT_EQ(cache->runDueWork(), attempts) << "at " << time;
        }
        // Six requests: B, A's 404, three failed refreshes, then A again. The test expects this
        // last try to deliver the track from the kept manifest.
        EXPECT_EQ(urls(), (std::vector<std::string>{kBUrl, kAUrl, kManifestUrl, kManifestUrl, kManifestUrl, kAUrl}));
        EXPECT_TRUE(cache->trackPath(kA));
        EXPECT_TRUE(cache->trackPath(kB));
        EXPECT_FALSE(cache->isFailed(kA));
        const std::string logged = log.take();
        const std::string prefix = "[warn] music: cannot refresh the client manifest (" + c.error;
        EXPECT_TRUE(logged.starts_with(prefix)) << logged;
        EXPECT_TRUE(logged.ends_with("); keeping the one loaded\n")) << logged;
        // A single line: three failed refreshes log one warning.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    }
}

TEST_F(MusicCacheServer, NotFoundOnRefreshTurnsZoneMusicOffButKeepsReadyTracks) {
    MusicCacheConfig base;
    base.sessionManifest = serverManifest();
    // A's download and the refresh it triggers both get a 404.
    script(kAUrl, {{"status", 404}});
    script(kManifestUrl, {{"status", 404}});

    FakeClock clock{0};
    LogCapture log;
    const auto cache = steppedCache({kB, kA}, &clock, base);
    EXPECT_EQ(cache->runDueWork(), 4);  // the adopted manifest, B, A's 404 and the refresh
    EXPECT_EQ(urls(), (std::vector<std::string>{kBUrl, kAUrl, kManifestUrl}));
    EXPECT_EQ(log.take(), "[warn] music: the server has no client manifest (HTTP 404); zone music is off this session\n");
    // After the refresh's 404, every name counts as failed, even B, which is already on disk.
    for (const auto& name : {kA, kB, std::string("audio/music/never-asked.ogg")}) EXPECT_TRUE(cache->isFailed(name));
    EXPECT_FALSE(cache->trackPath(kA));
    // Although B counts as failed, its downloaded file still has a path.
    ASSERT_TRUE(cache->trackPath(kB)) << "a ready track stays playable";
    EXPECT_EQ(readFile(*cache->trackPath(kB)), kBBytes);

    // Nothing more is fetched for the cache's life.
    resetServer();
    cache->setWanted({kA, "audio/music/other.ogg"});
    clock.set(100000);
    EXPECT_EQ(cache->runDueWork(), 0);
    // Once zone music is off, marking a ready track broken starts no new download.
    cache->markBroken(kB);
    EXPECT_EQ(cache->runDueWork(), 0);
    EXPECT_TRUE(urls().empty());
}

TEST_F(MusicCacheServer, TwoMissingDownloadsFailTheTrackAfterA304) {
    // A's address gets a 404 twice; B's gets its normal reply.
    script(kAUrl, {{"status", 404}, {"times", 2}});
    LogCapture log;
    const auto cache = steppedCache({kA, kB});
    cache->runDueWork();
    EXPECT_TRUE(cache->isFailed(kA));
    EXPECT_FALSE(cache->trackPath(kA));
    EXPECT_TRUE(cache->trackPath(kB)) << "a failed track does not hold up the next";
    EXPECT_EQ(log.take(), "[warn] music " + kA + ": failed twice (HTTP 404; HTTP 404); skipping it this session\n");

    // The manifest, A's 404, a revalidating manifest fetch, A's second 404 at the same address,
    // then B. Two misses fail A.
    EXPECT_EQ(urls(), (std::vector<std::string>{kManifestUrl, kAUrl, kManifestUrl, kAUrl, kBUrl}));
    const auto logged = server->requests();
    ASSERT_TRUE(logged.has_value());
    // The first manifest fetch has no ETag to send.
    EXPECT_TRUE(DevServer::headerValues((*logged)[0], "If-None-Match").empty());
    // The server answers the revalidation with 304: the same manifest, the same address.
    ASSERT_EQ(DevServer::headerValues((*logged)[2], "If-None-Match").size(), 1u);
}

TEST_F(MusicCacheServer, DownloadThatDoesNotMatchIsRetriedOnceAndNeverWritten) {
    // Both replies have the right size but wrong bytes, so only the digest can reject them.
    script(kAUrl, {{"status", 200}, {"body", std::string(kABytes.size(), '?')}, {"times", 2}});
    LogCapture log;
    const auto cache = steppedCache({kA});
    // Three units of work: the manifest and two attempts. Unlike a 404, a mismatch triggers no
    // manifest refresh, as the URL list confirms.
    EXPECT_EQ(cache->runDueWork(), 3);
    EXPECT_TRUE(cache->isFailed(kA));
    const std::string mismatch = "the download does not match the manifest's SHA-256 and size";
    EXPECT_EQ(log.take(),
              "[warn] music " + kA + ": failed twice (" + mismatch + "; " + mismatch + "); skipping it this session\n");
    EXPECT_EQ(urls(), (std::vector<std::string>{kManifestUrl, kAUrl, kAUrl}));
    // Neither the final file nor its ".part" file exists, so rejected bytes never stay on disk.
    EXPECT_FALSE(fs::exists(dir / "cache/audio/music/a b.ogg"));
    EXPECT_FALSE(fs::exists(dir / "cache/audio/music/a b.ogg.part"));
}

TEST_F(MusicCacheServer, TransientFailuresBackOffThenFail) {
    // 503, 429 and a dropped connection fail after three attempts. 500 fails twice and then the
    // server's normal reply succeeds, so that track ends up ready.
    struct Case {
        nlohmann::json reply;
        int times;
        bool ready;
        std::string reasonStart;  // of the failure; the HTTP client's own text follows for a dropped connection
    } cases[] = {
        {{{"status", 503}}, 3, false, "cannot be downloaded (HTTP 503)"},
        {{{"status", 429}}, 3, false, "cannot be downloaded (HTTP 429)"},
        {{{"action", "close"}}, 3, false, "cannot be downloaded ("},
        {{{"status", 500}}, 2, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        resetServer();
        fs::remove_all(dir / "cache");
        nlohmann::json reply = c.reply;
        reply["times"] = c.times;
        script(kAUrl, reply);

        FakeClock clock{0};
        LogCapture log;
        const auto cache = steppedCache({kA}, &clock);
        // The manifest and the first attempt happen at time 0. The retries come at 1000 and 3000
        // ms: the wait starts at 1000 ms and doubles to 2000.
        EXPECT_EQ(cache->runDueWork(), 2);  // the manifest and the first attempt
        const std::pair<std::int64_t, int> steps[] = {{999, 0}, {1000, 1}, {2999, 0}, {3000, 1}, {60000, 0}};
        for (const auto& [time, attempts] : steps) {
            clock.set(time);
            EXPECT_EQ(cache->runDueWork(), attempts) << "at " << time;
        }
        // In the 500 case the third attempt, at 3000 ms, succeeds, so the track is ready and
        // nothing is logged.
        EXPECT_EQ(cache->trackPath(kA).has_value(), c.ready);
        EXPECT_EQ(cache->isFailed(kA), !c.ready);
        const std::string logged = log.take();
        if (c.ready) {
            EXPECT_EQ(logged, "");
        } else {
            const std::string prefix = "[warn] music " + kA + ": " + c.reasonStart;
            // Only the prefix is compared, because for a dropped connection the text inside the
            // parentheses comes from the HTTP client.
            EXPECT_EQ(logged.substr(0, prefix.size()), prefix) << logged;
            EXPECT_NE(logged.find("); skipping it this session\n"), std::string::npos) << logged;
        }
    }
}

TEST_F(MusicCacheServer, TracksTheManifestDoesNotServeFailWithoutARequest) {
    // kA is a real music entry. sfx/x.ogg is typed music but lies outside audio/music/. y.ogg lies
    // under audio/music/ but is typed sound. z.ogg is not listed at all.
    ClientManifest manifest;
    manifest.fileUrl = "/client-assets/{sha256}/{path}";
    manifest.files[kA] = {fileSha256(kABytes), static_cast<std::int64_t>(kABytes.size()), "music"};
    manifest.files["sfx/x.ogg"] = {fileSha256(kABytes), 1, "music"};
    manifest.files["audio/music/y.ogg"] = {fileSha256(kABytes), 1, "sound"};
    MusicCacheConfig base;
    base.sessionManifest = std::make_shared<SessionManifest>();
    base.sessionManifest->setManifest(manifest);

    LogCapture log;
    const auto cache = steppedCache({"sfx/x.ogg", "audio/music/y.ogg", "audio/music/z.ogg"}, nullptr, base);
    // Four units of work without any request: adopting the manifest and one verdict per track.
    EXPECT_EQ(cache->runDueWork(), 4);  // the adopted manifest and three verdicts
    EXPECT_TRUE(urls().empty());
    for (const char* name : {"sfx/x.ogg", "audio/music/y.ogg", "audio/music/z.ogg"}) EXPECT_TRUE(cache->isFailed(name));
    EXPECT_EQ(log.take(),
              "[warn] music sfx/x.ogg: is not under audio/music/; skipping it this session\n"
              "[warn] music audio/music/y.ogg: is not a music file in the client manifest; skipping it this session\n"
              "[warn] music audio/music/z.ogg: is not a music file in the client manifest; skipping it this session\n");

    // A session manifest without a usable address pattern is not adopted.
    manifest.fileUrl = "/client-assets/{sha256}";
    base.sessionManifest = std::make_shared<SessionManifest>();
    base.sessionManifest->setManifest(manifest);
    const auto fetching = steppedCache({kA}, nullptr, base);
    fetching->runDueWork();
    EXPECT_TRUE(fetching->trackPath(kA));
    EXPECT_EQ(urls(), (std::vector<std::string>{kManifestUrl, kAUrl}));
}

TEST_F(MusicCacheServer, BrokenFilesAreFetchedAgainOnceThenFail) {
    // The shipped copy agrees with the session's manifest: no request at all.
    MusicCacheConfig base;
    // The shipped folder holds kA, and its bundle index gives a digest and size that match both
    // the bytes and the session manifest.
    base.shippedDir = dir / "shipped";
    base.sessionManifest = serverManifest();
    writeFile(dir / "shipped/audio/music/a b.ogg", kABytes);
    const nlohmann::json bundle = {
        {"files", {{{"path", kA}, {"sha256", fileSha256(kABytes)}, {"size", kABytes.size()}}}}};
    writeFile(dir / "shipped/bundle-index.json", bundle.dump());

    LogCapture log;
    const auto cache = steppedCache({kA}, nullptr, base);
    // Two units of work: adopting the session manifest and accepting the shipped copy. No request
    // is made.
    EXPECT_EQ(cache->runDueWork(), 2);
    ASSERT_TRUE(cache->trackPath(kA));
    EXPECT_EQ(*cache->trackPath(kA), fs::weakly_canonical(dir / "shipped/audio/music/a b.ogg"));
    EXPECT_TRUE(urls().empty());

    // Broken once: the shipped copy stays, the track is downloaded into the cache.
    cache->markBroken(kA);
    EXPECT_FALSE(cache->trackPath(kA));
    EXPECT_EQ(cache->runDueWork(), 1);
    EXPECT_TRUE(fs::exists(dir / "shipped/audio/music/a b.ogg"));
    ASSERT_TRUE(cache->trackPath(kA));
    EXPECT_EQ(*cache->trackPath(kA), fs::weakly_canonical(dir / "cache/audio/music/a b.ogg"));
    EXPECT_EQ(urls(), std::vector<std::string>{kAUrl});

    // Broken twice: the downloaded file goes and the track fails.
    cache->markBroken(kA);
    EXPECT_TRUE(cache->isFailed(kA));
    EXPECT_FALSE(fs::exists(dir / "cache/audio/music/a b.ogg"));
    EXPECT_EQ(cache->runDueWork(), 0);
    EXPECT_EQ(log.take(), "[warn] music " + kA +
                              ": failed twice (the file would not open; the file would not open); skipping it this session\n");

    // A shipped copy whose bytes differ from what both indexes say is downloaded instead.
    resetServer();
    fs::remove_all(dir / "cache");
    // Same size, other bytes. The bundle index still claims the right digest, so only checking the
    // bytes themselves rejects this copy.
    writeFile(dir / "shipped/audio/music/a b.ogg", std::string(kABytes.size(), '!'));
    LogCapture second;
    const auto other = steppedCache({kA}, nullptr, base);
    other->runDueWork();
    ASSERT_TRUE(other->trackPath(kA));
    EXPECT_EQ(*other->trackPath(kA), fs::weakly_canonical(dir / "cache/audio/music/a b.ogg"));
    EXPECT_EQ(second.take(),
              "[warn] music " + kA + ": the bundled copy doesn't match the manifest's SHA-256; downloading it\n");
    EXPECT_EQ(urls(), std::vector<std::string>{kAUrl});
}

TEST_F(MusicCacheServer, DestructionDuringADownloadReturnsPromptlyAndWritesNothing) {
    // The reply starts but its body is held back, so the download cannot finish on its own.
    script(kAUrl, {{"status", 200}, {"action", "stall-body"}});
    // A transfer time-out past the patience: only the cancel flag can end the exchange in time.
    http = net::makeHttpClient(net::systemCaFile(), {.transferTimeout = 2 * testsupport::patience()});
    // config() copies the current http pointer, so the replacement must come before this line.
    auto cache = std::make_unique<MusicCache>(config(nullptr, true));
    cache->setWanted({kA});
    cache->setPaused(false);
    // Waits until the server holds one stalled request. At that point the track is neither ready
    // nor failed.
    ASSERT_TRUE(server->waitUntilStalled(1).has_value());
    EXPECT_FALSE(cache->trackPath(kA));
    EXPECT_FALSE(cache->isFailed(kA));

    // The cache is destroyed on another thread, so a destructor that hangs shows up as a timeout
    // instead of blocking the test.
    auto destroyed = std::async(std::launch::async, [&] { cache.reset(); });
    ASSERT_EQ(destroyed.wait_for(testsupport::patience()), std::future_status::ready) << "the download was not cancelled";
    // Not even the music folder exists: the cancelled download left nothing in the cache.
    EXPECT_FALSE(fs::exists(dir / "cache/audio/music"));
}

}  // namespace
}  // namespace talmire::assets
