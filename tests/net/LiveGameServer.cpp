#include "LiveGameServer.h"

#include "net/AccountClient.h"
#include "net/BeastHttpClient.h"
#include "net/LoginClient.h"

namespace talmire::net::testing {

std::expected<std::unique_ptr<LiveGameServer>, std::string> LiveGameServer::start(bool secure,
                                                                                  std::vector<std::string> extraArgs) {
    // Built before the server is started so the temp folder and CA can be moved into it; any error
    // return discards this partly built object along with what it holds.
    auto live = std::make_unique<LiveGameServer>();
    testsupport::DevServerOptions options;
    options.extraArgs = std::move(extraArgs);
    if (secure) {
        auto temp = testsupport::TempDir::create();
        if (!temp) return std::unexpected(temp.error());
        live->temp.emplace(std::move(*temp));
        auto authority = testsupport::TestCa::create(live->temp->path());
        if (!authority) return std::unexpected(authority.error());
        live->testCa.emplace(std::move(*authority));
        auto certificate = live->testCa->issue("server", "IP:127.0.0.1,DNS:localhost");
        if (!certificate) return std::unexpected(certificate.error());
        options.certFile = certificate->certFile;
        options.keyFile = certificate->keyFile;
        live->ca = live->testCa->caFile().string();
    }
    auto server = testsupport::DevServer::start(options);
    if (!server) return std::unexpected(server.error());
    live->server = std::move(*server);
    return live;
}

std::string LiveGameServer::rawUrl(const std::string& script) const {
    std::string url = baseUrl() + "/raw/" + script + "/socket.io/";
    url.replace(0, url.find("://"), server->secure() ? "wss" : "ws");
    return url;
}

std::expected<Session, std::string> LiveGameServer::signIn(const std::string& characterId) const {
    const core::Config config{"custom", baseUrl(), baseUrl()};
    // Both HTTP clients are built with `ca`, which stays "SYSTEM" unless `start` ran with `secure`
    // and stored the test CA's file.
    LoginClient login(makeHttpClient(ca), config, nullptr);
    std::string password = "correct horse";
    auto result = login.login("ayla", password);
    // A login without a cookie counts as failed whatever its code, and its message is passed on.
    if (!result.cookie) return std::unexpected("login failed: " + result.message);
    AccountClient account(makeHttpClient(ca), config, *result.cookie, nullptr);
    auto selected = account.selectCharacter(characterId);
    if (!selected.ok) return std::unexpected("select failed: " + selected.error);
    const auto& connect = selected.body["connect"];
    // The cookie header is read from the account client after selection, so it carries whatever
    // cookies that exchange gathered; absent connect fields become empty strings rather than
    // errors.
    return makeSession(account.cookies().header(), connect.value("socket_url", ""),
                       connect.value("asset_version", ""), config);
}

nlohmann::json LiveGameServer::control(const std::string& method, const std::string& path, const nlohmann::json& body) {
    // A null body is sent as an empty body with no content type; anything else goes as its JSON
    // text.
    auto reply = server->call(method, "/__test/game/" + path, body.is_null() ? "" : body.dump(),
                              body.is_null() ? "" : "application/json");
    EXPECT_TRUE(reply) << path << ": " << (reply ? "" : reply.error());
    // Transport failure and a non-200 status record non-fatal test failures only; the transport
    // case returns null, while the status case still tries to parse the reply.
    if (!reply) return nullptr;
    EXPECT_EQ(reply->status, 200) << path << ": " << reply->body;
    // Parsing with exceptions off yields a discarded JSON value on malformed text instead of
    // throwing out of the test.
    return nlohmann::json::parse(reply->body, nullptr, false);
}

}  // namespace talmire::net::testing
