/*
 * Checks asset copies shipped with the client against the session's client manifest. shippedSha256
 * gets the bundle index through load on first need, guarded by a once flag so that concurrent
 * lookups share one read. load turns a missing or broken file into empty contents. parse validates
 * every entry and keys it by the checked asset path, so lookups compare normalised paths and
 * lower-case digests on both sides.
 */
#include "assets/BundleIndex.h"

#include <system_error>

#include "core/AssetPath.h"
#include "core/Files.h"
#include "core/JsonFields.h"
#include "core/Log.h"

namespace talmire::assets {

BundleIndex::BundleIndex(std::filesystem::path dir) : dir(std::move(dir)) {}

const ClientManifest::File* BundleIndex::shippedSha256(const ClientManifest& manifest, const std::string& path) {
    const auto listed = manifest.files.find(path);
    if (listed == manifest.files.end()) return nullptr;
    // Loading comes after the manifest check, so paths the manifest does not list never cause a
    // read of the index file; call_once makes other threads wait until contents is filled.
    std::call_once(loaded, [this] { contents = load(dir); });

    // The index is keyed by the normalised path, so a path that fails the check yields null even
    // when the manifest lists it.
    const auto ref = core::checkAssetPath(path);
    if (!ref) return nullptr;
    const auto shipped = contents.files.find(ref->path);
    if (shipped == contents.files.end()) return nullptr;
    const ClientManifest::File& expected = listed->second;
    // Both digests come from normalizeSha256 in lower case, so a plain string compare is enough.
    if (shipped->second.size != expected.size || shipped->second.sha256 != expected.sha256) return nullptr;
    return &expected;
}

BundleIndex::Contents BundleIndex::load(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / "bundle-index.json";
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    // A status error is treated like a missing file: empty contents and no warning.
    if (error || !std::filesystem::exists(status)) return {};

    std::string reason;
    const auto bytes = core::readFileBytes(file);
    if (!bytes) {
        reason = "cannot be read";
    } else {
        auto parsed = parse(*bytes);
        if (parsed) return std::move(*parsed);
        reason = std::move(parsed.error());
    }
    core::log(core::kWarn,
              "assets: ignoring the bundled assets, " + file.string() + " is unusable (" + reason + ")");
    return {};
}

std::expected<BundleIndex::Contents, std::string> BundleIndex::parse(std::string_view text) {
    auto document = core::parseJson(text);
    if (!document) return std::unexpected(document.error());
    if (!document->is_object()) return std::unexpected("not a JSON object");
    const core::json* files = core::findField(*document, "files");
    if (files == nullptr || !files->is_array()) return std::unexpected("no files array");
    auto version = core::readStringField(*document, "manifestVersion", "");
    if (!version) return std::unexpected(version.error());

    Contents contents{std::move(*version), {}};
    contents.files.reserve(files->size());
    for (const core::json& element : *files) {
        if (!element.is_object()) return std::unexpected("an entry is not an object");
        const auto path = core::readStringField(element, "path", "");
        const auto sha = core::readStringField(element, "sha256", "");
        const auto size = core::readIntField(element, "size", -1);
        if (!path || !sha || !size || *size < 0) return std::unexpected("an entry is malformed");
        auto ref = core::checkAssetPath(*path);
        if (!ref) return std::unexpected(ref.error());
        std::string digest = normalizeSha256(*sha);
        if (digest.empty()) return std::unexpected("bad sha256 for " + ref->path);
        contents.files.insert_or_assign(std::move(ref->path), File{std::move(digest), *size});
    }
    return contents;
}

}  // namespace talmire::assets
