#include "assets/AssetIndex.h"

#include <algorithm>

#include "assets/CacheFiles.h"
#include "core/Files.h"
#include "core/JsonFields.h"
#include "core/Log.h"

namespace talmire::assets {

namespace {

constexpr std::size_t kMaxTokens = 8;

std::string readStringOrEmpty(const core::json& object, const char* name) {
    return core::readStringField(object, name, "").value_or("");
}

}  // namespace

AssetIndex::AssetIndex(const std::filesystem::path& cacheDir, std::string originKey) {
    if (cacheDir.empty()) return;
    path = cacheDir / "index" / (originKey + ".json");
    load();
}

void AssetIndex::load() {
    const auto bytes = core::readFileBytes(path);
    if (!bytes) return;

    const auto document = core::parseJson(*bytes);
    const core::json* list = document ? core::findField(*document, "entries") : nullptr;
    if (list == nullptr || !list->is_object()) {
        core::log(core::kWarn, "asset index " + path.string() + " is unreadable; starting empty");
        return;
    }

    for (const auto& [name, value] : list->items()) {
        if (!value.is_object()) continue;
        Entry entry;
        if (const core::json* tokens = core::findField(value, "tokens"); tokens != nullptr && tokens->is_array()) {
            for (const auto& token : *tokens)
                if (token.is_string()) entry.tokens.push_back(token.get<std::string>());
        }
        entry.etag = readStringOrEmpty(value, "etag");
        entry.lastModified = readStringOrEmpty(value, "lastModified");
        entry.sha256 = readStringOrEmpty(value, "sha256");
        if (!entry.sha256.empty()) entries.insert_or_assign(name, std::move(entry));
    }
}

std::optional<AssetIndex::Entry> AssetIndex::find(const std::string& key) const {
    std::lock_guard lock(entriesMutex);
    const auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

bool AssetIndex::vouchesFor(const std::string& key, std::string_view sha256, const std::string& token) const {
    std::lock_guard lock(entriesMutex);
    const auto it = entries.find(key);
    return it != entries.end() && it->second.sha256 == sha256 && hasToken(it->second, token);
}

void AssetIndex::put(const std::string& key, Entry entry) {
    std::lock_guard lock(entriesMutex);
    entries.insert_or_assign(key, std::move(entry));
    dirty = true;
}

void AssetIndex::remove(const std::string& key) {
    std::lock_guard lock(entriesMutex);
    if (entries.erase(key) > 0) dirty = true;
}

bool AssetIndex::save() {
    std::lock_guard saveLock(saveMutex);
    core::json list = core::json::object();
    {
        std::lock_guard lock(entriesMutex);
        if (!dirty || path.empty()) return true;
        for (const auto& [key, entry] : entries) {
            list[key] = {{"tokens", entry.tokens},
                         {"etag", entry.etag},
                         {"lastModified", entry.lastModified},
                         {"sha256", entry.sha256}};
        }
        dirty = false;
    }

    // nlohmann's objects keep their members in byte order, which is the order the file uses.
    const core::json document = {{"version", 1}, {"entries", std::move(list)}};
    const std::string text = document.dump(-1, ' ', /*ensure_ascii=*/false, core::json::error_handler_t::replace);
    if (core::writeFileDurably(path, text)) return true;

    core::log(core::kWarn, "cannot write asset index " + path.string());
    std::lock_guard lock(entriesMutex);
    dirty = true;
    return false;
}

void addToken(std::vector<std::string>& tokens, std::string token) {
    std::erase(tokens, token);
    tokens.push_back(std::move(token));
    if (tokens.size() > kMaxTokens) tokens.erase(tokens.begin(), tokens.end() - kMaxTokens);
}

bool hasToken(const AssetIndex::Entry& entry, const std::string& token) {
    return std::find(entry.tokens.begin(), entry.tokens.end(), token) != entry.tokens.end();
}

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
