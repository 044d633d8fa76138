/*
 * Performs one asset GET through the given HTTP client, adding cache validators when known, and
 * turns the response into a reply or into a failure marked transient or not.
 */
#include "assets/ConditionalGet.h"

#include "assets/HttpFailure.h"

namespace talmire::assets {

std::expected<ConditionalReply, GetFailure> conditionalGet(net::HttpClient& http, const std::string& url,
                                                           const std::optional<Validators>& validators,
                                                           std::shared_ptr<std::atomic<bool>> cancel) {
    net::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.cancel = std::move(cancel);
    request.maxBodyBytes = net::kAssetBodyLimit;
    if (validators) {
        // An empty validator is not sent, so a cached file with neither gets an unconditional GET.
        if (!validators->etag.empty()) request.headers.emplace_back("If-None-Match", validators->etag);
        if (!validators->lastModified.empty())
            request.headers.emplace_back("If-Modified-Since", validators->lastModified);
    }

    net::HttpResponse response = http.request(request);
    if (response.status != 200 && response.status != 304)
        return std::unexpected(GetFailure{describeHttpFailure(response), isTransientStatus(response.status)});

    ConditionalReply reply;
    reply.status = response.status;
    // A 304 carries no body to move; the caller keeps its cached bytes.
    if (response.status == 200) reply.body = std::move(response.body);
    reply.etag = response.header("ETag");
    reply.lastModified = response.header("Last-Modified");
    return reply;
}

}  // namespace talmire::assets
