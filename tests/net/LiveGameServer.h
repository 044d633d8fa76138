#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "net/Session.h"
#include "support/DevServer.h"
#include "support/TempDir.h"
#include "support/TestCa.h"

namespace talmire::net::testing {

// The development server with its game side, over http or over https with a test CA, and
// a signed-in session with a selected character for the game connection.
class LiveGameServer {
public:
    // `extraArgs` go to tools/devserver/server.js as they are (for example "--assets", a folder).
    static std::expected<std::unique_ptr<LiveGameServer>, std::string> start(bool secure,
                                                                              std::vector<std::string> extraArgs = {});

    const std::string& baseUrl() const { return server->baseUrl(); }
    // "SYSTEM" over http; the test CA's file over https.
    const std::string& caFile() const { return ca; }
    // The ws(s) address of a raw peer script (see tools/devserver/rawPeer.js).
    std::string rawUrl(const std::string& script) const;

    // Signs "ayla" in and selects one of her characters, the first unless told.
    std::expected<Session, std::string> signIn(const std::string& characterId = "c-1001") const;

    // A test control of the game side: /__test/game/<path>.
    nlohmann::json control(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr);

    testsupport::DevServer& devServer() { return *server; }
    const std::optional<testsupport::TempDir>& folder() const { return temp; }
    const std::optional<testsupport::TestCa>& authority() const { return testCa; }

private:
    std::optional<testsupport::TempDir> temp;
    std::optional<testsupport::TestCa> testCa;
    std::unique_ptr<testsupport::DevServer> server;
    std::string ca = "SYSTEM";
};

}  // namespace talmire::net::testing
