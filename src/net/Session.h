#pragma once

#include <string>

#include "core/ServerSelection.h"

namespace talmire::net {

// The signed-in web session as the character interface needs it.
struct AccountSession {
    std::string cookie;  // Cookie header text; a secret, never logged
};

// The world session handed to the game connection and the asset store.
struct Session {
    std::string cookie;  // Cookie header text; a secret, never logged
    std::string socketUrl;
    std::string assetVersion;
};

// An empty socket URL falls back to the configured game server.
Session makeSession(std::string cookie, std::string socketUrl, std::string assetVersion, const core::Config& config);

}  // namespace talmire::net
