/*
 * Requests each status-effect icon from the zone's asset store on first use and keeps its handle,
 * so later lookups only check the handle's load state.
 */
#include "app/world/EffectIcons.h"

#include "app/session/ZoneArt.h"
#include "assets/AssetStore.h"

namespace talmire::app {

const render::TextureRegion* EffectIcons::icon(std::string_view type) {
    auto found = m_handles.find(type);
    if (found == m_handles.end()) {
        // For example, the type "poison" asks for img/ui/effects/poison.webp.
        const std::string path = "img/ui/effects/" + std::string(type) + ".webp";
        found = m_handles.emplace(std::string(type), m_art->assets().requestImage(path)).first;
    }
    if (found->second.state() != assets::AssetState::Ready) return nullptr;
    return m_art->textures().get(found->second);
}

void EffectIcons::forgetFailures() {
    std::erase_if(m_handles, [](const auto& entry) { return entry.second.state() == assets::AssetState::Failed; });
}

}  // namespace talmire::app
