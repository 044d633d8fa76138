/*
 * Drives AssetStore through its sources: an override folder; cached files vouched for by the
 * origin's AssetIndex or by a .tmver marker naming the token; shipped copies checked against their
 * bundle index and the session manifest; then HTTP downloads and conditional revalidations with
 * retries. The fixture builds each store over a temporary folder with a FakeHttp, a FakeClock and
 * no workers. A test therefore moves time with clock.set and steps due jobs with runDueJobs, which
 * returns how many jobs it ran. Handles report Pending, Ready or Failed. Captured stderr checks
 * the warnings and the per-store counts line, and the cache files and index left on disk are read
 * back afterwards.
 */
#include <gtest/gtest.h>

#include "StoreFakes.h"
#include "TestFiles.h"
#include "TestImages.h"
#include "assets/AssetStore.h"
#include "assets/CacheFiles.h"
#include "assets/SessionManifest.h"
#include "assets/Sha256.h"

namespace talmire::assets {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;

// One store over a temporary cache and shipped-copies folder, an in-memory web service and a
// fake clock. No workers: the test steps the jobs with runDueJobs.
class AssetFetch : public ::testing::Test {
protected:
    AssetStoreConfig config() {
        AssetStoreConfig c;
        c.cacheDir = dir / "cache";
        c.shippedDir = dir / "shipped";
        c.baseUrl = "http://h";
        c.token = "t1";
        c.httpClient = http;
        c.clock = &clock;
        // With no workers nothing happens until a test calls runDueJobs, which keeps every timing
        // step deterministic.
        c.startWorkers = false;
        return c;
    }
    // Mirrors the layout the store requests: base URL, client-assets, the session token, then the
    // asset path.
    static std::string url(const std::string& path) { return "http://h/client-assets/t1/" + path; }
    // Canonical paths, so expected paths match the ones the store writes into its warnings even
    // when the temporary folder is reached through a symlink.
    fs::path cached(const std::string& path) const { return fs::weakly_canonical(dir / "cache") / path; }
    fs::path shipped(const std::string& path) const { return fs::weakly_canonical(dir / "shipped") / path; }

    void putIndex(const std::string& path, AssetIndex::Entry entry) {
        AssetIndex index(dir / "cache", "http_h_80");
        index.put(path, std::move(entry));
        ASSERT_TRUE(index.save());
    }
    std::optional<AssetIndex::Entry> indexEntry(const std::string& path) {
        return AssetIndex(dir / "cache", "http_h_80").find(path);
    }
    std::size_t calls() { return http->recorded().size(); }

    TempDir dir;
    FakeClock clock{0};
    // The fake records each request with the clock's time, which the retry test reads back. Tests
    // that replace it call config() afterwards, so the new fake is the one handed to the store.
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(clock);
    // Two images of different widths, 2 and 3, so a test can tell from image()->width which source
    // served a request.
    const std::string png = pngBytes(2, 2, 0xFF0000FF);
    const std::string png2 = pngBytes(3, 1, 0xFF00FF00);
};

TEST_F(AssetFetch, DownloadsOnceThenServesFromTheCache) {
    // Served with an ETag and a Last-Modified value, which the first store records in the index
    // entry together with the session token and the file's SHA-256.
    http->serve(url("img/a.png"), png, "\"e1\"", "Mon, 01 Jan 2024 00:00:00 GMT");
    ::testing::internal::CaptureStderr();
    {
        AssetStore store(config());
        auto handle = store.requestImage("img/a.png");
        EXPECT_EQ(handle.state(), AssetState::Pending);
        EXPECT_EQ(store.runDueJobs(), 1);
        ASSERT_EQ(handle.state(), AssetState::Ready);
        EXPECT_EQ(handle.image()->width, 2);
        // An image request exposes the decoded image, not the raw bytes.
        EXPECT_EQ(handle.bytes(), std::nullopt);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[info] assets: 0 cached, 0 revalidated, 1 downloaded, 0 failed\n");
    EXPECT_EQ(readFile(cached("img/a.png")), png);
    EXPECT_EQ(indexEntry("img/a.png"),
              (AssetIndex::Entry{{"t1"}, "\"e1\"", "Mon, 01 Jan 2024 00:00:00 GMT", fileSha256(png)}));

    ::testing::internal::CaptureStderr();
    {
        AssetStore store(config());
        auto handle = store.requestImage("img/a.png");
        // The index entry vouches for the cached file, so the second store is served without a
        // request and counts it as cached.
        store.runDueJobs();
        EXPECT_EQ(handle.state(), AssetState::Ready);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[info] assets: 1 cached, 0 revalidated, 0 downloaded, 0 failed\n");
    EXPECT_EQ(calls(), 1u);
}

TEST_F(AssetFetch, OverrideFolderWinsAndItsFailuresAreFinal) {
    auto c = config();
    c.overrideDir = dir / "override";
    // bad.png holds text that cannot decode, and link is a folder symlink pointing outside the
    // override folder. The server offers both paths too, which shows that neither falls back to
    // it.
    writeFile(dir / "override/img/good.png", png);
    writeFile(dir / "override/img/bad.png", "not an image");
    fs::create_directories(dir / "outside");
    writeFile(dir / "outside/x.png", png);
    fs::create_directory_symlink(dir / "outside", dir / "override/link");
    http->serve(url("img/bad.png"), png);
    http->serve(url("link/x.png"), png);

    ::testing::internal::CaptureStderr();
    AssetStore store(std::move(c));
    auto good = store.requestImage("img/good.png");
    auto bad = store.requestImage("img/bad.png");
    auto escaping = store.requestImage("link/x.png");
    store.runDueJobs();
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(good.state(), AssetState::Ready);
    EXPECT_EQ(bad.state(), AssetState::Failed);
    EXPECT_FALSE(bad.error().empty());
    EXPECT_EQ(escaping.state(), AssetState::Failed);
    // Paths are resolved before use, and one that leaves the override root fails with this exact
    // message.
    EXPECT_EQ(escaping.error(), "path resolves outside the root: link/x.png");
    EXPECT_NE(log.find("[warn] asset link/x.png: path resolves outside the root: link/x.png\n"), std::string::npos);
    EXPECT_EQ(calls(), 0u) << "no other source replaces an override file";
}

TEST_F(AssetFetch, CachedFileTrustedByIndexOrMarker) {
    // Three cached copies of the same bytes: one vouched for by an index entry listing t1, one by
    // a marker holding t1, and one by a marker holding only t0.
    writeFile(cached("img/indexed.png"), png);
    putIndex("img/indexed.png", {{"t0", "t1"}, "", "", fileSha256(png)});
    writeFile(cached("img/marked.png"), png);
    writeFile(cached("img/marked.png.tmver"), "t1");
    writeFile(cached("img/stale.png"), png);
    writeFile(cached("img/stale.png.tmver"), "t0");
    http->serve(url("img/stale.png"), png2, "\"s\"");

    {
        AssetStore store(config());
        auto indexed = store.requestImage("img/indexed.png");
        auto marked = store.requestImage("img/marked.png");
        auto stale = store.requestImage("img/stale.png");
        store.runDueJobs();
        EXPECT_EQ(indexed.state(), AssetState::Ready);
        EXPECT_EQ(marked.state(), AssetState::Ready);
        ASSERT_EQ(stale.state(), AssetState::Ready);
        EXPECT_EQ(stale.image()->width, 3) << "a marker naming another token is not trusted";
    }
    // Only the copy with the stale marker cost a request.
    ASSERT_EQ(calls(), 1u);
    EXPECT_EQ(http->recorded()[0].request.url, url("img/stale.png"));
    // A matching marker is turned into an index entry for the session token, with no validators.
    EXPECT_EQ(indexEntry("img/marked.png"), (AssetIndex::Entry{{"t1"}, "", "", fileSha256(png)}));
    EXPECT_FALSE(fs::exists(cached("img/stale.png.tmver"))) << "the download removed the old marker";
}

TEST_F(AssetFetch, CorruptedCachedFileIsFetchedAgain) {
    writeFile(cached("img/a.png"), png);
    putIndex("img/a.png", {{"t1"}, "\"old\"", "x", fileSha256(png)});
    // The file is cut short after the entry was written, so its digest no longer matches the
    // entry's.
    writeFile(cached("img/a.png"), png.substr(0, png.size() - 5));  // damaged on disk since
    http->serve(url("img/a.png"), png, "\"e1\"");

    {
        AssetStore store(config());
        auto handle = store.requestImage("img/a.png");
        store.runDueJobs();
        EXPECT_EQ(handle.state(), AssetState::Ready);
    }
    ASSERT_EQ(calls(), 1u);
    EXPECT_TRUE(http->recorded()[0].request.headers.empty()) << "no validators for bytes the index does not vouch for";
    EXPECT_EQ(readFile(cached("img/a.png")), png);
    // Last-Modified is empty because the server sent none this time; the old validators are not
    // carried over.
    EXPECT_EQ(indexEntry("img/a.png"), (AssetIndex::Entry{{"t1"}, "\"e1\"", "", fileSha256(png)}));
}

TEST_F(AssetFetch, CachedFileThatFailsToDecodeLosesItsEntry) {
    const std::string junk = "not an image";
    writeFile(cached("img/a.png"), junk);
    // The digest matches, so the index vouches for these bytes, and only decoding shows that they
    // are unusable.
    putIndex("img/a.png", {{"t1"}, "", "", fileSha256(junk)});
    http->serve(url("img/a.png"), png);

    ::testing::internal::CaptureStderr();
    {
        AssetStore store(config());
        auto handle = store.requestImage("img/a.png");
        store.runDueJobs();
        EXPECT_EQ(handle.state(), AssetState::Ready);
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The warning names the cached file and the decode error; only the two ends are matched, which
    // leaves the error's wording open.
    EXPECT_NE(log.find("[warn] asset img/a.png: " + cached("img/a.png").string() + " is unusable ("),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("); fetching it\n"), std::string::npos);
    // The downloaded image replaced the junk, and its digest replaced the entry's.
    EXPECT_EQ(indexEntry("img/a.png")->sha256, fileSha256(png));
}

TEST_F(AssetFetch, RevalidatesKnownBytesForANewToken) {
    writeFile(cached("img/a.png"), png);
    // The bytes are known, but only for token t0, so the store asks the server whether they are
    // current, using both stored validators.
    putIndex("img/a.png", {{"t0"}, "\"e0\"", "Mon, 01 Jan 2024 00:00:00 GMT", fileSha256(png)});
    // A 304 carrying a new ETag confirms the cached bytes for t1.
    http->script(response(304, "", {{"ETag", "\"e1\""}}));

    ::testing::internal::CaptureStderr();
    {
        AssetStore store(config());
        auto handle = store.requestImage("img/a.png");
        store.runDueJobs();
        EXPECT_EQ(handle.state(), AssetState::Ready);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[info] assets: 0 cached, 1 revalidated, 0 downloaded, 0 failed\n");
    ASSERT_EQ(calls(), 1u);
    EXPECT_EQ(http->recorded()[0].request.headers,
              (net::HttpHeaders{{"If-None-Match", "\"e0\""}, {"If-Modified-Since", "Mon, 01 Jan 2024 00:00:00 GMT"}}));
    // t1 is appended to the tokens, the ETag is replaced, and Last-Modified is kept because the
    // 304 brought none.
    EXPECT_EQ(indexEntry("img/a.png"),
              (AssetIndex::Entry{{"t0", "t1"}, "\"e1\"", "Mon, 01 Jan 2024 00:00:00 GMT", fileSha256(png)}));
}

TEST_F(AssetFetch, SameBytesAnsweredWithFullReplyKeepTheirTokens) {
    // Eight older tokens already: the token just confirmed must still be the one kept.
    const std::vector<std::string> old{"a", "b", "c", "d", "e", "f", "g", "h"};
    writeFile(cached("img/a.png"), png);
    putIndex("img/a.png", {old, "\"e0\"", "", fileSha256(png)});
    const auto written = fs::last_write_time(cached("img/a.png"));
    // A full 200 reply whose bytes equal the cached file's.
    http->script(response(200, png, {{"ETag", "\"e1\""}}));

    {
        AssetStore store(config());
        auto handle = store.requestImage("img/a.png");
        store.runDueJobs();
        EXPECT_EQ(handle.state(), AssetState::Ready);
    }
    EXPECT_EQ(fs::last_write_time(cached("img/a.png")), written) << "unchanged bytes are not written again";
    // addToken drops the oldest token, a, to keep eight, and puts t1 last.
    EXPECT_EQ(indexEntry("img/a.png"),
              (AssetIndex::Entry{{"b", "c", "d", "e", "f", "g", "h", "t1"}, "\"e1\"", "", fileSha256(png)}));
}

TEST_F(AssetFetch, ThreeFailedAttemptsAtTheirDelays) {
    // Each answer here is retried; the third failure is final. The 304 counts as unexpected
    // because no cached copy exists, so no validators were sent.
    struct Case {
        net::HttpResponse reply;
        std::string text;
    } cases[] = {
        {response(500), "HTTP 500"},
        {response(429), "HTTP 429"},
        {transportFailure("connection refused"), "connection refused"},
        {response(304), "unexpected 304"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        clock.set(0);
        // A fresh clock and fake per case, with the fake scripted to give the same failure three
        // times.
        http = std::make_shared<FakeHttp>(clock);
        for (int i = 0; i < 3; ++i) http->script(c.reply);

        ::testing::internal::CaptureStderr();
        AssetStore store(config());
        auto handle = store.requestText("data/a.json");
        EXPECT_EQ(store.runDueJobs(), 1);
        // Attempts are spaced 1000 ms apart, then 2000 ms more. Nothing is due at 999 or 2999, and
        // the attempts run at 1000 and 3000.
        clock.set(999);
        EXPECT_EQ(store.runDueJobs(), 0);
        clock.set(1000);
        EXPECT_EQ(store.runDueJobs(), 1);
        clock.set(2999);
        EXPECT_EQ(store.runDueJobs(), 0);
        // Two failures leave the handle waiting, not failed.
        EXPECT_EQ(handle.state(), AssetState::Pending);
        clock.set(3000);
        EXPECT_EQ(store.runDueJobs(), 1);
        const std::string log = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(handle.state(), AssetState::Failed);
        // The final error counts the attempts and keeps the last failure's text.
        EXPECT_EQ(handle.error(), "fetch failed 3 times: " + c.text);
        EXPECT_EQ(log, "[warn] asset data/a.json: fetch attempt 1 failed: " + c.text + "\n" +
                           "[warn] asset data/a.json: fetch attempt 2 failed: " + c.text + "\n" +
                           "[warn] asset data/a.json: fetch failed 3 times: " + c.text + "\n" +
                           "[info] assets: 0 cached, 0 revalidated, 0 downloaded, 1 failed\n");
        const auto recorded = http->recorded();
        ASSERT_EQ(recorded.size(), 3u);
        // The fake stamped the requests at 0, 1000 and 3000 ms, the retry schedule.
        EXPECT_EQ(recorded[0].time, 0);
        EXPECT_EQ(recorded[1].time, 1000);
        EXPECT_EQ(recorded[2].time, 3000);
    }
}

TEST_F(AssetFetch, AnswersThatWillNotChangeFailAtOnce) {
    // These statuses fail on the first answer, unlike 429 and 500 in the previous test.
    for (int status : {404, 410, 403, 400}) {
        const std::string text = "HTTP " + std::to_string(status);
        SCOPED_TRACE(text);
        clock.set(0);
        http = std::make_shared<FakeHttp>(clock);
        for (int i = 0; i < 3; ++i) http->script(response(status));

        ::testing::internal::CaptureStderr();
        AssetStore store(config());
        auto handle = store.requestImage("fx/missing.png");
        EXPECT_EQ(store.runDueJobs(), 1);
        // No job is left to run at any later time, not even at the retry times of the previous
        // test.
        for (std::int64_t later : {1000, 3000, 60000}) {
            clock.set(later);
            EXPECT_EQ(store.runDueJobs(), 0);
        }
        const std::string log = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(handle.state(), AssetState::Failed);
        EXPECT_EQ(handle.error(), text);
        EXPECT_EQ(log, "[warn] asset fx/missing.png: " + text + "\n" +
                           "[info] assets: 0 cached, 0 revalidated, 0 downloaded, 1 failed\n");
        EXPECT_EQ(calls(), 1u);
        // A failed request leaves nothing in the cache.
        EXPECT_FALSE(fs::exists(cached("fx/missing.png")));
    }
}

TEST_F(AssetFetch, RefusedBytesRetryAndAreNeverCached) {
    http->serve(url("snd/a.ogg"), "RIFF....");
    AssetStore store(config());
    // The validator receives the downloaded bytes and refuses them unless they begin with OggS.
    auto handle = store.requestBytes("snd/a.ogg", [](std::string_view bytes) { return bytes.starts_with("OggS"); });
    store.runDueJobs();
    // Refused bytes are neither served nor cached, and the job is retried like a failed fetch.
    EXPECT_EQ(handle.state(), AssetState::Pending);
    http->serve(url("snd/a.ogg"), "OggS....");
    // 1000 ms is the first retry delay.
    clock.set(1000);
    store.runDueJobs();
    ASSERT_EQ(handle.state(), AssetState::Ready);
    EXPECT_EQ(*handle.bytes(), "OggS....");
    EXPECT_EQ(calls(), 2u);
    EXPECT_EQ(readFile(cached("snd/a.ogg")), "OggS....");
}

TEST_F(AssetFetch, VersionQueryIsRecordedButDownloadedUnderTheSessionToken) {
    http->serve(url("data/a.json"), "{}");
    {
        AssetStore store(config());
        // The path is normalised: the leading slash goes, the backslash becomes a slash and the
        // query is dropped. Its v value is kept as the token recorded in the index.
        auto handle = store.requestText("/data\\a.json?v=t9&x=1");
        store.runDueJobs();
        EXPECT_EQ(handle.state(), AssetState::Ready);
        EXPECT_EQ(handle.path(), "data/a.json");
    }
    // The index records the queried token, t9, not the session token t1 that the request used.
    EXPECT_EQ(indexEntry("data/a.json")->tokens, (std::vector<std::string>{"t9"}));
}

TEST_F(AssetFetch, UrlIsPercentEncoded) {
    auto c = config();
    c.token = "t 1";
    // Space and # are percent-encoded in both the token and the path; an unencoded # would start a
    // URL fragment.
    http->serve("http://h/client-assets/t%201/img/b%20c%23.json", "{}");
    AssetStore store(std::move(c));
    auto handle = store.requestText("img/b c#.json");
    store.runDueJobs();
    EXPECT_EQ(handle.state(), AssetState::Ready);
    EXPECT_EQ(http->recorded().at(0).request.url, "http://h/client-assets/t%201/img/b%20c%23.json");
}

TEST_F(AssetFetch, FailedCacheWriteStillServesTheDownload) {
    // Writing a file inside the cached img/a.png makes that path a folder, so the download cannot
    // be written there.
    writeFile(cached("img/a.png/blocker"), "a folder where the file should go");
    http->serve(url("img/a.png"), png);
    ::testing::internal::CaptureStderr();
    {
        AssetStore store(config());
        auto handle = store.requestImage("img/a.png");
        store.runDueJobs();
        EXPECT_EQ(handle.state(), AssetState::Ready);
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[warn] asset img/a.png: cannot write " + cached("img/a.png").string() + "\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("1 downloaded"), std::string::npos);
    // No index entry is made for bytes that were never written.
    EXPECT_FALSE(indexEntry("img/a.png").has_value());
}

class ShippedCopies : public AssetFetch {
protected:
    void SetUp() override {
        // The shipped copy is the 2-wide image and the server has the 3-wide one, so the width
        // shows whether the shipped copy was used.
        writeFile(shipped("img/a.png"), png);
        // The bundle index lists the shipped file's digest and size.
        writeFile(shipped("bundle-index.json"),
                  R"({"files":[{"path":"img/a.png","sha256":")" + fileSha256(png) + R"(","size":)" +
                      std::to_string(png.size()) + "}]}");
        http->serve(url("img/a.png"), png2);
    }
    static ClientManifest manifestWithSha(const std::string& sha, std::int64_t size) {
        ClientManifest manifest;
        // The manifest entry gives the digest and size the session expects for img/a.png.
        manifest.files["img/a.png"] = {sha, size, ""};
        return manifest;
    }
    // Empty until a test calls setManifest, so a store given it must either wait for the manifest
    // or give up on it.
    std::shared_ptr<SessionManifest> session = std::make_shared<SessionManifest>();
};

TEST_F(ShippedCopies, MarkerNamingTheTokenIsUsedWithoutWaiting) {
    // A marker naming the session token lets the copy be used before any manifest arrives.
    writeFile(shipped("img/a.png.tmver"), "t1");
    auto c = config();
    c.sessionManifest = session;
    AssetStore store(std::move(c));
    auto handle = store.requestImage("img/a.png");
    store.runDueJobs();
    ASSERT_EQ(handle.state(), AssetState::Ready);
    EXPECT_EQ(handle.image()->width, 2);
    EXPECT_EQ(calls(), 0u);
    EXPECT_FALSE(fs::exists(cached("img/a.png"))) << "a shipped copy is never copied into the cache";
}

TEST_F(ShippedCopies, WaitsForTheManifestThenTrustsAMatchingCopy) {
    auto c = config();
    c.sessionManifest = session;
    AssetStore store(std::move(c));
    auto handle = store.requestImage("img/a.png");
    // The job polls for the manifest every 100 ms, so one job runs at each step from 0 to 1000.
    for (std::int64_t t = 0; t <= 1000; t += 100) {
        clock.set(t);
        EXPECT_EQ(store.runDueJobs(), 1) << t;
    }
    EXPECT_EQ(handle.state(), AssetState::Pending);
    // The manifest's digest and size agree with the bundle index and the file, so the shipped copy
    // is trusted.
    session->setManifest(manifestWithSha(fileSha256(png), static_cast<std::int64_t>(png.size())));
    clock.set(1100);
    store.runDueJobs();
    ASSERT_EQ(handle.state(), AssetState::Ready);
    EXPECT_EQ(handle.image()->width, 2);
    EXPECT_EQ(calls(), 0u);
}

TEST_F(ShippedCopies, ManifestWaitEndsAfterThreeSecondsForTheWholeStore) {
    auto c = config();
    c.sessionManifest = session;
    AssetStore store(std::move(c));
    auto first = store.requestImage("img/a.png");
    store.runDueJobs();
    // At 2900 the job is still waiting. At 3000, three seconds after the wait began, it gives up
    // and downloads.
    clock.set(2900);
    EXPECT_EQ(store.runDueJobs(), 1);
    EXPECT_EQ(first.state(), AssetState::Pending);
    clock.set(3000);
    store.runDueJobs();
    ASSERT_EQ(first.state(), AssetState::Ready);
    EXPECT_EQ(first.image()->width, 3) << "downloaded once the wait was over";

    writeFile(shipped("img/b.png"), png);
    http->serve(url("img/b.png"), png2);
    auto second = store.requestImage("img/b.png");
    EXPECT_EQ(store.runDueJobs(), 1);
    EXPECT_EQ(second.state(), AssetState::Ready) << "no second wait in the same store";
}

TEST_F(ShippedCopies, CopyThatDisagreesWithTheManifestIsDownloaded) {
    // The bundle index and the manifest agree on png2's digest, but the shipped file holds png.
    // The copy's bytes fail the check, so the image is downloaded.
    writeFile(shipped("bundle-index.json"),
              R"({"files":[{"path":"img/a.png","sha256":")" + fileSha256(png2) + R"(","size":)" +
                  std::to_string(png.size()) + "}]}");
    session->setManifest(manifestWithSha(fileSha256(png2), static_cast<std::int64_t>(png.size())));
    auto c = config();
    c.sessionManifest = session;
    ::testing::internal::CaptureStderr();
    AssetStore store(std::move(c));
    auto handle = store.requestImage("img/a.png");
    store.runDueJobs();
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(handle.state(), AssetState::Ready);
    EXPECT_EQ(handle.image()->width, 3);
    EXPECT_NE(log.find("[warn] asset img/a.png: " + shipped("img/a.png").string() +
                       " is unusable (its bytes don't match the manifest's SHA-256); fetching it\n"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace talmire::assets
