#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "assets/AssetHandle.h"

namespace talmire::render {
struct TextureRegion;
}

namespace talmire::app {

class ZoneArt;

// The icons of the status effects drawn over characters, by effect type. Each type's icon is
// asked of the asset store once and its handle kept, so that a flood of effect kinds costs one
// fetch per name; a fetch that failed is not started again until the next zone.
class EffectIcons {
public:
    explicit EffectIcons(ZoneArt& art) : m_art(&art) {}

    // Null while the icon is loading or when it failed.
    const render::TextureRegion* icon(std::string_view type);
    // Lets failed icons be fetched again (a new zone).
    void forgetFailures();

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    ZoneArt* m_art;
    std::unordered_map<std::string, assets::AssetHandle, TextHash, std::equal_to<>> m_handles;
};

}  // namespace talmire::app
