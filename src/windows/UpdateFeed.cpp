/*
 * Validates and interprets the update feed. parseUpdateFeed reads the JSON document and checks
 * each field in turn. It resolves a relative package name against the folder that folderOf derives
 * from the feed address, then passes the result through checkUpdateAddress. Version texts become
 * number vectors through parseVersion, which compareVersions and sameVersion compare with missing
 * trailing parts counted as zero. Faults in the document come back as text that starts "the update
 * feed is malformed".
 */
#include "windows/UpdateFeed.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstring>
#include <netinet/in.h>

#include <nlohmann/json.hpp>

#include "net/Url.h"

namespace talmire::windows {

namespace {

using nlohmann::json;

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool isLowerHex(std::string_view text) {
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string folderOf(const std::string& feedUrl) {
    const auto query = feedUrl.find_first_of("?#");
    std::string folder = feedUrl.substr(0, query);
    if (!folder.ends_with('/')) folder.push_back('/');
    return folder;
}

std::unexpected<std::string> malformed(std::string_view why) {
    return std::unexpected("the update feed is malformed: " + std::string(why));
}

}  // namespace

std::string feedDocumentUrl(const std::string& feedUrl) { return folderOf(feedUrl) + kFeedDocumentName; }

std::expected<void, std::string> checkUpdateAddress(const std::string& url) {
    auto parsed = net::parseUrl(url);
    if (!parsed || (parsed->scheme != "https" && parsed->scheme != "http"))
        return std::unexpected("not a usable update address: " + url);
    if (parsed->scheme == "http" && !isLoopbackHost(parsed->host))
        return std::unexpected("refusing plain http for an update address that is not loopback: " + url);
    return {};
}

std::expected<std::vector<std::uint32_t>, std::string> parseVersion(std::string_view text) {
    std::vector<std::uint32_t> numbers;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        // "dot - start" is the length of the part, and with no dot left the rest of the text is
        // taken. In "1..2" the middle part is empty and is refused below.
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        std::uint32_t value = 0;
        // from_chars into an unsigned type takes no sign and reports out of range above 2^32-1.
        // The end check refuses trailing text such as "2a", and the empty check refuses "1." and
        // ".1".
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || error != std::errc{} || end != part.data() + part.size())
            return std::unexpected("not a version: \"" + std::string(text) + "\"");
        numbers.push_back(value);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return numbers;
}

std::strong_ordering compareVersions(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    const std::size_t count = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Comparing "1.2" with "1.2.0" gives count 3, and the third pair reads 0 against 0, so the
        // two are equal.
        const std::uint32_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y) return x <=> y;
    }
    return std::strong_ordering::equal;
}

bool sameVersion(std::string_view a, std::string_view b) {
    const auto x = parseVersion(a), y = parseVersion(b);
    return x && y && compareVersions(*x, *y) == 0;
}

bool isPackageFileName(std::string_view name) {
    // A leading dot rules out hidden names, "." and "..". A slash is not in the allowed set, so an
    // accepted name is always a single path component.
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '+' || c == '-'))
            return false;
    return true;
}

std::expected<std::optional<UpdateRelease>, std::string> parseUpdateFeed(std::string_view document,
                                                                         const std::string& feedUrl) {
    // With exceptions off, bad JSON yields a discarded value instead of throwing.
    const json feed = json::parse(document, nullptr, /*allow_exceptions=*/false);
    if (feed.is_discarded() || !feed.is_object()) return malformed("not a JSON object");
    // Only "{}" means no release. Any object with keys must carry every field.
    if (feed.empty()) return std::optional<UpdateRelease>{};

    // Gives the string only when the key exists and holds a string, so a number under "version"
    // reads as missing.
    const auto text = [&](const char* key) -> const std::string* {
        const auto it = feed.find(key);
        return it != feed.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    UpdateRelease release;
    const std::string* version = text("version");
    if (!version || !parseVersion(*version)) return malformed("\"version\" must be dotted numbers");
    release.version = *version;

    const auto size = feed.find("size");
    // is_number_unsigned refuses negative and fractional sizes.
    if (size == feed.end() || !size->is_number_unsigned()) return malformed("\"size\" must be a whole number");
    release.size = size->get<std::uint64_t>();

    const std::string* sha256 = text("sha256");
    if (!sha256 || sha256->size() != 64 || !isLowerHex(*sha256))
        return malformed("\"sha256\" must be 64 lower-case hexadecimal digits");
    release.sha256 = *sha256;

    const std::string* file = text("file");
    if (!file || file->empty()) return malformed("\"file\" is missing");
    // "://" marks an absolute address. The file name is the last segment of the target with the
    // query removed, so "/d/pkg.tar.gz?t=1" gives "pkg.tar.gz". With no slash, npos + 1 wraps to 0
    // and the whole path is taken.
    if (file->find("://") != std::string::npos) {
        release.url = *file;
        auto parsed = net::parseUrl(*file);
        if (!parsed) return malformed("\"file\" is not a usable address");
        const std::string& target = parsed->target;
        const auto path = target.substr(0, target.find('?'));
        release.fileName = path.substr(path.rfind('/') + 1);
    } else {
        // A relative name inherits the feed folder's scheme and host. A name containing "/" fails
        // isPackageFileName just below.
        release.url = folderOf(feedUrl) + *file;
        release.fileName = *file;
    }
    if (!isPackageFileName(release.fileName)) return malformed("\"file\" does not name a package");
    // The check runs on the resolved address, so a relative file on a plain-http feed passes only
    // if the feed host is loopback.
    if (auto allowed = checkUpdateAddress(release.url); !allowed) return std::unexpected(allowed.error());
    return std::optional<UpdateRelease>{std::move(release)};
}

}  // namespace talmire::windows
