/*
 * Read-only accessors over an entry shared with the workers. Each one that reads results first
 * loads the state with acquire ordering. That load pairs with the worker's release store, so
 * image, bytes and error are read only once written.
 */
#include "assets/AssetHandle.h"

namespace talmire::assets {

AssetState AssetHandle::state() const { return entry ? entry->state.load(std::memory_order_acquire) : AssetState::Failed; }

const Image* AssetHandle::image() const {
    if (!entry || entry->raw || entry->state.load(std::memory_order_acquire) != AssetState::Ready) return nullptr;
    return &entry->image;
}

std::optional<std::string_view> AssetHandle::bytes() const {
    if (!entry || !entry->raw || entry->state.load(std::memory_order_acquire) != AssetState::Ready) return std::nullopt;
    return core::viewOf(entry->bytes);
}

const std::string& AssetHandle::path() const {
    // A reference to this function-local static outlives any handle, so an empty handle can still
    // return a reference.
    static const std::string kEmpty;
    return entry ? entry->path : kEmpty;
}

std::string AssetHandle::error() const {
    if (!entry || entry->state.load(std::memory_order_acquire) != AssetState::Failed) return {};
    return entry->error;
}

}  // namespace talmire::assets
