#pragma once

#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "net/HttpClient.h"

namespace talmire::assets {

// The HTTP validators of a cached file, sent as If-None-Match / If-Modified-Since.
struct Validators {
    std::string etag;
    std::string lastModified;
};

struct ConditionalReply {
    int status = 0;  // 200 or 304
    std::string body;  // empty for 304
    std::string etag;  // the reply's headers; empty when absent
    std::string lastModified;
};

struct GetFailure {
    std::string text;
    bool transient = false;  // `isTransientStatus` of the answer: worth asking again after a pause
};

// One GET of an asset, conditional when validators are given. A transport failure gives the
// client's error text, any status but 200 and 304 gives "HTTP <status>". Nothing is retried.
// A set `cancel` flag abandons the exchange (it then fails like a transport failure).
std::expected<ConditionalReply, GetFailure> conditionalGet(net::HttpClient& http, const std::string& url,
                                                           const std::optional<Validators>& validators,
                                                           std::shared_ptr<std::atomic<bool>> cancel = nullptr);

}  // namespace talmire::assets
