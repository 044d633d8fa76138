/*
 * Keeps one atlas texture for every particle kind. The constructor paints and uploads the eight
 * procedural images, and setImage later replaces the cell of a downloaded kind. draw rebuilds the
 * draw list on each call, normal particles in layer 0 before additive ones in layer 1, and submits
 * it to the renderer. m_loaded records which cells hold an image and steers addQuad's fallback.
 */
#include "render/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "render/ParticleImages.h"

namespace talmire::render {

namespace {

constexpr int kStaticTexture = 0;
// Bytes per atlas row.
constexpr int kAtlasPitch = kParticleAtlasWidth * 4;

std::uint32_t channel(std::int32_t value) { return static_cast<std::uint32_t>(std::clamp(value, 0, 255)); }

}  // namespace

ParticleRenderer::ParticleRenderer(Renderer& renderer) : m_renderer(renderer) {
    m_atlas = m_renderer.createTexture(kParticleAtlasWidth, kParticleAtlasHeight, kStaticTexture);
    // Without a texture every kind stays unloaded, so quads fall back to cell 0 on texture 0,
    // which draws the colour alone.
    if (m_atlas == 0) return;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kAtlasPitch) * kParticleAtlasHeight, 0);
    for (std::int32_t kind = 0; kind < 8; ++kind) {
        const assets::Image image = particleImage(kind);
        for (int row = 0; row < kParticleImageSide; ++row) {
            const auto* from = &image.pixels[static_cast<std::size_t>(row) * kParticleImageSide * 4];
            // The +1 row and column leave the zero-filled buffer as a transparent border around
            // each image; kind 2, for example, starts at pixel (69, 1).
            auto* to = &pixels[static_cast<std::size_t>(row + 1) * kAtlasPitch + (kParticleCellSide * kind + 1) * 4];
            std::copy_n(from, kParticleImageSide * 4, to);
        }
    }
    m_renderer.updateTexture(m_atlas, 0, 0, kParticleAtlasWidth, kParticleAtlasHeight, pixels.data(), kAtlasPitch);
    std::fill_n(m_loaded.begin(), 8, true);
}

ParticleRenderer::~ParticleRenderer() {
    if (m_atlas != 0) m_renderer.destroyTexture(m_atlas);
}

bool ParticleRenderer::loaded(std::int32_t kind) const {
    return kind >= 0 && kind < game::kParticleTextureCount && m_loaded[kind];
}

bool ParticleRenderer::setImage(std::int32_t kind, const assets::Image& image) {
    if (!game::isImageParticleKind(kind) || m_atlas == 0) return false;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return false;
    // The size check above is what luminanceImage requires of its source.
    const assets::Image cell = luminanceImage(image);
    if (!m_renderer.updateTexture(m_atlas, kParticleCellSide * kind + 1, 1, cell.width, cell.height,
                                  cell.pixels.data(), cell.width * 4))
        return false;
    // The kind is marked loaded only after the upload has succeeded.
    m_loaded[kind] = true;
    return true;
}

void ParticleRenderer::addQuad(const game::Particle& particle, const Camera& camera) {
    const auto sprite = game::particleSprite(particle);
    if (!sprite) return;
    const Camera::Point screen = camera.worldToScreen(sprite->x, sprite->y);
    // Truncated to whole screen pixels.
    const float sx = static_cast<float>(std::trunc(screen.x));
    const float sy = static_cast<float>(std::trunc(screen.y));
    const float half = static_cast<float>(sprite->halfSize);
    const float degrees = static_cast<float>(sprite->rotation * 180 / std::numbers::pi);
    // Emitter overrides come from the server; a particle flung out of range is not drawn.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(2 * half) || !std::isfinite(degrees)) return;
    // Kinds that are not loaded, including out-of-range ones, fall back to cell 0.
    const std::int32_t cell = loaded(particle.textureKind) ? particle.textureKind : 0;

    Quad q;
    q.texture = m_atlas;
    q.x = sx - half;
    q.y = sy - half;
    q.w = q.h = 2 * half;
    q.u0 = static_cast<float>(kParticleCellSide * cell + 1) / kParticleAtlasWidth;
    // Uses only the inner 32 pixels of the cell, skipping the border; cell 1, for example, spans u
    // from 35 / W to 67 / W.
    q.u1 = static_cast<float>(kParticleCellSide * cell + 33) / kParticleAtlasWidth;
    q.v0 = 1.0f / kParticleAtlasHeight;
    q.v1 = 33.0f / kParticleAtlasHeight;
    const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(sprite->alpha, 0.0, 1.0) * 255));
    // Packed as 0xAABBGGRR, the order Quad expects.
    q.colour = alpha << 24 | channel(sprite->blue) << 16 | channel(sprite->green) << 8 | channel(sprite->red);
    q.rotation = degrees;
    // The pivot is the particle's centre, so the quad spins in place.
    q.pivotX = sx;
    q.pivotY = sy;
    q.blend = sprite->additive ? 1 : 0;
    m_list.add(q);
}

DrawStats ParticleRenderer::draw(const game::ParticleSystem& system, const Camera& camera) {
    m_list.clear();
    m_list.beginLayer(0, "particles");
    for (const auto& p : system.pool())
        if (p.alive && !p.additive) addQuad(p, camera);
    m_list.beginLayer(1, "particles-additive");
    for (const auto& p : system.pool())
        if (p.alive && p.additive) addQuad(p, camera);
    // Every call starts from an empty list, so drawList() shows only the latest call's quads.
    m_list.build(static_cast<float>(camera.screenWidth), static_cast<float>(camera.screenHeight));
    return m_renderer.submit(m_list);
}

}  // namespace talmire::render
