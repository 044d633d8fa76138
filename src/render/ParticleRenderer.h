#pragma once

#include <array>
#include <cstdint>

#include "assets/Image.h"
#include "game/particles/ParticlePreset.h"
#include "game/particles/ParticleSystem.h"
#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/DrawStats.h"
#include "render/Renderer.h"

namespace talmire::render {

// The particle atlas: one 34 x 34 cell per texture kind in a row, each holding its 32 x 32
// image at (1, 1) inside a transparent border.
inline constexpr int kParticleCellSide = 34;
inline constexpr int kParticleAtlasWidth = kParticleCellSide * game::kParticleTextureCount;
inline constexpr int kParticleAtlasHeight = kParticleCellSide;

// Draws the live particles of a particle system as tinted, rotated squares in two layers, normal
// and additive, from one atlas. Kinds 0..7 are drawn by the program; rain drops and snow flakes
// use the soft circle until their downloaded images arrive. Main thread only.
class ParticleRenderer {
public:
    explicit ParticleRenderer(Renderer& renderer);
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    // Puts a downloaded image, as luminance over white, into the cell of kind 8 or 9. Any other
    // kind, no atlas, an empty image or a failed upload return false and change nothing.
    bool setImage(std::int32_t kind, const assets::Image& image);

    DrawStats draw(const game::ParticleSystem& system, const Camera& camera);

    int atlasTexture() const { return m_atlas; }
    bool loaded(std::int32_t kind) const;
    // The list of the last draw.
    const DrawList& drawList() const { return m_list; }

private:
    void addQuad(const game::Particle& particle, const Camera& camera);

    Renderer& m_renderer;
    int m_atlas = 0;
    std::array<bool, game::kParticleTextureCount> m_loaded{};
    DrawList m_list;
};

}  // namespace talmire::render
