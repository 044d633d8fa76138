// The fetch pipeline: one attempt to complete one entry, from the override folder, the cache,
// the shipped copies or the web service, in that order.
#include <system_error>

#include "assets/AssetStore.h"
#include "assets/CacheFiles.h"
#include "assets/Image.h"
#include "assets/SessionManifest.h"
#include "assets/Sha256.h"
#include "assets/UrlEncoding.h"
#include "core/Files.h"
#include "core/Log.h"

namespace talmire::assets {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxAttempts = 3;
constexpr std::int64_t kFirstRetryDelayMs = 1000;
constexpr std::int64_t kManifestWaitMs = 3000;
constexpr std::int64_t kManifestPollMs = 100;

bool isRegularFile(const fs::path& file) {
    std::error_code error;
    return fs::is_regular_file(file, error);
}

// Where the thread running a fetch reads a file whose bytes no handle keeps (an image is
// decoded from them and they are dropped): its capacity carries over from hit to hit.
core::ByteBuffer& threadReadBuffer() {
    thread_local core::ByteBuffer buffer;
    return buffer;
}

// The buffer to read an entry's file into: the thread's buffer for an image, one of its own
// for raw bytes, which the handle takes over (allocated at the file's size by the read).
core::ByteBuffer& readTarget(const detail::AssetEntry& entry, core::ByteBuffer& own) {
    return entry.raw ? own : threadReadBuffer();
}

}  // namespace

std::int64_t AssetStore::fetch(detail::AssetEntry& entry) {
    if (const auto settled = fetchOverride(entry)) return *settled;
    CachedCopy cached;
    if (fetchCached(entry, cached)) return -1;
    if (const auto settled = fetchShipped(entry)) return *settled;
    return download(entry, cached.bytes, cached.sha, cached.validators);
}

// The override folder wins outright: a bad file there fails the entry rather than quietly
// falling back to another source.
std::optional<std::int64_t> AssetStore::fetchOverride(detail::AssetEntry& entry) {
    if (!overrideRoot.used()) return std::nullopt;
    const auto file = overrideRoot.resolve(entry.path);
    if (!file) {
        countOutcome(Outcome::Failed);
        failEntry(entry, file.error());
        return -1;
    }
    if (isRegularFile(*file)) {
        if (auto error = verifyLocalFile(entry, *file, std::nullopt)) {
            countOutcome(Outcome::Failed);
            failEntry(entry, std::move(*error));
        } else {
            markReady(entry, Outcome::Cached);
        }
        return -1;
    }
    return std::nullopt;
}

// The cache, trusted through this origin's index or a version marker.
bool AssetStore::fetchCached(detail::AssetEntry& entry, CachedCopy& cached) {
    if (!cacheRoot.used()) return false;
    index.prefetch(entry.path);
    // Hashed block by block as it is read, while each block is still in the CPU's cache.
    Sha256 digest;
    core::ByteBuffer ownBytes;
    core::ByteBuffer& bytes = readTarget(entry, ownBytes);
    if (cacheRoot.readRegularFileInto(entry.path, bytes, [&digest](std::string_view block) { digest.update(block); })) {
        const auto sha = digest.finish();
        std::optional<std::string> error;
        const bool vouched = sha && index.vouchesFor(entry.path, *sha, entry.token);
        if (vouched) {
            // The usual hit, checked on the digest's bytes without copying the index entry.
            error = acceptContent(entry, bytes);
            if (!error) {
                markReady(entry, Outcome::Cached);
                return true;
            }
        }
        // Not served yet: the digest as text, as the index and the download compare it.
        if (sha) cached.sha = sha256Hex(*sha);
        if (vouched) {
            index.remove(entry.path);
        } else if (const auto indexed = index.find(entry.path)) {
            // Known bytes for another token: revalidate them with the server.
            if (indexed->sha256 == cached.sha) cached.validators = Validators{indexed->etag, indexed->lastModified};
        } else {
            const auto file = cacheRoot.resolve(entry.path);
            const auto marker = file ? readVersionMarker(*file) : std::nullopt;
            if (marker && *marker == entry.token) {
                error = acceptContent(entry, bytes);
                if (!error) {
                    index.put(entry.path, {{entry.token}, "", "", cached.sha});
                    markReady(entry, Outcome::Cached);
                    return true;
                }
                removeVersionMarker(*file);
            }
        }
        if (error) reportUnusable(entry, cacheRoot.resolve(entry.path).value_or(entry.path), *error);
        // Not served from the cache: the bytes go along to the download, which may be told
        // they are still good.
        cached.bytes = std::move(bytes);
    }
    return false;
}

// The shipped copy, trusted through its marker or through the session's manifest agreeing with
// the shipped copies' index. It is never copied into the cache.
std::optional<std::int64_t> AssetStore::fetchShipped(detail::AssetEntry& entry) {
    if (!shippedRoot.used()) return std::nullopt;
    if (const auto file = shippedRoot.resolve(entry.path)) {
        std::optional<std::string> expected;
        bool check = false;
        if (const auto marker = readVersionMarker(*file); marker && *marker == entry.token) {
            check = true;
        } else {
            if (config.sessionManifest && !config.sessionManifest->isDone() && isRegularFile(*file)) {
                // Wait a little for the manifest, once per store, as a re-queue rather than a sleep.
                const std::int64_t now = clock->now();
                std::int64_t unset = -1;
                manifestWaitDeadline.compare_exchange_strong(unset, now + kManifestWaitMs);
                if (now < manifestWaitDeadline.load()) return clock->now() + kManifestPollMs;
            }
            expected = expectedShippedSha256(entry);
            check = expected.has_value();
        }
        if (check) {
            auto error = verifyLocalFile(entry, *file, expected);
            if (!error) {
                markReady(entry, Outcome::Cached);
                return -1;
            }
            reportUnusable(entry, *file, *error);
        }
    }
    return std::nullopt;
}

std::int64_t AssetStore::download(detail::AssetEntry& entry, std::optional<core::ByteBuffer>& cachedBytes,
                                  const std::string& cachedSha, const std::optional<Validators>& validators) {
    std::optional<fs::path> target;
    if (cacheRoot.used()) {
        auto resolved = cacheRoot.resolve(entry.path);
        if (!resolved) {
            countOutcome(Outcome::Failed);
            failEntry(entry, resolved.error());
            return -1;
        }
        target = std::move(*resolved);
    }

    // Always the store's token: a "?v=" version only decides what the index records.
    const std::string url =
        config.baseUrl + "/client-assets/" + encodeUrlPath(config.token) + "/" + encodeUrlPath(entry.path);
    auto answer = conditionalGet(*config.httpClient, url, validators, cancel);
    if (!answer) {
        if (cancel->load()) return -1;  // the store is closing; the entry stays pending
        if (answer.error().transient) return attemptFailed(entry, answer.error().text);
        countOutcome(Outcome::Failed);
        failEntry(entry, std::move(answer.error().text));
        return -1;
    }

    if (answer->status == 304) {
        auto indexed = index.find(entry.path);
        if (!validators || !cachedBytes || !indexed) return attemptFailed(entry, "unexpected 304");
        if (auto error = acceptContent(entry, *cachedBytes)) {
            index.remove(entry.path);
            return attemptFailed(entry, *error);
        }
        addToken(indexed->tokens, entry.token);
        if (!answer->etag.empty()) indexed->etag = answer->etag;
        if (!answer->lastModified.empty()) indexed->lastModified = answer->lastModified;
        index.put(entry.path, std::move(*indexed));
        markReady(entry, Outcome::Revalidated);
        return -1;
    }

    const std::string sha = fileSha256(answer->body);
    // A raw entry keeps the bytes, in a buffer of their own; an image is decoded from the body.
    core::ByteBuffer kept;
    if (entry.raw) kept.assign(answer->body.begin(), answer->body.end());
    if (auto error = entry.raw ? acceptContent(entry, kept) : decodeInto(entry, answer->body))
        return attemptFailed(entry, *error);
    const std::string_view bytes = entry.raw ? core::viewOf(entry.bytes) : std::string_view(answer->body);

    bool inCache = cachedBytes && cachedSha == sha;
    if (!inCache && target) {
        inCache = writeCachedFile(*target, bytes);
        if (!inCache) core::log(core::kWarn, "asset " + entry.path + ": cannot write " + target->string());
    }
    if (inCache) {
        // The tokens the same bytes were already known for stay; the one just confirmed goes
        // last, as the newest, so trimming to 8 never drops it.
        AssetIndex::Entry fresh{{}, answer->etag, answer->lastModified, sha};
        if (const auto previous = index.find(entry.path); previous && previous->sha256 == sha)
            for (const auto& token : previous->tokens) addToken(fresh.tokens, token);
        addToken(fresh.tokens, entry.token);
        index.put(entry.path, std::move(fresh));
    }
    markReady(entry, Outcome::Downloaded);
    return -1;
}

std::int64_t AssetStore::attemptFailed(detail::AssetEntry& entry, const std::string& text) {
    ++entry.attempts;
    if (entry.attempts < kMaxAttempts) {
        core::log(core::kWarn,
                  "asset " + entry.path + ": fetch attempt " + std::to_string(entry.attempts) + " failed: " + text);
        return clock->now() + (kFirstRetryDelayMs << (entry.attempts - 1));
    }
    countOutcome(Outcome::Failed);
    failEntry(entry, "fetch failed " + std::to_string(entry.attempts) + " times: " + text);
    return -1;
}

std::optional<std::string> AssetStore::acceptContent(detail::AssetEntry& entry, core::ByteBuffer& bytes) {
    if (entry.raw) {
        if (entry.validator && !entry.validator(core::viewOf(bytes))) return "bytes are not the expected file type";
        entry.bytes = std::move(bytes);
        bytes.clear();
        return std::nullopt;
    }
    return decodeInto(entry, core::viewOf(bytes));
}

std::optional<std::string> AssetStore::decodeInto(detail::AssetEntry& entry, std::string_view bytes) {
    auto image = decodeImage(bytes);
    if (!image) return std::move(image.error());
    entry.image = std::move(*image);
    return std::nullopt;
}

std::optional<std::string> AssetStore::verifyLocalFile(detail::AssetEntry& entry, const fs::path& file,
                                                       const std::optional<std::string>& expectedSha256) {
    core::ByteBuffer ownBytes;
    core::ByteBuffer& bytes = readTarget(entry, ownBytes);
    if (!core::readFileBytesInto(file, bytes)) return "cannot read " + file.string();
    if (expectedSha256 && fileSha256(core::viewOf(bytes)) != *expectedSha256)
        return "its bytes don't match the manifest's SHA-256";
    return acceptContent(entry, bytes);
}

void AssetStore::failEntry(detail::AssetEntry& entry, std::string error) {
    entry.error = std::move(error);
    core::log(core::kWarn, "asset " + entry.path + ": " + entry.error);
    entry.state.store(AssetState::Failed, std::memory_order_release);
}

void AssetStore::markReady(detail::AssetEntry& entry, Outcome outcome) {
    countOutcome(outcome);
    entry.state.store(AssetState::Ready, std::memory_order_release);
}

std::optional<std::string> AssetStore::expectedShippedSha256(const detail::AssetEntry& entry) {
    if (!config.sessionManifest) return std::nullopt;
    const auto manifest = config.sessionManifest->manifest();
    if (!manifest) return std::nullopt;
    const ClientManifest::File* file = bundle.shippedSha256(*manifest, entry.path);
    if (file == nullptr) return std::nullopt;
    return file->sha256;
}

void AssetStore::reportUnusable(const detail::AssetEntry& entry, const fs::path& file, const std::string& error) {
    core::log(core::kWarn, "asset " + entry.path + ": " + file.string() + " is unusable (" + error + "); fetching it");
}

}  // namespace talmire::assets
