#pragma once

#include <SDL_events.h>
#include <SDL_render.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/DrawStats.h"
#include "assets/Image.h"

namespace talmire::render {

class DrawList;

struct RendererOptions {
    SDL_Window* window = nullptr;
    bool vsync = false;
    std::string driver;  // empty lets SDL choose
};

struct PixelSize {
    int w = 0;
    int h = 0;
    bool operator==(const PixelSize&) const = default;
};

// What the renderer handed SDL since the counters were last reset. A batch is one geometry call
// or texture copy; a state change is a batch whose texture or blend differs from the batch
// before it on the same target (a software rasteriser copies its whole sampler state then); a
// flush is a point where SDL must run its queued drawing: a target switch, a present, a
// read-back, or an upload into or the destruction of a texture drawn since the last flush.
struct RenderCounters {
    int batches = 0;
    int stateChanges = 0;
    int flushes = 0;
    int targetSwitches = 0;
    int presents = 0;
    int refused = 0;  // geometry calls left undrawn for a vertex that is not drawable
    bool operator==(const RenderCounters&) const = default;
};

// The size scenes lay out in for a window: the window size, scaled down by a tenth-step
// factor (never below 0.5) on windows taller than about 1440 pixels.
PixelSize computeLogicalSize(int windowW, int windowH);

// The only object that talks to SDL's 2D renderer. Owns every texture and hands out integer
// ids (starting at 1, never reused); id 0 means untextured. Main thread only.
class Renderer {
public:
    // SDL turns positions, scaled to the output, into integers with bits to spare, and trusts
    // texture coordinates it has only compared with [0, 1], which NaN passes.
    static constexpr float kMaxVertexCoordinate = 268435456.0f;  // 2^28

    static std::expected<std::unique_ptr<Renderer>, std::string> create(const RendererOptions& options);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the current target; rgba is 0xAABBGGRR.
    void clear(std::uint32_t rgba);
    void present();

    // kind 1 makes a render target, any other kind a static texture. Returns 0 when the size
    // is empty, above the renderer's maximum, or SDL refuses.
    int createTexture(int w, int h, int kind);
    void destroyTexture(int id);
    SDL_Texture* findTexture(int id) const;
    // Pixels are RGBA rows; pitch is the source row length in bytes.
    bool updateTexture(int id, int x, int y, int w, int h, const void* pixels, int pitch);
    // Samples the texture with linear filtering when it is scaled; false when the id is not held.
    bool setTextureLinear(int id);
    // Draws the whole texture into a logical rectangle, outside any draw list; the error is SDL's.
    std::expected<void, std::string> copyTexture(int id, float x, float y, float w, float h);

    // blend 0 draws under the current blend mode; 1 additive, 2 modulate, anything else normal,
    // restored to normal right after the call. An id not held draws untextured. A call with a
    // vertex whose position lies beyond kMaxVertexCoordinate either way or is not finite, or
    // whose texture coordinates are not numbers, draws nothing.
    void drawGeometry(int texture, int blend, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount);
    void drawGeometry(int texture, int blend, const std::vector<SDL_Vertex>& vertices,
                      const std::vector<int>& indices);
    // Draws a built list, one geometry call per batch, and returns its statistics.
    DrawStats submit(const DrawList& list);

    std::string name() const;

    const RenderCounters& counters() const { return counted; }
    void resetCounters() { counted = {}; }

    // Grows each time SDL reports that render-target contents were lost (targets or the device
    // were reset); whoever keeps pre-rendered targets redraws them when it changes.
    std::uint64_t targetResets() const { return targetResetCount.load(std::memory_order_relaxed); }
    int maxTextureSize() const { return maxTexture; }
    PixelSize logicalSize() const { return {logicalW, logicalH}; }
    // The output size in pixels, or the logical size while SDL reports none.
    PixelSize outputSize() const;

    // 0 selects the window; an id not held returns false and changes nothing.
    bool setTarget(int id);
    int target() const { return currentTarget; }
    void setLogicalSize(int windowW, int windowH);
    // Sets the logical size from the window's drawable area as SDL reports it now. False, and
    // nothing changes, while a texture is the target, SDL reports no size, or it gives the
    // logical size there is.
    bool followOutputSize();
    // On: draw in output pixels. Off: back to the stored logical size.
    void setNativeResolution(bool on);

    // Reads a rectangle of the current target as tightly packed RGBA rows. The rectangle is in
    // logical units; the image has the output pixels that cover it, so a window scaled up from
    // its logical size (over 1441 pixels high) gives a larger image, and a letterboxed one
    // leaves its bars out.
    std::expected<assets::Image, std::string> readPixels(int x, int y, int w, int h);

private:
    // A texture and the flush after which it was last drawn: an upload into it or its
    // destruction before the next flush makes SDL run its queue first.
    struct HeldTexture {
        SDL_Texture* texture = nullptr;
        std::uint64_t drawnBeforeFlush = 0;
    };

    explicit Renderer(SDL_Renderer* renderer) : renderer(renderer) {}
    void applyLogicalSize();
    void countBatch(HeldTexture* held, int texture, int blend);
    void countFlush();
    void countChangeTo(HeldTexture& held);

    SDL_Renderer* renderer;
    int maxTexture = 0;
    int logicalW = 0, logicalH = 0;
    int currentTarget = 0;
    int nextTextureId = 1;
    std::unordered_map<int, HeldTexture> textures;
    RenderCounters counted;
    std::uint64_t flushNumber = 1;  // grows at every flush, counted or not
    int lastTexture = -1;           // of the last batch since the last target switch; -1 none
    int lastBlend = -1;
    std::atomic<std::uint64_t> targetResetCount{0};

    static int watchEvents(void* self, SDL_Event* event);
};

}  // namespace talmire::render
