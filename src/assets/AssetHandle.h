#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "assets/Image.h"
#include "core/Files.h"

namespace talmire::assets {

enum class AssetState : int { Pending = 0, Ready = 1, Failed = 2 };

namespace detail {

// One requested asset, shared by the store's job table, its workers and every handle.
// A worker fills image, bytes or error and then stores state with release ordering; once
// state is Ready or Failed nothing here changes again.
struct AssetEntry {
    std::string path;   // normalised relative path
    std::string token;  // the version wanted: the path's "?v=" version, else the store's token
    bool raw = false;   // raw bytes rather than a decoded image
    std::function<bool(std::string_view)> validator;
    std::atomic<AssetState> state{AssetState::Pending};
    Image image;
    core::ByteBuffer bytes;
    std::string error;
    int attempts = 0;  // failed download attempts; touched only by the worker holding the path
};

}  // namespace detail

// What a request to the asset store hands back. Poll `state` each frame; the handle keeps its
// entry alive after the store is gone. Every accessor is safe on an empty handle.
class AssetHandle {
public:
    AssetHandle() = default;
    explicit AssetHandle(std::shared_ptr<detail::AssetEntry> entry) : entry(std::move(entry)) {}

    AssetState state() const;          // Failed for an empty handle
    const Image* image() const;        // ready image entries only
    // Ready raw entries only; the view lasts as long as a handle to the entry.
    std::optional<std::string_view> bytes() const;
    const std::string& path() const;
    std::string error() const;  // failed entries only

private:
    std::shared_ptr<detail::AssetEntry> entry;
};

}  // namespace talmire::assets
