/*
 * Builds a Session, using the configured game server URL when the socket URL is empty.
 */
#include "net/Session.h"

namespace talmire::net {

Session makeSession(std::string cookie, std::string socketUrl, std::string assetVersion, const core::Config& config) {
    if (socketUrl.empty()) socketUrl = config.gameServerUrl;
    return {std::move(cookie), std::move(socketUrl), std::move(assetVersion)};
}

}  // namespace talmire::net
