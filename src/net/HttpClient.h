#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talmire::net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The largest reply body a request accepts, by what it fetches. A longer reply fails with
// "response body too large" before its body is read.
inline constexpr std::uint64_t kPageBodyLimit = 4ull << 20;       // forms and JSON answers
inline constexpr std::uint64_t kManifestBodyLimit = 16ull << 20;  // manifests
inline constexpr std::uint64_t kAssetBodyLimit = 64ull << 20;     // images, maps, sounds
inline constexpr std::uint64_t kMusicBodyLimit = 256ull << 20;    // music tracks and packages

struct HttpRequest {
    std::string method = "GET";
    std::string url{};  // absolute, scheme and host included
    HttpHeaders headers{};
    std::string body{};
    // Set by another thread to abandon the request; may be null.
    std::shared_ptr<std::atomic<bool>> cancel{};
    std::uint64_t maxBodyBytes = kPageBodyLimit;
};

struct HttpResponse {
    int status = 0;  // 0 when no usable HTTP answer came
    // Every header of the reply (each Set-Cookie kept), ordered by name without regard to case.
    HttpHeaders headers;
    std::string body;
    std::string error;  // set only when status is 0

    // Value of the first header named `name` (ASCII case ignored), or empty.
    std::string header(std::string_view name) const;
};

// One blocking HTTP exchange per call. Network trouble never throws: it comes back as status 0
// with an error text. Implementations are safe to call from several threads at once.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual HttpResponse request(const HttpRequest& request) = 0;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// A header name or method: one or more token characters.
bool isHttpToken(std::string_view text);
// A header value that cannot end the header line early: no CR, LF or NUL.
bool isHeaderValue(std::string_view text);
// Later headers replace the value of an earlier one of the same name (ASCII case ignored),
// which keeps the spelling it was first given.
HttpHeaders mergeHeaders(const HttpHeaders& headers);

}  // namespace talmire::net
