#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/ServerSelection.h"
#include "net/CookieJar.h"
#include "net/HttpClient.h"

namespace talmire::net {

// The result of one account request. The service answers with an envelope: a JSON object
// with a boolean "ok", an "error" code on failure, and the operation's own members.
struct ApiReply {
    int status = 0;     // HTTP status; 0 when no answer came
    bool ok = false;
    std::string error;  // "network", "server_error" or the service's code; empty when ok
    nlohmann::json body;  // the reply object, or null when it was not an envelope
};

// The character interface under "/api/characters", sent with the session's cookies. Every
// reply may renew them, so the jar is read back after each request. One client per request;
// runs on the caller's thread.
class AccountClient {
public:
    AccountClient(std::unique_ptr<HttpClient> http, core::Config config, std::string cookie,
                  std::shared_ptr<std::atomic<bool>> cancel);

    ApiReply listCharacters();
    ApiReply creationOptions();
    ApiReply createCharacter(const nlohmann::json& payload);
    ApiReply deleteCharacter(std::string_view characterId, const nlohmann::json& payload);
    ApiReply selectCharacter(std::string_view characterId);
    ApiReply releaseCharacter();

    ApiReply execute(std::string_view method, std::string_view path, std::optional<std::string> body);

    const CookieJar& cookies() const { return jar; }

private:
    std::unique_ptr<HttpClient> http;
    core::Config config;
    CookieJar jar;
    std::shared_ptr<std::atomic<bool>> cancel;
};

}  // namespace talmire::net
