#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "assets/Image.h"
#include "render/PixelView.h"
#include "render/RectPacker.h"
#include "render/TextureRegion.h"

namespace talmire::render {

class Renderer;

struct TintCacheOptions {
    std::size_t byteBudget = 268435456;  // bytes of recoloured images kept; also sets the page count
    int pageSize = 0;                    // 0 or less: defaultPageSize of the renderer's maximum
    bool worker = true;                  // run the recolouring thread
    int forceAfterFrames = 30;  // frames a result waits before it may take a page used last frame
    std::size_t uploadBudget = 0;  // bytes uploaded per frame; 0 = no limit
};

// The key of one recolour: the image's path, then "|rrggbb|mode" (colour alpha left out).
std::string tintKey(const std::string& path, std::uint32_t colour, std::uint8_t mode);

// Recoloured images, made on one worker thread, packed into atlas pages of their own (at most
// byteBudget's worth), uploaded in whole rows under a byte budget per frame, and trimmed least
// recently used first. A page not used in the previous frame may be emptied for a new image;
// one used in it only after the image has waited forceAfterFrames frames.
// Everything but the recolouring runs on the main thread.
class TintCache {
public:
    // Starts the worker when the options ask for it; a thread that cannot start throws
    // std::system_error.
    TintCache(Renderer& renderer, const TintCacheOptions& options);
    // Stops and joins the worker (pending jobs are dropped) and destroys every texture.
    ~TintCache();
    TintCache(const TintCache&) = delete;
    TintCache& operator=(const TintCache&) = delete;

    // The recoloured image once it is drawable, else null; call it every frame for every
    // tinted layer. The first call for an image with a decoded image asks the worker for it;
    // without one nothing is recorded. A recolour that failed answers null until trimmed.
    const TextureRegion* get(const assets::AssetHandle& image, std::uint32_t colour, std::uint8_t mode);

    // Once per frame, first thing: a new upload allowance, and results that found no page
    // are tried again before newer ones.
    void beginFrame();
    // Moves finished recolours into pages and uploads what the budget allows.
    void collectFinished();

    // Recolours every pending job on the calling thread and returns how many it did; lets a
    // cache made without a worker make progress where the caller chooses.
    int recolourPending();

    int pageSize() const { return side; }
    std::size_t maxPageCount() const { return maxPages; }
    int pageCount() const { return static_cast<int>(pages.size()); }
    std::size_t heldBytes() const { return bytesHeld; }

private:
    struct Entry {
        bool ready = false;
        TextureRegion region;
        int page = -1;  // -1: a texture of its own (or none yet)
        std::size_t bytes = 0;
        std::size_t lastUsedFrame = 0;
        std::list<std::string>::iterator lruPosition;  // valid while ready
    };
    struct Page {
        int texture = 0;
        RectPacker packer;
        bool full = false;  // an image did not fit; not tried again until emptied
        int entryCount = 0;
        std::size_t lastUsedFrame = 0;
    };
    struct Job {
        std::string key;
        std::function<std::optional<PixelView>()> source;  // holds the image handle alive
        std::uint32_t colour = 0;
        std::uint8_t mode = 0;
    };
    struct Result {
        std::string key;
        assets::Image image;  // empty when the source image was gone
        std::size_t deferredSince = 0;  // frame it first found no page; 0 = never
        int rowsUploaded = 0;
    };

    void request(std::string key, std::function<std::optional<PixelView>()> source, std::uint32_t colour,
                 std::uint8_t mode);
    const TextureRegion* use(std::unordered_map<std::string, Entry>::iterator found);
    void workerLoop();
    bool place(Entry& entry, const assets::Image& image, bool force);
    void processUploads();
    void markReady(const std::string& key, Entry& entry);
    void trim();
    void removeEntry(const std::string& key);
    void releaseRegion(Entry& entry);
    void evictPage(int index);

    Renderer& renderer;
    TintCacheOptions options;
    int side;
    std::size_t maxPages;
    std::size_t frame = 1;
    std::size_t bytesLeft;
    std::unordered_map<std::string, Entry> entries;
    std::deque<Result> uploads;  // placed results being uploaded, oldest first
    std::list<std::string> lru;  // ready entries, most recently used first
    std::vector<Page> pages;
    std::vector<Result> deferred;  // results that found no page this frame
    std::size_t bytesHeld = 0;

    std::mutex mutex;  // guards pending, finished and stop
    std::condition_variable workCondition;
    std::deque<Job> pending;
    std::vector<Result> finished;
    bool stop = false;
    std::thread worker;
};

}  // namespace talmire::render
