#include "assets/ConditionalGet.h"

namespace talmire::assets {

std::expected<ConditionalReply, std::string> conditionalGet(net::HttpClient& http, const std::string& url,
                                                            const std::optional<Validators>& validators,
                                                            std::shared_ptr<std::atomic<bool>> cancel) {
    net::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.cancel = std::move(cancel);
    request.maxBodyBytes = net::kAssetBodyLimit;
    if (validators) {
        if (!validators->etag.empty()) request.headers.emplace_back("If-None-Match", validators->etag);
        if (!validators->lastModified.empty())
            request.headers.emplace_back("If-Modified-Since", validators->lastModified);
    }

    net::HttpResponse response = http.request(request);
    if (response.status == 0) return std::unexpected(response.error);
    if (response.status != 200 && response.status != 304)
        return std::unexpected("HTTP " + std::to_string(response.status));

    ConditionalReply reply;
    reply.status = response.status;
    if (response.status == 200) reply.body = std::move(response.body);
    reply.etag = response.header("ETag");
    reply.lastModified = response.header("Last-Modified");
    return reply;
}

}  // namespace talmire::assets
