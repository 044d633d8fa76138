#pragma once

#include <string>

#include "net/HttpClient.h"

namespace talmire::assets {

// "HTTP <status>" for an answer the server gave; the transport's error text when none came.
std::string describeHttpFailure(const net::HttpResponse& response);

// Whether a failed request may succeed when asked again after a pause: no answer came (0), the
// server failed (500 and above) or asked to come back later (408, 425, 429). Any other status
// is the server's answer, which asking again for the same thing will not change.
bool isTransientStatus(int status);

}  // namespace talmire::assets
