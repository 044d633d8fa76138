/*
 * Holds one origin's cache index in a vector of records, found through an open-addressed,
 * linear-probing table of slots, and mirrors it in a JSON file. The constructor loads the file
 * once, with no lock because no other thread can see the object yet. Each public method takes
 * entriesMutex and calls a Locked helper. Changes only set dirty, and disk is touched again only
 * by save, which builds the JSON under the lock and writes it outside. The free functions maintain
 * token lists and derive the origin key that names the file.
 */
#include "assets/AssetIndex.h"

#include <algorithm>
#include <functional>

#include "assets/CacheFiles.h"
#include "core/Files.h"
#include "core/JsonFields.h"
#include "core/Log.h"

namespace talmire::assets {

namespace {

// The newest tokens that addToken keeps per entry.
constexpr std::size_t kMaxTokens = 8;
// The table size after the first growth. A power of two, so `hash & mask` picks a home slot.
constexpr std::size_t kFirstSlots = 64;

std::uint64_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

std::string readStringOrEmpty(const core::json& object, const char* name) {
    return core::readStringField(object, name, "").value_or("");
}

}  // namespace

AssetIndex::AssetIndex(const std::filesystem::path& cacheDir, std::string originKey) {
    // The path stays empty: load never runs, and save returns true without writing.
    if (cacheDir.empty()) return;
    path = cacheDir / "index" / (originKey + ".json");
    load();
}

void AssetIndex::load() {
    const auto bytes = core::readFileBytes(path);
    // A missing or unreadable file means an empty index, with no warning.
    if (!bytes) return;

    const auto document = core::parseJson(*bytes);
    const core::json* list = document ? core::findField(*document, "entries") : nullptr;
    if (list == nullptr || !list->is_object()) {
        core::log(core::kWarn, "asset index " + path.string() + " is unreadable; starting empty");
        return;
    }

    for (const auto& [name, value] : list->items()) {
        // Malformed members are skipped one by one rather than rejecting the whole file.
        if (!value.is_object()) continue;
        // A digest that is not as the index writes it could never vouch for a file.
        const auto sha256 = sha256FromHex(readStringOrEmpty(value, "sha256"));
        if (!sha256) continue;
        Entry entry;
        if (const core::json* tokens = core::findField(value, "tokens"); tokens != nullptr && tokens->is_array()) {
            for (const auto& token : *tokens)
                if (token.is_string()) entry.tokens.push_back(token.get<std::string>());
        }
        entry.etag = readStringOrEmpty(value, "etag");
        entry.lastModified = readStringOrEmpty(value, "lastModified");
        // dirty stays false, so loading alone never causes a rewrite.
        putLocked(name, *sha256, std::move(entry));
    }
}

// Probes from the home slot until it finds a free slot or the same hash and path. With 64 slots,
// hash 130 starts at 2, then tries 3, 4 and so on. It always ends because at most half the slots
// are taken.
std::size_t AssetIndex::slotOf(std::string_view key, std::uint64_t hash) const {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.record == 0 || (slot.hash == hash && records[slot.record - 1].path == key)) return i;
    }
}

const AssetIndex::Record* AssetIndex::findLocked(std::string_view key) const {
    // Before the first insert the table has no slots, and the mask would underflow.
    if (slots.empty()) return nullptr;
    const Slot& slot = slots[slotOf(key, hashOf(key))];
    return slot.record == 0 ? nullptr : &records[slot.record - 1];
}

void AssetIndex::putLocked(std::string key, Sha256Digest sha256, Entry&& entry) {
    // Grows before inserting so the count stays at most half the slots. At 31 records, (31+1)*2 =
    // 64 is not over 64, so the 32nd fits. At 32 records, 66 > 64 doubles the table to 128. The
    // first put grows from 0 to 64.
    if ((records.size() + 1) * 2 > slots.size()) growLocked();
    const std::uint64_t hash = hashOf(key);
    Slot& slot = slots[slotOf(key, hash)];
    Record record{std::move(key), sha256, std::move(entry.tokens), std::move(entry.etag), std::move(entry.lastModified)};
    // The same path replaces its record in place. The slot's hash and position still hold.
    if (slot.record != 0) {
        records[slot.record - 1] = std::move(record);
        return;
    }
    records.push_back(std::move(record));
    // The position is stored plus one, so 0 can mark a free slot.
    slot = {hash, static_cast<std::uint32_t>(records.size())};
}

void AssetIndex::growLocked() {
    // Clears every slot and rehashes all records. Record positions do not change, so no slot
    // number needs fixing.
    slots.assign(std::max<std::size_t>(kFirstSlots, slots.size() * 2), Slot{});
    const std::size_t mask = slots.size() - 1;
    for (std::size_t position = 0; position < records.size(); ++position) {
        const std::uint64_t hash = hashOf(records[position].path);
        std::size_t i = hash & mask;
        while (slots[i].record != 0) i = (i + 1) & mask;
        slots[i] = {hash, static_cast<std::uint32_t>(position + 1)};
    }
}

bool AssetIndex::removeLocked(std::string_view key) {
    if (slots.empty()) return false;
    std::size_t hole = slotOf(key, hashOf(key));
    const std::uint32_t removed = slots[hole].record;
    if (removed == 0) return false;

    // Backward shift: each later slot of the run whose home lies outside (hole, next] moves up
    // into the hole, so that every probe from a home still reaches its slot.
    const std::size_t mask = slots.size() - 1;
    slots[hole] = {};
    for (std::size_t next = (hole + 1) & mask; slots[next].record != 0; next = (next + 1) & mask) {
        const std::size_t home = slots[next].hash & mask;
        // The entry at next may stay if its home lies cyclically in (hole, next], since a probe
        // from there reaches it without crossing the hole. With mask 63, hole 62 and next 1, homes
        // 63, 0 and 1 stay, while home 60 moves into 62.
        const bool reachable = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (reachable) continue;
        slots[hole] = slots[next];
        slots[next] = {};
        hole = next;
    }

    // The last record moves into the removed one's place.
    const auto last = static_cast<std::uint32_t>(records.size());
    // Keeps records dense. The shift has already settled the probes, so slotOf can find the last
    // record's slot and renumber it.
    if (removed != last) {
        Record& moved = records[last - 1];
        slots[slotOf(moved.path, hashOf(moved.path))].record = removed;
        records[removed - 1] = std::move(moved);
    }
    records.pop_back();
    return true;
}

std::optional<AssetIndex::Entry> AssetIndex::find(const std::string& key) const {
    std::lock_guard lock(entriesMutex);
    const Record* record = findLocked(key);
    if (record == nullptr) return std::nullopt;
    // A copy, with the digest turned back into hex.
    return Entry{record->tokens, record->etag, record->lastModified, sha256Hex(record->sha256)};
}

bool AssetIndex::vouchesFor(const std::string& key, const Sha256Digest& sha256, const std::string& token) const {
    std::lock_guard lock(entriesMutex);
    const Record* record = findLocked(key);
    return record != nullptr && record->sha256 == sha256 &&
           std::find(record->tokens.begin(), record->tokens.end(), token) != record->tokens.end();
}

void AssetIndex::prefetch(std::string_view key) const {
    std::lock_guard lock(entriesMutex);
    // Only the home slot is hinted. The lock is held because growLocked may reallocate slots.
    if (!slots.empty()) __builtin_prefetch(&slots[hashOf(key) & (slots.size() - 1)]);
}

void AssetIndex::put(const std::string& key, Entry entry) {
    const auto sha256 = sha256FromHex(entry.sha256);
    std::lock_guard lock(entriesMutex);
    // An invalid digest removes the entry. dirty is set only when something was removed.
    if (!sha256) {
        if (removeLocked(key)) dirty = true;
        return;
    }
    putLocked(key, *sha256, std::move(entry));
    dirty = true;
}

void AssetIndex::remove(const std::string& key) {
    std::lock_guard lock(entriesMutex);
    if (removeLocked(key)) dirty = true;
}

bool AssetIndex::save() {
    // Serialises whole saves so two writers cannot interleave on the file. It is taken before
    // entriesMutex, so puts are blocked only while the JSON is built.
    std::lock_guard saveLock(saveMutex);
    core::json list = core::json::object();
    {
        std::lock_guard lock(entriesMutex);
        if (!dirty || path.empty()) return true;
        for (const Record& record : records) {
            list[record.path] = {{"tokens", record.tokens},
                                 {"etag", record.etag},
                                 {"lastModified", record.lastModified},
                                 {"sha256", sha256Hex(record.sha256)}};
        }
        // Cleared before writing, so a put during the write sets it again and the next save writes
        // once more.
        dirty = false;
    }

    // nlohmann's objects keep their members in byte order, which is the order the file uses.
    const core::json document = {{"version", 1}, {"entries", std::move(list)}};
    // Compact output. Invalid UTF-8 is replaced rather than making dump throw.
    const std::string text = document.dump(-1, ' ', /*ensure_ascii=*/false, core::json::error_handler_t::replace);
    if (core::writeFileDurably(path, text)) return true;

    core::log(core::kWarn, "cannot write asset index " + path.string());
    std::lock_guard lock(entriesMutex);
    // Restores dirty so the next save retries the same changes.
    dirty = true;
    return false;
}

void addToken(std::vector<std::string>& tokens, std::string token) {
    // Removes any earlier copy so the token appears once. Eight tokens plus a new ninth drop the
    // oldest.
    std::erase(tokens, token);
    tokens.push_back(std::move(token));
    if (tokens.size() > kMaxTokens) tokens.erase(tokens.begin(), tokens.end() - kMaxTokens);
}

bool hasToken(const AssetIndex::Entry& entry, const std::string& token) {
    return std::find(entry.tokens.begin(), entry.tokens.end(), token) != entry.tokens.end();
}

// Lower-cases only ASCII letters. A URL without "://" is taken as http, so "host/x" gives
// "http_host_80".
std::string originKey(std::string_view baseUrl) {
    std::string url(baseUrl);
    std::transform(url.begin(), url.end(), url.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });

    std::string scheme = "http";
    std::string_view rest = url;
    if (const auto separator = url.find("://"); url.size() >= 3 && separator != std::string::npos) {
        scheme = url.substr(0, separator);
        rest = std::string_view(url).substr(separator + 3);
    }

    const std::string_view authority = rest.substr(0, rest.find('/'));
    std::string_view host = authority;
    // The default port when the authority has no colon.
    std::string_view port = scheme == "https" ? "443" : "80";
    if (const auto colon = authority.rfind(':'); !authority.empty() && colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }

    std::string key = scheme + "_" + std::string(host) + "_" + std::string(port);
    for (char& c : key) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_';
        if (!keep) c = '_';
    }
    return key;
}

}  // namespace talmire::assets
