/*
 * Gives each image, keyed by path, a place in a shared square atlas page, or a texture of its own
 * when it is too large, and fills that place row by row across calls to get. allocate asks the
 * packer for a spot and creates page textures as the packer opens pages. get uploads rows from the
 * count kept in uploading, limited by bytesLeft, which beginFrame resets. A region with texture 0
 * stays in regions as a lasting failure.
 */
#include "render/TextureCache.h"

#include <algorithm>

#include "render/Renderer.h"

namespace talmire::render {

namespace {

constexpr int kPageSpacing = 2;
constexpr int kLargestDefaultPage = 4096;

}  // namespace

int defaultPageSize(int maxTextureSize) {
    // Example: 8192 or 0 gives 4096, and 2048 gives 2048.
    return (maxTextureSize >= 1 && maxTextureSize <= kLargestDefaultPage) ? maxTextureSize : kLargestDefaultPage;
}

TextureCache::TextureCache(Renderer& renderer, int pageSize)
    : renderer(renderer),
      packer(pageSize >= 1 ? pageSize : defaultPageSize(renderer.maxTextureSize()), kPageSpacing) {}

TextureCache::~TextureCache() {
    for (int id : pageTextures) renderer.destroyTexture(id);
    for (int id : soloTextures) renderer.destroyTexture(id);
}

void TextureCache::setUploadBudget(std::size_t bytesPerFrame) {
    uploadBudget = bytesPerFrame;
    bytesLeft = bytesPerFrame;
}

void TextureCache::beginFrame() { bytesLeft = uploadBudget; }

TextureRegion TextureCache::allocate(int width, int height) {
    TextureRegion region{0, 0, 0, width, height, 0, 0};
    const RectPacker::Placement placement = packer.insertOne(width, height);
    // A negative page means the image fits no page; it gets an exact-size texture at (0, 0), which
    // is recorded in soloTextures only when it was created.
    if (placement.page < 0) {
        region.texture = renderer.createTexture(width, height, 0);
        region.textureW = width;
        region.textureH = height;
        if (region.texture != 0) soloTextures.push_back(region.texture);
        return region;
    }
    const int side = packer.pageSize();
    // Pages are created up to the one the packer named, so index i of pageTextures matches packer
    // page i.
    while (static_cast<int>(pageTextures.size()) < placement.page + 1)
        pageTextures.push_back(renderer.createTexture(side, side, 0));
    region.texture = pageTextures[static_cast<std::size_t>(placement.page)];
    region.x = placement.x;
    region.y = placement.y;
    region.textureW = side;
    region.textureH = side;
    return region;
}

const TextureRegion* TextureCache::get(const std::string& path, std::optional<PixelView> pixels) {
    if (path.empty()) return nullptr;
    auto found = regions.find(path);
    if (found == regions.end()) {
        if (!pixels) return nullptr;
        found = regions.emplace(path, allocate(pixels->width, pixels->height)).first;
        // A failed texture leaves its region in regions, so later calls return null at once
        // instead of allocating again.
        if (found->second.texture == 0) return nullptr;
        uploading[path] = 0;
    }
    TextureRegion& region = found->second;
    if (region.texture == 0) return nullptr;
    const auto pending = uploading.find(path);
    if (pending == uploading.end()) return &region;
    // Two handles of one path share a region; pixels of another size must not be written into it.
    if (!pixels || pixels->width != region.w || pixels->height != region.h) return nullptr;

    const int rowsLeft = region.h - pending->second;
    const std::size_t rowBytes = static_cast<std::size_t>(region.w) * 4;
    int rows = rowsLeft;
    if (uploadBudget > 0) {
        if (bytesLeft == 0) {
            rows = 0;
        } else {
            const std::size_t affordable =
                rowBytes > 0 ? std::max<std::size_t>(1, bytesLeft / rowBytes) : static_cast<std::size_t>(rowsLeft);
            rows = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(rowsLeft), affordable));
            bytesLeft -= std::min(static_cast<std::size_t>(rows) * rowBytes, bytesLeft);
        }
    }
    if (rows > 0) {
        const std::uint8_t* from = pixels->pixels + static_cast<std::size_t>(pending->second) * rowBytes;
        if (!renderer.updateTexture(region.texture, region.x, region.y + pending->second, region.w, rows, from,
                                    static_cast<int>(rowBytes))) {
            // A failed write marks the region failed for good and drops its row count.
            region.texture = 0;
            uploading.erase(pending);
            return nullptr;
        }
        pending->second += rows;
    }
    if (pending->second < region.h) return nullptr;
    uploading.erase(pending);
    return &region;
}

bool TextureCache::isUploading(const std::string& path) const {
    const auto found = regions.find(path);
    return found != regions.end() && found->second.texture != 0 && uploading.contains(path);
}

void TextureCache::release(const std::string& path) {
    const auto found = regions.find(path);
    if (found == regions.end() || found->second.texture == 0) return;
    const auto solo = std::find(soloTextures.begin(), soloTextures.end(), found->second.texture);
    // Atlas regions return here and keep their place.
    if (solo == soloTextures.end()) return;
    renderer.destroyTexture(*solo);
    soloTextures.erase(solo);
    uploading.erase(path);
    // Both maps forget the path, so a later get allocates it afresh.
    regions.erase(found);
}

}  // namespace talmire::render
