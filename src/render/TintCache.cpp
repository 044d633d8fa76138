/*
 * Recoloured copies pass from get into pending, through the worker or recolourPending into
 * finished, and then on the main thread collectFinished places them in pages. They then enter the
 * upload queue and become ready once every row is written. pending, finished and stop are shared
 * with the worker under mutex. Pages are freed whole: removing an entry only lowers its page's
 * count, and the page empties when that count reaches zero or place evicts it.
 */
#include "render/TintCache.h"

#include <algorithm>
#include <iterator>

#include "render/Recolour.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"

namespace talmire::render {

namespace {

constexpr int kTintPageSpacing = 2;
// An image needs its size plus the spacing on both sides to fit a page.
constexpr int kPageMargin = 2 * kTintPageSpacing;

}  // namespace

// The three low bytes of colour are written lowest first, two lowercase hex digits each, then mode
// in decimal; example: a.png, colour 0x00abcdef and mode 2 give a.png|efcdab|2.
std::string tintKey(const std::string& path, std::uint32_t colour, std::uint8_t mode) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    key.reserve(path.size() + 12);
    key += path;
    key += '|';
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned byte = (colour >> shift) & 0xff;
        key += kHex[byte >> 4];
        key += kHex[byte & 0xf];
    }
    key += '|';
    key += std::to_string(mode);
    return key;
}

TintCache::TintCache(Renderer& renderer, const TintCacheOptions& options)
    : renderer(renderer),
      options(options),
      side(options.pageSize >= 1 ? options.pageSize : defaultPageSize(renderer.maxTextureSize())),
      maxPages(std::max<std::size_t>(
          1, options.byteBudget / (static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4))),
      bytesLeft(options.uploadBudget) {
    if (options.worker) worker = std::thread([this] { workerLoop(); });
}

TintCache::~TintCache() {
    {
        std::lock_guard lock(mutex);
        // stop is set under the lock, so the worker cannot miss it between its check and its wait.
        stop = true;
    }
    workCondition.notify_all();
    if (worker.joinable()) worker.join();
    for (const Page& page : pages) renderer.destroyTexture(page.texture);
    for (const auto& [key, entry] : entries) {
        if (entry.page < 0) renderer.destroyTexture(entry.region.texture);
    }
}

const TextureRegion* TintCache::get(const assets::AssetHandle& image, std::uint32_t colour, std::uint8_t mode) {
    const std::string& path = image.path();
    if (path.empty()) return nullptr;
    std::string key = tintKey(path, colour, mode);
    const auto found = entries.find(key);
    if (found == entries.end()) {
        // The lambda keeps a copy of the handle, so the image lives while the job waits; without a
        // decoded image nothing is recorded and the next call tries again.
        if (image.image()) request(std::move(key), [image] { return decodedPixels(image); }, colour, mode);
        return nullptr;
    }
    return use(found);
}

void TintCache::request(std::string key, std::function<std::optional<PixelView>()> source, std::uint32_t colour,
                        std::uint8_t mode) {
    // The entry exists before the job is queued, so later calls for the same key reach use instead
    // of queueing a duplicate.
    entries.emplace(key, Entry{});
    {
        std::lock_guard lock(mutex);
        pending.push_back({std::move(key), std::move(source), colour, mode});
    }
    workCondition.notify_one();
}

const TextureRegion* TintCache::use(std::unordered_map<std::string, Entry>::iterator found) {
    if (!found->second.ready) {
        const std::string key = found->first;
        // Collecting here lets a result finished meanwhile be placed and uploaded for this draw;
        // collectFinished can erase entries, so the key is copied and looked up again.
        collectFinished();
        found = entries.find(key);
        if (found == entries.end() || !found->second.ready) return nullptr;
    }
    Entry& entry = found->second;
    entry.lastUsedFrame = frame;
    if (entry.page >= 0) pages[static_cast<std::size_t>(entry.page)].lastUsedFrame = frame;
    lru.splice(lru.begin(), lru, entry.lruPosition);
    return entry.region.texture != 0 ? &entry.region : nullptr;
}

void TintCache::workerLoop() {
    std::unique_lock lock(mutex);
    while (!stop) {
        if (pending.empty()) {
            workCondition.wait(lock);
            continue;
        }
        Job job = std::move(pending.front());
        pending.pop_front();
        // The lock is released while recolouring, so the main thread can queue jobs and take
        // results meanwhile.
        lock.unlock();
        assets::Image image = recolour(job.source().value_or(PixelView{}), job.colour, job.mode);
        job.source = nullptr;  // let go of the source image outside the lock too
        lock.lock();
        finished.push_back({std::move(job.key), std::move(image)});
    }
}

int TintCache::recolourPending() {
    int done = 0;
    std::unique_lock lock(mutex);
    while (!pending.empty()) {
        Job job = std::move(pending.front());
        pending.pop_front();
        lock.unlock();
        assets::Image image = recolour(job.source().value_or(PixelView{}), job.colour, job.mode);
        lock.lock();
        finished.push_back({std::move(job.key), std::move(image)});
        ++done;
    }
    return done;
}

void TintCache::beginFrame() {
    ++frame;
    bytesLeft = options.uploadBudget;
    if (!deferred.empty()) {
        std::lock_guard lock(mutex);
        // Deferred results go in front of anything the worker added since, so older images keep
        // their turn.
        finished.insert(finished.begin(), std::make_move_iterator(deferred.begin()),
                        std::make_move_iterator(deferred.end()));
        deferred.clear();
    }
    collectFinished();
}

void TintCache::collectFinished() {
    processUploads();
    const bool limited = options.uploadBudget > 0;
    // After processUploads either the upload queue is empty or the budget is spent, so no image is
    // placed while another is half written.
    if (limited && bytesLeft == 0) return;

    std::vector<Result> batch;
    {
        std::lock_guard lock(mutex);
        batch.swap(finished);
    }
    bool placedAny = false;
    std::size_t next = 0;
    for (; next < batch.size(); ++next) {
        if (limited && bytesLeft == 0) break;
        Result& result = batch[next];
        const auto found = entries.find(result.key);
        // The entry is gone when it was trimmed or its page evicted before the result arrived;
        // ready means another result for the key was placed first.
        if (found == entries.end() || found->second.ready) continue;
        // Example: first deferred at frame 10 with forceAfterFrames 30, the result may force from
        // frame 40; a negative setting counts as 0.
        const bool force = result.deferredSince != 0 &&
                           frame - result.deferredSince >=
                               static_cast<std::size_t>(std::max(0, options.forceAfterFrames));
        if (!place(found->second, result.image, force)) {
            // The first deferral frame is kept across retries; frame starts at 1, so 0 never names
            // a real frame.
            if (result.deferredSince == 0) result.deferredSince = frame;
            deferred.push_back(std::move(result));
            continue;
        }
        placedAny = true;
        result.rowsUploaded = 0;
        uploads.push_back(std::move(result));
        // Uploaded at once, so the next result is placed only if this one finished within the
        // budget.
        processUploads();
    }
    if (next < batch.size()) {
        std::lock_guard lock(mutex);
        finished.insert(finished.begin(), std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(next)),
                        std::make_move_iterator(batch.end()));
    }
    if (placedAny) trim();
}

bool TintCache::place(Entry& entry, const assets::Image& image, bool force) {
    const int w = image.width, h = image.height;
    // An image fits a page only with the spacing on both sides; example: with 4096-pixel pages, a
    // 4093-pixel-wide image needs 4097 and gets its own texture.
    bool ownTexture = side < w + kPageMargin || side < h + kPageMargin;
    int pageIndex = -1;
    RectPacker::Placement placement;
    if (!ownTexture) {
        for (std::size_t i = 0; i < pages.size() && pageIndex < 0; ++i) {
            Page& page = pages[i];
            if (page.full) continue;
            placement = page.packer.insertOne(w, h);
            // Each page's packer holds one page; any placement other than page 0 means it did not
            // fit, and the page is skipped until it is emptied.
            if (placement.page == 0)
                pageIndex = static_cast<int>(i);
            else
                page.full = true;
        }
        if (pageIndex < 0) {
            if (pages.size() < maxPages) {
                pages.push_back({renderer.createTexture(side, side, 0), RectPacker(side, kTintPageSpacing), false, 0, 0});
                pageIndex = static_cast<int>(pages.size()) - 1;
            } else {
                // Pages used in this frame are never evicted, and normally neither are those used
                // in the previous frame. Example at frame 50: a page last used at 48 or earlier
                // qualifies, 49 only when forced, and the least recently used qualifier is taken.
                const std::size_t usedBefore = force ? frame : frame - 1;
                for (std::size_t i = 0; i < pages.size(); ++i) {
                    if (pages[i].lastUsedFrame >= usedBefore) continue;
                    if (pageIndex < 0 || pages[i].lastUsedFrame < pages[static_cast<std::size_t>(pageIndex)].lastUsedFrame)
                        pageIndex = static_cast<int>(i);
                }
                // Every page is in use: the caller defers the result and it is tried again next
                // frame.
                if (pageIndex < 0) return false;
                evictPage(pageIndex);
            }
            placement = pages[static_cast<std::size_t>(pageIndex)].packer.insertOne(w, h);
            if (placement.page != 0) ownTexture = true;
        }
    }
    if (ownTexture) {
        entry.page = -1;
        entry.region = {renderer.createTexture(w, h, 0), 0, 0, w, h, w, h};
    } else {
        Page& page = pages[static_cast<std::size_t>(pageIndex)];
        entry.page = pageIndex;
        entry.region = {page.texture, placement.x, placement.y, w, h, side, side};
        page.entryCount += 1;
        page.lastUsedFrame = frame;
    }
    entry.bytes = static_cast<std::size_t>(std::max(0, w)) * static_cast<std::size_t>(std::max(0, h)) * 4;
    entry.lastUsedFrame = frame;
    bytesHeld += entry.bytes;
    return true;
}

void TintCache::processUploads() {
    const bool limited = options.uploadBudget > 0;
    while (!uploads.empty()) {
        if (limited && bytesLeft == 0) return;
        Result& result = uploads.front();
        const auto found = entries.find(result.key);
        if (found == entries.end()) {
            uploads.pop_front();
            continue;
        }
        Entry& entry = found->second;
        const assets::Image& image = result.image;
        const int rowsLeft = image.height - result.rowsUploaded;
        const std::size_t rowBytes = static_cast<std::size_t>(std::max(0, image.width)) * 4;
        int rows = rowsLeft;
        if (limited && rowBytes > 0) {
            rows = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(0, rowsLeft)),
                                                          std::max<std::size_t>(1, bytesLeft / rowBytes)));
            bytesLeft -= std::min(static_cast<std::size_t>(std::max(0, rows)) * rowBytes, bytesLeft);
        }
        // An empty image, such as one whose source was gone, has no rows and fails here just like
        // a failed write.
        const bool uploaded =
            entry.region.texture != 0 && rows >= 1 &&
            renderer.updateTexture(entry.region.texture, entry.region.x, entry.region.y + result.rowsUploaded,
                                   image.width, rows,
                                   image.pixels.data() + static_cast<std::size_t>(result.rowsUploaded) * rowBytes,
                                   static_cast<int>(rowBytes));
        if (!uploaded) {
            // A failure gives back its space and bytes but is still marked ready below, so get
            // stops asking for it and answers null until trim removes it.
            releaseRegion(entry);
            entry.page = -1;
            entry.region.texture = 0;
            bytesHeld -= entry.bytes;
            entry.bytes = 0;
        } else {
            result.rowsUploaded += rows;
            if (result.rowsUploaded < image.height) {
                // A half-written image stops all uploads for the frame, so the oldest upload
                // finishes before any newer one starts.
                bytesLeft = 0;
                return;
            }
        }
        markReady(found->first, entry);
        uploads.pop_front();
    }
}

void TintCache::markReady(const std::string& key, Entry& entry) {
    entry.ready = true;
    entry.lastUsedFrame = frame;
    if (entry.page >= 0) pages[static_cast<std::size_t>(entry.page)].lastUsedFrame = frame;
    lru.push_front(key);
    entry.lruPosition = lru.begin();
}

void TintCache::trim() {
    while (bytesHeld > options.byteBudget && !lru.empty()) {
        const std::string key = lru.back();
        // The back is the least recently used; once it was used in this or the previous frame, so
        // was everything ahead of it, and trimming stops even over budget.
        if (entries.at(key).lastUsedFrame >= frame - 1) return;
        removeEntry(key);
    }
}

void TintCache::removeEntry(const std::string& key) {
    const auto found = entries.find(key);
    if (found == entries.end() || !found->second.ready) return;
    Entry& entry = found->second;
    bytesHeld -= entry.bytes;
    lru.erase(entry.lruPosition);
    releaseRegion(entry);
    entries.erase(found);
}

void TintCache::releaseRegion(Entry& entry) {
    if (entry.page < 0) {
        renderer.destroyTexture(entry.region.texture);
        return;
    }
    Page& page = pages[static_cast<std::size_t>(entry.page)];
    page.entryCount -= 1;
    // The packer is reset only when the last entry leaves, so the whole page frees at once; its
    // texture is kept for reuse.
    if (page.entryCount <= 0) {
        page.entryCount = 0;
        page.packer = RectPacker(side, kTintPageSpacing);
        page.full = false;
    }
}

void TintCache::evictPage(int index) {
    std::vector<std::string> readyKeys;
    for (auto it = entries.begin(); it != entries.end();) {
        Entry& entry = it->second;
        if (entry.page != index) {
            ++it;
        } else if (entry.ready) {
            // Ready keys are removed after the loop, since removeEntry erases from the map being
            // walked.
            readyKeys.push_back(it->first);
            ++it;
        } else {
            // Still uploading into this page: its remaining rows would land on the page's next
            // occupant, so it is dropped and the next get asks for it again. collectFinished
            // drains the upload queue before it places anything, so this guards the order
            // rather than happening today.
            std::erase_if(uploads, [&](const Result& result) { return result.key == it->first; });
            bytesHeld -= entry.bytes;
            it = entries.erase(it);
        }
    }
    for (const auto& key : readyKeys) removeEntry(key);
    Page& page = pages[static_cast<std::size_t>(index)];
    page.packer = RectPacker(side, kTintPageSpacing);
    page.full = false;
    page.entryCount = 0;
}

}  // namespace talmire::render
