#pragma once

#include <memory>
#include <mutex>

#include "assets/ClientManifest.h"

namespace talmire::assets {

// The client manifest of the current sign-in, filled once by the background manifest fetch
// and polled by the asset stores and the music cache. Once done it stays done; a new
// sign-in makes a new record. Held by shared ownership; every operation is thread-safe.
class SessionManifest {
public:
    // Stores the manifest and marks the record done in one step.
    void setManifest(ClientManifest manifest);
    // Done without a manifest: the fetch failed, was cancelled, or never ran.
    void markDone();
    bool isDone();
    // Null until a manifest arrived. The manifest never changes, so a caller may keep and
    // read its copy of the pointer without any lock.
    std::shared_ptr<const ClientManifest> manifest();

private:
    std::mutex mutex;
    std::shared_ptr<const ClientManifest> stored;
    bool done = false;
};

}  // namespace talmire::assets
