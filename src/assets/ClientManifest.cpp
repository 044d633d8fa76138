/*
 * Parses the web service's client manifest and normalises SHA-256 digests. parseClientManifest
 * uses the shared JSON field helpers and checkAssetPath and keys files by the checked path, so
 * lookups elsewhere match the normalised form. normalizeSha256 is shared with the bundle index.
 */
#include "assets/ClientManifest.h"

#include <array>

#include "core/AssetPath.h"
#include "core/JsonFields.h"

namespace talmire::assets {

namespace {

// Each byte's lower-case hex digit, or 0 for a byte that is not a hex digit. A table keeps the
// check free of branches on random digits, which otherwise dominate reading a large manifest.
constexpr std::array<char, 256> kHexDigits = [] {
    std::array<char, 256> table{};
    for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = c;
    for (char c = 'a'; c <= 'f'; ++c) {
        table[static_cast<unsigned char>(c)] = c;
        // Upper-case letters map to their lower-case digit, which is how the result comes out in
        // lower case.
        table[static_cast<unsigned char>(c - 'a' + 'A')] = c;
    }
    return table;
}();

}  // namespace

std::string normalizeSha256(std::string_view text) {
    if (text.size() != 64) return {};
    std::string digest(64, '\0');
    bool valid = true;
    // All 64 characters are processed and validity is accumulated rather than breaking early.
    // Example: upper-case hex comes out lower case, while a single character outside the hex
    // digits reads 0 from the table and makes the whole result empty.
    for (std::size_t i = 0; i < 64; ++i) {
        const char digit = kHexDigits[static_cast<unsigned char>(text[i])];
        digest[i] = digit;
        valid &= digit != 0;
    }
    if (!valid) return {};
    return digest;
}

std::expected<ClientManifest, std::string> parseClientManifest(std::string_view text) {
    auto document = core::parseJson(text);
    if (!document) return std::unexpected(document.error());
    if (!document->is_object()) return std::unexpected("the manifest is not a JSON object");
    const core::json* files = core::findField(*document, "files");
    if (files == nullptr || !files->is_array()) return std::unexpected("the manifest has no files array");

    auto version = core::readStringField(*document, "version", "");
    if (!version) return std::unexpected(version.error());
    auto fileUrl = core::readStringField(*document, "file_url", "");
    if (!fileUrl) return std::unexpected(fileUrl.error());

    ClientManifest manifest{std::move(*version), std::move(*fileUrl), {}};
    for (const core::json& element : *files) {
        if (!element.is_object()) continue;
        auto path = core::readStringField(element, "path", "");
        auto sha = core::readStringField(element, "sha256", "");
        auto type = core::readStringField(element, "type", "");
        const auto size = core::readIntField(element, "size", -1);
        if (!path || !sha || !type || !size || *size < 0) continue;
        auto ref = core::checkAssetPath(*path);
        if (!ref) continue;
        std::string digest = normalizeSha256(*sha);
        if (digest.empty()) continue;
        // insert_or_assign makes the last of two entries with the same normalised path win.
        manifest.files.insert_or_assign(std::move(ref->path),
                                        ClientManifest::File{std::move(digest), *size, std::move(*type)});
    }
    return manifest;
}

}  // namespace talmire::assets
