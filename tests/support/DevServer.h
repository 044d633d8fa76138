#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"

namespace talmire::testsupport {

struct DevServerOptions {
    // Both set: serve https with this certificate and key.
    std::filesystem::path certFile{};
    std::filesystem::path keyFile{};
    // Further command-line options for tools/devserver/server.js.
    std::vector<std::string> extraArgs{};
};

// The development server (tools/devserver) run for one test: started on a free port of
// 127.0.0.1 with its test controls on, stopped when the object goes.
class DevServer {
public:
    static std::expected<std::unique_ptr<DevServer>, std::string> start(const DevServerOptions& options = {});

    int port() const { return listenPort; }
    bool secure() const { return !options.certFile.empty(); }
    // "http://127.0.0.1:<port>" (or https); no trailing slash.
    const std::string& baseUrl() const { return base; }

    struct Reply {
        int status = 0;
        std::string body;
    };

    // A request of our own to the server, independent of the client code under test.
    std::expected<Reply, std::string> call(std::string_view method, std::string_view target,
                                           std::string_view body = {}, std::string_view contentType = {});

    // The test controls, see tools/devserver/testControls.js.
    std::expected<void, std::string> reset();
    // Queues a scripted reply: {"method", "path", "status", "headers": [[n, v]], "body",
    // "bodyBytes", "action", "times"}.
    std::expected<void, std::string> respond(const nlohmann::json& script);
    // The requests seen since the last reset: [{"method", "url", "headers": [[n, v]], "body"}].
    std::expected<nlohmann::json, std::string> requests();
    // The asset requests (manifest, /client-assets/...) answered 404 since the last reset, each
    // URL once.
    std::expected<std::vector<std::string>, std::string> missingAssets();
    // Returns once `count` requests are held by a "stall" script.
    std::expected<void, std::string> waitUntilStalled(int count = 1);

    // Values of the header `name` (case ignored) in one logged request.
    static std::vector<std::string> headerValues(const nlohmann::json& loggedRequest, std::string_view name);

private:
    DevServer(DevServerOptions options, ChildProcess process, int port);

    DevServerOptions options;
    ChildProcess process;
    int listenPort = 0;
    std::string base;
};

}  // namespace talmire::testsupport
