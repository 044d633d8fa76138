/*
 * Holds one shared manifest pointer and a done flag under one mutex. setManifest builds the shared
 * copy before locking, so other threads wait only for the pointer swap.
 */
#include "assets/SessionManifest.h"

namespace talmire::assets {

void SessionManifest::setManifest(ClientManifest manifest) {
    auto shared = std::make_shared<const ClientManifest>(std::move(manifest));
    std::lock_guard lock(mutex);
    stored = std::move(shared);
    done = true;
}

void SessionManifest::markDone() {
    std::lock_guard lock(mutex);
    done = true;
}

bool SessionManifest::isDone() {
    std::lock_guard lock(mutex);
    return done;
}

std::shared_ptr<const ClientManifest> SessionManifest::manifest() {
    std::lock_guard lock(mutex);
    return stored;
}

}  // namespace talmire::assets
