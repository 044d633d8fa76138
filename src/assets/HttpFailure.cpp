/*
 * Turns an HTTP response into error text and sorts statuses into retryable and final.
 */
#include "assets/HttpFailure.h"

namespace talmire::assets {

std::string describeHttpFailure(const net::HttpResponse& response) {
    if (response.status != 0) return "HTTP " + std::to_string(response.status);
    return response.error;
}

bool isTransientStatus(int status) {
    return status == 0 || status >= 500 || status == 408 || status == 425 || status == 429;
}

}  // namespace talmire::assets
