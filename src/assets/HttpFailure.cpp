#include "assets/HttpFailure.h"

namespace talmire::assets {

std::string describeHttpFailure(const net::HttpResponse& response) {
    if (response.status != 0) return "HTTP " + std::to_string(response.status);
    return response.error;
}

}  // namespace talmire::assets
