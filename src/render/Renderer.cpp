/*
 * Wraps one SDL2 renderer: it creates it with an optional named driver, owns textures behind
 * integer ids, draws geometry with per-call blend overrides, scales scenes to a logical size and
 * reads pixels back. Drawing, uploads, target switches and presents also update RenderCounters,
 * using flushNumber and each texture's drawnBeforeFlush to tell when SDL must run its queue.
 */
#include "render/Renderer.h"

#include <SDL.h>

#include <climits>
#include <cmath>
#include <limits>

#include "render/DrawList.h"

namespace talmire::render {

namespace {

std::string sdlError(const char* call) { return std::string(call) + ": " + SDL_GetError(); }

// drawGeometry returns before calling this for 0, so any value other than 1 or 2 means normal
// alpha blending.
SDL_BlendMode blendModeFor(int blend) {
    switch (blend) {
        case 1: return SDL_BLENDMODE_ADD;
        case 2: return SDL_BLENDMODE_MOD;
        default: return SDL_BLENDMODE_BLEND;
    }
}

// Rounds half away from zero; 0 when the value is not finite or does not fit an int.
int roundToInt(double value) {
    const double r = std::round(value);
    // The range check runs on the rounded value, so 2147483647.4 rounds to INT_MAX and is kept
    // while 2147483648.0 gives 0.
    if (!std::isfinite(r) || r < static_cast<double>(INT_MIN) || r > static_cast<double>(INT_MAX)) return 0;
    return static_cast<int>(r);
}

// -1 (let SDL choose) for an empty name; -2 when no driver has that name.
int driverIndex(const std::string& name) {
    if (name.empty()) return -1;
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && name == info.name) return i;
    }
    return -2;
}

bool drawable(const SDL_Vertex* vertices, int count) {
    constexpr float kMax = Renderer::kMaxVertexCoordinate;
    bool within = true;
    for (int i = 0; i < count; ++i) {
        const SDL_Vertex& v = vertices[i];
        // Bitwise & keeps the loop free of branches and checks every vertex. A NaN position fails
        // its <= test and an infinite one exceeds kMax, so both refuse the call; texture
        // coordinates are only tested for NaN. Zero vertices count as drawable.
        within &= (std::fabs(v.position.x) <= kMax) & (std::fabs(v.position.y) <= kMax) &
                  !std::isnan(v.tex_coord.x) & !std::isnan(v.tex_coord.y);
    }
    return within;
}

}  // namespace

PixelSize computeLogicalSize(int windowW, int windowH) {
    double scale = 1.0;
    if (windowH > 0) {
        // Candidates run 0.5, 0.6 and so on up to 1440 / windowH plus a little slack, and the one
        // closest to 1 wins. Example: a 2160-pixel window gives a limit near 0.668, so 0.6 wins
        // and the height becomes 1296; above 2880 no candidate passes and 0.5 stays.
        const double limit = 1440.0 / windowH + 0.001;
        scale = 0.5;
        // Rounding each step to a tenth keeps the sum from drifting, so 1.0 is reached exactly and
        // the break fires.
        for (double c = 0.5; c <= limit; c = std::round((c + 0.1) * 10.0) / 10.0) {
            if (std::abs(1.0 - c) < std::abs(1.0 - scale)) scale = c;
            if (c >= 1.0) break;  // candidates above 1 are never closer than 1 itself
        }
    }
    return {roundToInt(windowW * scale), roundToInt(windowH * scale)};
}

std::expected<std::unique_ptr<Renderer>, std::string> Renderer::create(const RendererOptions& options) {
    if (!options.window) return std::unexpected("renderer needs a window");
    const int index = driverIndex(options.driver);
    if (index == -2) return std::unexpected("SDL_CreateRenderer: no render driver named " + options.driver);
    SDL_Renderer* sdl = SDL_CreateRenderer(options.window, index, SDL_RENDERER_TARGETTEXTURE);
    if (!sdl) return std::unexpected(sdlError("SDL_CreateRenderer"));

    // The constructor is private, so make_unique cannot build it; from here on the destructor
    // releases the SDL renderer.
    std::unique_ptr<Renderer> result(new Renderer(sdl));
    // The watch holds a raw pointer to this object, which the destructor removes first.
    SDL_AddEventWatch(&Renderer::watchEvents, result.get());
    SDL_RenderSetVSync(sdl, options.vsync ? 1 : 0);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);

    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdl, &info) == 0) {
        const int w = info.max_texture_width, h = info.max_texture_height;
        // Example: 16384 by 8192 gives 8192. With only one side reported that side is taken; with
        // neither, maxTexture stays 0 and createTexture applies no size limit.
        result->maxTexture = (w > 0 && h > 0) ? std::min(w, h) : std::max(w, h);
    }

    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(options.window, &windowW, &windowH);
    if (windowW > 0 && windowH > 0) result->setLogicalSize(windowW, windowH);
    return result;
}

Renderer::~Renderer() {
    // The watch goes first so SDL cannot call into an object being torn down, and every texture is
    // destroyed before the renderer that made it.
    SDL_DelEventWatch(&Renderer::watchEvents, this);
    for (auto& [id, held] : textures) SDL_DestroyTexture(held.texture);
    SDL_DestroyRenderer(renderer);
}

int Renderer::watchEvents(void* self, SDL_Event* event) {
    // SDL runs event watches on whichever thread adds the event, hence the atomic counter.
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET)
        static_cast<Renderer*>(self)->targetResetCount.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void Renderer::clear(std::uint32_t rgba) {
    SDL_SetRenderDrawColor(renderer, rgba & 0xff, (rgba >> 8) & 0xff, (rgba >> 16) & 0xff, rgba >> 24);
    SDL_RenderClear(renderer);
}

void Renderer::present() {
    ++counted.presents;
    countFlush();
    SDL_RenderPresent(renderer);
}

void Renderer::countFlush() {
    ++counted.flushes;
    ++flushNumber;
}

void Renderer::countChangeTo(HeldTexture& held) {
    // New textures start at 0 while flushNumber starts at 1, so a texture never drawn never counts
    // a flush; one drawn since the last flush counts one, which moves flushNumber past it.
    if (held.drawnBeforeFlush == flushNumber) countFlush();
}

void Renderer::countBatch(HeldTexture* held, int texture, int blend) {
    ++counted.batches;
    // Ids not held count as texture 0, so untextured batches differ only by blend. After a target
    // switch lastTexture is -1, so the first batch there always counts as a state change.
    if (held == nullptr) texture = 0;
    else held->drawnBeforeFlush = flushNumber;
    if (texture != lastTexture || blend != lastBlend) ++counted.stateChanges;
    lastTexture = texture;
    lastBlend = blend;
}

int Renderer::createTexture(int w, int h, int kind) {
    if (w <= 0 || h <= 0) return 0;
    if (maxTexture > 0 && (w > maxTexture || h > maxTexture)) return 0;
    const int access = kind == 1 ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, access, w, h);
    if (!texture) return 0;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // The id counter only grows, so a destroyed id is never handed out again and a stale id just
    // misses the map.
    const int id = nextTextureId++;
    textures.emplace(id, HeldTexture{texture, 0});
    return id;
}

void Renderer::destroyTexture(int id) {
    const auto it = textures.find(id);
    if (it == textures.end()) return;
    // The window becomes the target before the texture goes, so SDL never keeps rendering into a
    // destroyed texture.
    if (id == currentTarget) setTarget(0);
    countChangeTo(it->second);
    SDL_DestroyTexture(it->second.texture);
    textures.erase(it);
}

SDL_Texture* Renderer::findTexture(int id) const {
    const auto it = textures.find(id);
    return it == textures.end() ? nullptr : it->second.texture;
}

bool Renderer::setTextureLinear(int id) {
    SDL_Texture* texture = findTexture(id);
    return texture != nullptr && SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear) == 0;
}

std::expected<void, std::string> Renderer::copyTexture(int id, float x, float y, float w, float h) {
    const auto it = textures.find(id);
    if (it == textures.end()) return std::unexpected("no texture " + std::to_string(id));
    SDL_Texture* texture = it->second.texture;
    // The batch is counted before SDL is called, so a copy SDL rejects still shows in the
    // counters.
    countBatch(&it->second, id, 0);
    const SDL_FRect box{x, y, w, h};
    if (SDL_RenderCopyF(renderer, texture, nullptr, &box) != 0) return std::unexpected(std::string(SDL_GetError()));
    return {};
}

bool Renderer::updateTexture(int id, int x, int y, int w, int h, const void* pixels, int pitch) {
    const auto it = textures.find(id);
    if (it == textures.end()) return false;
    SDL_Texture* texture = it->second.texture;
    countChangeTo(it->second);
    const SDL_Rect rect{x, y, w, h};
    return SDL_UpdateTexture(texture, &rect, pixels, pitch) == 0;
}

void Renderer::drawGeometry(int texture, int blend, const SDL_Vertex* vertices, int vertexCount,
                            const int* indices, int indexCount) {
    if (!drawable(vertices, vertexCount)) {
        ++counted.refused;
        return;
    }
    const auto it = textures.find(texture);
    HeldTexture* held = it == textures.end() ? nullptr : &it->second;
    SDL_Texture* sdlTexture = held ? held->texture : nullptr;
    // Blend values other than 1 and 2 count as 0 for state changes, though only 0 draws under the
    // current mode.
    countBatch(held, texture, blend == 1 || blend == 2 ? blend : 0);
    if (blend == 0) {
        SDL_RenderGeometry(renderer, sdlTexture, vertices, vertexCount, indices, indexCount);
        return;
    }
    const SDL_BlendMode mode = blendModeFor(blend);
    // A textured draw blends by the texture's mode and an untextured one by the renderer's draw
    // mode, so the override goes to whichever applies.
    if (sdlTexture) {
        SDL_SetTextureBlendMode(sdlTexture, mode);
        SDL_RenderGeometry(renderer, sdlTexture, vertices, vertexCount, indices, indexCount);
        SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    } else {
        SDL_SetRenderDrawBlendMode(renderer, mode);
        SDL_RenderGeometry(renderer, nullptr, vertices, vertexCount, indices, indexCount);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
}

void Renderer::drawGeometry(int texture, int blend, const std::vector<SDL_Vertex>& vertices,
                            const std::vector<int>& indices) {
    drawGeometry(texture, blend, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                 static_cast<int>(indices.size()));
}

DrawStats Renderer::submit(const DrawList& list) {
    const SDL_Vertex* vertices = list.vertices().data();
    const int* indices = list.indices().data();
    for (const DrawList::Batch& batch : list.batches()) {
        drawGeometry(batch.texture, batch.blend, vertices + batch.firstVertex, batch.vertexCount,
                     indices, batch.indexCount);
    }
    return list.stats();
}

std::string Renderer::name() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    return info.name;
}

PixelSize Renderer::outputSize() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) == 0 && w > 0 && h > 0) return {w, h};
    return {logicalW, logicalH};
}

bool Renderer::setTarget(int id) {
    SDL_Texture* texture = nullptr;
    if (id != 0) {
        texture = findTexture(id);
        if (!texture) return false;
    }
    if (SDL_SetRenderTarget(renderer, texture) != 0) return false;
    // Setting the target already set still calls SDL but counts nothing; a real switch counts a
    // flush and clears lastTexture.
    if (id != currentTarget) {
        ++counted.targetSwitches;
        countFlush();
        lastTexture = -1;
    }
    currentTarget = id;
    return true;
}

void Renderer::setLogicalSize(int windowW, int windowH) {
    const PixelSize size = computeLogicalSize(windowW, windowH);
    logicalW = size.w;
    logicalH = size.h;
    applyLogicalSize();
}

bool Renderer::followOutputSize() {
    // SDL2 answers with the target texture's size while one is set.
    if (currentTarget != 0) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    if (computeLogicalSize(w, h) == logicalSize()) return false;
    setLogicalSize(w, h);
    return true;
}

void Renderer::applyLogicalSize() {
    // SDL2 keeps the aspect ratio by letterboxing; the logical size already has the window's shape.
    if (logicalW > 0 && logicalH > 0) SDL_RenderSetLogicalSize(renderer, logicalW, logicalH);
}

void Renderer::setNativeResolution(bool on) {
    if (on) {
        // A 0 by 0 logical size turns off SDL's scaling; logicalW and logicalH are kept, so
        // turning this off restores them.
        SDL_RenderSetLogicalSize(renderer, 0, 0);
        SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    } else {
        applyLogicalSize();
    }
}

std::expected<assets::Image, std::string> Renderer::readPixels(int x, int y, int w, int h) {
    constexpr int kMaxSide = 1 << 14;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return std::unexpected("SDL_RenderReadPixels: invalid rectangle size");
    // SDL2 reads output pixels and only clips them to the viewport: map the rectangle through the
    // scale and the (letterboxed) viewport first. Both edges are mapped so that neighbouring
    // rectangles meet without a gap.
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    const auto toOutput = [](int offset, int value, float scale) {
        return roundToInt((static_cast<double>(offset) + value) * scale);
    };
    // Example at a scale of 1.5 with no letterbox: x 1, w 1 maps to 2 to 3 and x 2, w 1 to 3 to 5,
    // so widths vary by a pixel but neighbours share an edge.
    const int left = toOutput(viewport.x, x, scaleX), right = toOutput(viewport.x, x + w, scaleX);
    const int top = toOutput(viewport.y, y, scaleY), bottom = toOutput(viewport.y, y + h, scaleY);
    const int outW = right - left, outH = bottom - top;
    // Mapping can shrink a side to 0 when the scale is below 1, or push it past the limit when it
    // is above.
    if (outW <= 0 || outH <= 0 || outW > kMaxSide || outH > kMaxSide)
        return std::unexpected("SDL_RenderReadPixels: invalid rectangle size");

    assets::Image image;
    image.width = outW;
    image.height = outH;
    image.pixels.assign(static_cast<std::size_t>(outW) * outH * 4, 0);
    const SDL_Rect rect{left, top, outW, outH};
    // A read-back makes SDL run its queue, so it counts as a flush even when the read then fails.
    countFlush();
    // Reading straight into ABGR8888 rows of width * 4 bytes gives tightly packed RGBA bytes.
    if (SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ABGR8888, image.pixels.data(), outW * 4) != 0)
        return std::unexpected(sdlError("SDL_RenderReadPixels"));
    return image;
}

}  // namespace talmire::render
