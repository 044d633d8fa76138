#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/PixelView.h"
#include "render/RectPacker.h"
#include "render/TextureRegion.h"

namespace talmire::render {

class Renderer;

// The side of atlas pages for a renderer whose largest texture is maxTextureSize: that size
// when it is 1 to 4096, otherwise (no limit reported, or a larger one) 4096.
int defaultPageSize(int maxTextureSize);

// Loaded images packed into square atlas pages and uploaded in whole rows under a byte budget
// per frame, so that a burst of arrivals does not stall a frame. Images are keyed by path; an
// image larger than a page gets a texture of its own. Atlas space is never given back.
// Main thread only.
class TextureCache {
public:
    // A pageSize below 1 takes the default for the renderer's maximum texture size.
    explicit TextureCache(Renderer& renderer, int pageSize = 0);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Bytes uploaded per frame at most; 0 removes the limit. Also resets this frame's allowance.
    void setUploadBudget(std::size_t bytesPerFrame);
    // Once per frame, before drawing.
    void beginFrame();

    // The image's region once all its rows are uploaded, else null. Each call uploads what this
    // frame's budget still allows. A handle without a decoded image leaves no trace; an image
    // whose texture could not be made or filled stays null for good.
    const TextureRegion* get(const assets::AssetHandle& image) { return get(image.path(), decodedPixels(image)); }
    const TextureRegion* get(const std::string& path, std::optional<PixelView> pixels);

    // The image has a region and not all of its rows are uploaded yet.
    bool isUploading(const std::string& path) const;
    // Gives back the texture of an image larger than a page; images in atlas pages keep their
    // place for the cache's lifetime, so for them (and for unknown paths) this does nothing.
    void release(const std::string& path);

    int pageSize() const { return packer.pageSize(); }
    int pageCount() const { return static_cast<int>(pageTextures.size()); }

private:
    TextureRegion allocate(int width, int height);

    Renderer& renderer;
    RectPacker packer;
    std::vector<int> pageTextures;  // texture of packer page i at index i; 0 when it failed
    std::vector<int> soloTextures;  // images larger than a page
    std::unordered_map<std::string, TextureRegion> regions;  // failed ones included
    std::unordered_map<std::string, int> uploading;          // rows uploaded so far
    std::size_t uploadBudget = 0;
    std::size_t bytesLeft = 0;
};

}  // namespace talmire::render
