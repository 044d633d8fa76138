// The asset store against the development server, over real sockets.
#include <gtest/gtest.h>

#include <future>

#include "StoreFakes.h"
#include "TestFiles.h"
#include "assets/AssetStore.h"
#include "assets/ClientManifest.h"
#include "assets/Sha256.h"
#include "net/BeastHttpClient.h"
#include "support/DevServer.h"

namespace talmire::assets {
namespace {

using namespace fixtures;
using testsupport::DevServer;
namespace fs = std::filesystem;

// Each test gets a fresh temporary folder with two published files and its own development server
// serving that folder through `--assets`. Every store built by `config` talks to that server over
// the real HTTP client held in `http`.
class AssetStoreServer : public ::testing::Test {
protected:
    void SetUp() override {
        // Both files are written before the server starts, and ManifestListsThePublishedFiles
        // expects exactly these two in the manifest. The space in `b c.txt` is what
        // EncodedPathReachesTheFile needs to see sent as `%20`.
        writeFile(dir / "published/data/a.json", "{\"a\":1}");
        writeFile(dir / "published/img/b c.txt", "spaced");
        testsupport::DevServerOptions options;
        options.extraArgs = {"--assets", (dir / "published").string()};
        auto started = DevServer::start(options);
        // A fatal failure here stops the test before its body runs. The server's own error text is
        // printed with it.
        ASSERT_TRUE(started.has_value()) << started.error();
        server = std::move(*started);
    }

    // All stores in one test share `dir/cache`, so a later store sees what an earlier one cached.
    // The token appears in request paths as `/client-assets/<token>/...`, as the log checks show.
    // `http` is read at call time, which lets a test replace the client before building its store.
    AssetStoreConfig config(const std::string& token, bool startWorkers = true) {
        AssetStoreConfig c;
        c.cacheDir = dir / "cache";
        c.baseUrl = server->baseUrl();
        c.token = token;
        c.httpClient = http;
        c.startWorkers = startWorkers;
        return c;
    }

    // The logged requests for one asset URL path.
    std::vector<nlohmann::json> requestsFor(const std::string& urlPath) {
        std::vector<nlohmann::json> out;
        // A log that cannot be read is a non-fatal failure, and the helper then returns an empty
        // list.
        const auto all = server->requests();
        EXPECT_TRUE(all.has_value());
        if (all)
            for (const auto& request : *all)
                if (request.value("url", "") == urlPath) out.push_back(request);
        return out;
    }

    // Polls until the handle leaves Pending, then requires Ready. On any other state it prints the
    // handle's error.
    static void waitReady(const AssetHandle& handle) {
        ASSERT_TRUE(waitUntil([&] { return handle.state() != AssetState::Pending; }));
        ASSERT_EQ(handle.state(), AssetState::Ready) << handle.error();
    }

    TempDir dir;
    std::unique_ptr<DevServer> server;
    std::shared_ptr<net::HttpClient> http = net::makeHttpClient(net::systemCaFile());
};

// Three stores with tokens t1, t2 and t3 share one cache. Only the first request goes out without
// validators. Later tokens revalidate the cached bytes instead of downloading them blindly.
TEST_F(AssetStoreServer, DownloadsThenRevalidatesWithTheServersValidators) {
    {
        AssetStore store(config("t1"));
        const auto handle = store.requestText("data/a.json");
        waitReady(handle);
        EXPECT_EQ(*handle.bytes(), "{\"a\":1}");
    }
    // The first store starts with an empty cache, so it sends a plain GET with no If-None-Match.
    const auto first = requestsFor("/client-assets/t1/data/a.json");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(DevServer::headerValues(first[0], "If-None-Match").empty());

    // A new token for the same bytes: one conditional request, answered 304.
    {
        AssetStore store(config("t2"));
        const auto handle = store.requestText("data/a.json");
        waitReady(handle);
    }
    const auto second = requestsFor("/client-assets/t2/data/a.json");
    ASSERT_EQ(second.size(), 1u);
    std::string etag = "\"";
    // The expected validator is the SHA-256 hex of the cached bytes wrapped in double quotes. That
    // is a 64-character digest between two `"` characters.
    etag.append(fileSha256(std::string_view("{\"a\":1}"))).push_back('"');
    EXPECT_EQ(DevServer::headerValues(second[0], "If-None-Match"), std::vector<std::string>{etag});
    // Exactly one If-Modified-Since is sent alongside the ETag.
    EXPECT_EQ(DevServer::headerValues(second[0], "If-Modified-Since").size(), 1u);

    // The published file changed: the conditional request gets the new bytes.
    writeFile(dir / "published/data/a.json", "{\"a\":2}");
    {
        // The conditional request for t3 now gets the changed bytes, and the cache file on disk is
        // overwritten with them.
        AssetStore store(config("t3"));
        const auto handle = store.requestText("data/a.json");
        waitReady(handle);
        EXPECT_EQ(*handle.bytes(), "{\"a\":2}");
    }
    EXPECT_EQ(readFile(dir / "cache/data/a.json"), "{\"a\":2}");

    // t1 and t2 are still known for the old bytes only; t3 is served from the cache.
    {
        // t3 is already recorded for the cached bytes, so this store answers from the cache. The
        // t3 request count stays at one.
        AssetStore store(config("t3"));
        waitReady(store.requestText("data/a.json"));
    }
    EXPECT_EQ(requestsFor("/client-assets/t3/data/a.json").size(), 1u);
}

TEST_F(AssetStoreServer, ManifestListsThePublishedFiles) {
    // The manifest is fetched directly through the server, not through the store.
    const auto reply = server->call("GET", "/client-manifest.json");
    ASSERT_TRUE(reply.has_value()) << reply.error();
    ASSERT_EQ(reply->status, 200);
    const auto manifest = parseClientManifest(reply->body);
    ASSERT_TRUE(manifest.has_value()) << manifest.error();
    ASSERT_EQ(manifest->files.size(), 2u);
    const auto& file = manifest->files.at("data/a.json");
    EXPECT_EQ(file.sha256, fileSha256(std::string_view("{\"a\":1}")));
    // Seven is the byte length of `{"a":1}`.
    EXPECT_EQ(file.size, 7);
    EXPECT_TRUE(manifest->files.contains("img/b c.txt"));
}

TEST_F(AssetStoreServer, EncodedPathReachesTheFile) {
    AssetStore store(config("t1"));
    const auto handle = store.requestText("img/b c.txt");
    waitReady(handle);
    EXPECT_EQ(*handle.bytes(), "spaced");
    EXPECT_EQ(requestsFor("/client-assets/t1/img/b%20c.txt").size(), 1u);
}

// Workers are off and time is a FakeClock, so the test runs each attempt itself with runDueJobs at
// 0, 1000 and 3000 ms. A 404 fails after one request with no retry. A 500 and a dropped connection
// use all three attempts.
TEST_F(AssetStoreServer, ServerFailuresAreRetriedThenReportedAndAMissingFileAtOnce) {
    struct Case {
        nlohmann::json script;
        std::string text;  // empty: the HTTP client's own text for a dropped connection
        std::size_t requests;
    } cases[] = {
        {{{"status", 404}}, "HTTP 404", 1},
        {{{"status", 500}}, "fetch failed 3 times: HTTP 500", 3},
        {{{"action", "close"}}, "", 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script.dump());
        // The log and scripts are cleared and the cache is removed, so each case starts cold and
        // counts only its own requests.
        ASSERT_TRUE(server->reset().has_value());
        fs::remove_all(dir / "cache");
        c.script["method"] = "GET";
        c.script["path"] = "/client-assets/t1/data/a.json";
        c.script["times"] = 3;
        ASSERT_TRUE(server->respond(c.script).has_value());

        FakeClock clock{0};
        auto cfg = config("t1", false);
        cfg.clock = &clock;
        AssetStore store(std::move(cfg));
        const auto handle = store.requestText("data/a.json");
        std::size_t ran = 0;
        for (const std::int64_t t : {0, 1000, 3000}) {
            clock.set(t);
            ran += static_cast<std::size_t>(store.runDueJobs());
        }
        EXPECT_EQ(ran, c.requests);
        ASSERT_EQ(handle.state(), AssetState::Failed);
        // The dropped-connection text comes from the HTTP client. Only the store's prefix, and
        // that something follows it, are checked.
        if (c.text.empty()) {
            const std::string prefix = "fetch failed 3 times: ";
            EXPECT_TRUE(handle.error().starts_with(prefix)) << handle.error();
            EXPECT_GT(handle.error().size(), prefix.size());
        } else {
            EXPECT_EQ(handle.error(), c.text);
        }
        // The server's log must agree with the count of jobs that ran.
        EXPECT_EQ(requestsFor("/client-assets/t1/data/a.json").size(), c.requests);
    }

    // One dropped connection, then the file: the second attempt succeeds.
    ASSERT_TRUE(server->reset().has_value());
    // With no `times` field, the close is expected to affect only the first request, as the second
    // attempt reaching Ready shows.
    ASSERT_TRUE(server->respond({{"method", "GET"}, {"path", "/client-assets/t1/data/a.json"}, {"action", "close"}})
                    .has_value());
    FakeClock clock{0};
    auto cfg = config("t1", false);
    cfg.clock = &clock;
    AssetStore store(std::move(cfg));
    const auto handle = store.requestText("data/a.json");
    // At time 0 the first attempt is dropped. The handle stays Pending because a retry is
    // scheduled, and it becomes due by 1000.
    store.runDueJobs();
    EXPECT_EQ(handle.state(), AssetState::Pending);
    clock.set(1000);
    store.runDueJobs();
    EXPECT_EQ(handle.state(), AssetState::Ready);
}

// The 80 handles cover 20 rounds of four kinds and spellings. These include a backslash, a leading
// slash and a `?v=` equal to the store's own token. All of them resolve to one file, and the
// server sees a single request.
TEST_F(AssetStoreServer, ConcurrentRequestsForOnePathFetchItOnce) {
    AssetStore store(config("t1"));
    std::vector<AssetHandle> handles;
    for (int i = 0; i < 20; ++i) {
        handles.push_back(store.requestText("data/a.json"));
        handles.push_back(store.requestBytes("data/a.json", nullptr));
        // The check accepts `{"a":1}` because it begins with `{`.
        handles.push_back(store.requestBytes("data/a.json", [](std::string_view bytes) { return bytes.starts_with("{"); }));
        handles.push_back(store.requestText("/data\\a.json?v=t1"));
    }
    for (const auto& handle : handles) waitReady(handle);
    EXPECT_EQ(requestsFor("/client-assets/t1/data/a.json").size(), 1u);
}

TEST_F(AssetStoreServer, DestructorDuringASlowDownloadReturnsPromptly) {
    // The scripted answer sends a 200 status and then holds the body, keeping the download in
    // progress.
    ASSERT_TRUE(server->respond({{"method", "GET"}, {"path", "/client-assets/t1/data/a.json"}, {"action", "stall-body"},
                                 {"status", 200}})
                    .has_value());
    // A transfer time-out past the patience: only the cancel flag can end the exchange in time.
    http = net::makeHttpClient(net::systemCaFile(), {.transferTimeout = 2 * testsupport::patience()});
    auto store = std::make_unique<AssetStore>(config("t1"));
    const auto handle = store->requestText("data/a.json");
    // This waits until the server is holding one body, so the store is destroyed mid-transfer
    // rather than before the request starts.
    ASSERT_TRUE(server->waitUntilStalled(1).has_value());

    // The destructor runs on another thread so the test can bound its wait with `wait_for` instead
    // of hanging.
    auto destroyed = std::async(std::launch::async, [&] { store.reset(); });
    ASSERT_EQ(destroyed.wait_for(testsupport::patience()), std::future_status::ready) << "the download was not cancelled";
    // The handle outlives its store. No cache file is written for the unfinished download.
    EXPECT_EQ(handle.state(), AssetState::Pending) << "an abandoned entry stays pending";
    EXPECT_FALSE(fs::exists(dir / "cache/data/a.json"));
}

}  // namespace
}  // namespace talmire::assets
