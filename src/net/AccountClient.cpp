/*
 * Sends the character requests of one account session to the web service and reads the JSON
 * envelope of each reply. Every call goes through execute, which attaches the jar's cookies,
 * stores any cookies the reply sets, and turns the reply into an ApiReply with an error code.
 * Request bodies are wiped with OPENSSL_cleanse once sent, because they can carry the account
 * password.
 */
#include "net/AccountClient.h"

#include <openssl/crypto.h>

#include "core/JsonFields.h"
#include "net/UrlEncoding.h"

namespace talmire::net {

namespace {

constexpr std::string_view kCharacters = "/api/characters";

// Single-line JSON; invalid UTF-8 in strings is replaced instead of making dump throw.
std::string compact(const nlohmann::json& payload) {
    return payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

AccountClient::AccountClient(std::unique_ptr<HttpClient> http, core::Config config, std::string cookie,
                             std::shared_ptr<std::atomic<bool>> cancel)
    : http(std::move(http)), config(std::move(config)), jar(CookieJar::parse(cookie)), cancel(std::move(cancel)) {}

ApiReply AccountClient::listCharacters() { return execute("GET", kCharacters, std::nullopt); }

ApiReply AccountClient::creationOptions() { return execute("GET", std::string(kCharacters) + "/options", std::nullopt); }

ApiReply AccountClient::createCharacter(const nlohmann::json& payload) {
    return execute("POST", kCharacters, compact(payload));
}

ApiReply AccountClient::deleteCharacter(std::string_view characterId, const nlohmann::json& payload) {
    // The payload carries the account password.
    std::string body = compact(payload);
    // The id is percent-encoded, so a slash or other reserved character in it cannot change the
    // path.
    ApiReply reply =
        execute("POST", std::string(kCharacters) + "/" + percentEncode(characterId) + "/delete", body);
    // execute receives its own copy of the body and wipes that copy itself; this wipes the local
    // one.
    OPENSSL_cleanse(body.data(), body.size());
    return reply;
}

ApiReply AccountClient::selectCharacter(std::string_view characterId) {
    // An empty JSON object is sent as the body so the POST carries a JSON content type.
    return execute("POST", std::string(kCharacters) + "/" + percentEncode(characterId) + "/select", "{}");
}

ApiReply AccountClient::releaseCharacter() { return execute("POST", std::string(kCharacters) + "/release", "{}"); }

ApiReply AccountClient::execute(std::string_view method, std::string_view path, std::optional<std::string> body) {
    HttpRequest request;
    request.method = std::string(method);
    request.url = config.webBaseUrl + std::string(path);
    request.headers.emplace_back("Cookie", jar.header());
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = std::move(*body);
    }
    request.cancel = cancel;
    const HttpResponse response = http->request(request);
    // Only the request body is wiped; the response is left as it came.
    OPENSSL_cleanse(request.body.data(), request.body.size());

    ApiReply reply;
    reply.status = response.status;
    // Status 0 means no answer came: no cookies are stored and the body stays null.
    if (response.status == 0) {
        reply.error = "network";
        return reply;
    }
    // Cookies are taken before the envelope is checked, so even a failed or malformed reply renews
    // the session.
    jar.store(response);

    auto parsed = core::parseJson(response.body);
    // For example, a body of "[]" or an object without "ok" gives "server_error" and leaves the
    // body null.
    if (!parsed || !parsed->is_object() || !parsed->contains("ok")) {
        reply.error = "server_error";
        return reply;
    }
    reply.body = std::move(*parsed);
    const auto* ok = core::findField(reply.body, "ok");
    // Only a real boolean true counts as success; "ok": 1 or "ok": "true" is a failure.
    reply.ok = ok && ok->is_boolean() && ok->get<bool>();
    if (!reply.ok) {
        const auto* error = core::findField(reply.body, "error");
        const bool named = error && error->is_string() && !error->get_ref<const std::string&>().empty();
        // A missing, non-string or empty error code falls back to "server_error".
        reply.error = named ? error->get<std::string>() : "server_error";
    }
    return reply;
}

}  // namespace talmire::net
