#pragma once

#include "net/BeastHttpClient.h"
#include "net/HttpClient.h"
#include "net/Url.h"

namespace boost::asio::ssl {
class context;
}

namespace talmire::net {

// One request of BeastHttpClient over plain http, and one over https verified with `tls`.
// `url` is the request's own, already parsed. The Beast code of each is compiled in its own
// translation unit.
HttpResponse plainExchange(const HttpClientOptions& options, const Url& url, const HttpRequest& request);
HttpResponse tlsExchange(const HttpClientOptions& options, const Url& url, const HttpRequest& request,
                         boost::asio::ssl::context& tls);

}  // namespace talmire::net
