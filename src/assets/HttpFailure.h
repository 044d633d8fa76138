#pragma once

#include <string>

#include "net/HttpClient.h"

namespace talmire::assets {

// "HTTP <status>" for an answer the server gave; the transport's error text when none came.
std::string describeHttpFailure(const net::HttpResponse& response);

}  // namespace talmire::assets
