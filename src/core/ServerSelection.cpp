/*
 * Turns the server choice (public, local or a custom address) into a Config of base URLs, and
 * loads, saves and resolves that choice. A custom address passes checkCustomAddress before it is
 * used or saved, and a loaded file that would fail that check is refused. When resolving, the
 * TM_BASE_URL and TM_ENV variables come before the saved choice.
 */
#include "core/ServerSelection.h"

#include <cstdlib>
#include <regex>
#include <system_error>

#include "core/Files.h"
#include "core/JsonFields.h"

namespace talmire::core {

namespace {

constexpr std::string_view kAddressError =
    "Enter a full http:// or https:// server URL (for example http://192.168.1.10:8080).";
constexpr std::size_t kMaxAddressLength = 2048;
constexpr std::uintmax_t kMaxSettingsFileSize = 8192;

const std::regex& addressPattern() {
    // The host is a bracketed address literal, or letters, digits, dots and hyphens that start and
    // end with a letter or digit. The port is group 5. The path may not hold '?', '#' or '@', so
    // queries, fragments and user info are refused.
    static const std::regex pattern(
        R"(^(https?)://(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?)(:([0-9]{1,5}))?(/[^?#@]*)?$)",
        std::regex::ECMAScript | std::regex::optimize);
    return pattern;
}

std::expected<std::string, std::string> checkCustomAddress(const std::string& address) {
    const std::unexpected error{std::string(kAddressError)};
    if (address.size() > kMaxAddressLength) return error;
    for (const char c : address)
        if (c < '!' || c > '~' || c == '\\') return error;
    std::smatch match;
    if (!std::regex_match(address, match, addressPattern())) return error;
    if (match[5].matched) {
        // The port has at most five digits, so stoi cannot overflow. Both 0 and 99999 match the
        // regex but fail this range check.
        const int port = std::stoi(match[5].str());
        if (port < 1 || port > 65535) return error;
    }
    std::string trimmed = address;
    while (trimmed.ends_with('/')) trimmed.pop_back();
    return trimmed;
}

const char* presetName(int preset) {
    switch (preset) {
        case kPresetPublic: return "public";
        case kPresetLocal: return "local";
        default: return "custom";
    }
}

}  // namespace

Config configForEnvironment(std::string_view name) {
    if (name == "prod")
        return {"prod", std::string(kPublicWebBaseUrl), std::string(kPublicGameServerUrl)};
    return {"dev", "http://127.0.0.1:8080", "http://127.0.0.1:8080"};
}

std::expected<Config, std::string> configFromServerSettings(const ServerSettings& settings) {
    if (settings.preset == kPresetPublic) return configForEnvironment("prod");
    if (settings.preset == kPresetLocal) return configForEnvironment("dev");
    auto address = checkCustomAddress(settings.url);
    if (!address) return std::unexpected(address.error());
    return Config{"custom", *address, *address};
}

ServerSettings serverSettingsFromConfig(const Config& config) {
    // A custom config stays custom even when its URL matches a preset's.
    if (config.environment == "custom") return {kPresetCustom, config.webBaseUrl};
    if (config == configForEnvironment("prod")) return {kPresetPublic, {}};
    if (config == configForEnvironment("dev")) return {kPresetLocal, {}};
    return {kPresetCustom, config.webBaseUrl};
}

std::optional<ServerSettings> loadServerSettings(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // The size is checked before reading, so a large or unreadable file is never loaded. The
    // second check covers a file that grew in between.
    if (error || size > kMaxSettingsFileSize) return std::nullopt;
    const auto bytes = readFileBytes(path);
    if (!bytes || bytes->size() > kMaxSettingsFileSize) return std::nullopt;
    const auto document = parseJson(*bytes);
    if (!document || !document->is_object()) return std::nullopt;

    const json* preset = findField(*document, "preset");
    if (preset == nullptr || !preset->is_string()) return std::nullopt;
    const auto& name = preset->get_ref<const std::string&>();
    if (name == "public") return ServerSettings{kPresetPublic, {}};
    if (name == "local") return ServerSettings{kPresetLocal, {}};
    if (name != "custom") return std::nullopt;

    const json* url = findField(*document, "url");
    if (url == nullptr || !url->is_string()) return std::nullopt;
    ServerSettings settings{kPresetCustom, url->get<std::string>()};
    // A custom URL that fails the address check rejects the whole file.
    if (!configFromServerSettings(settings)) return std::nullopt;
    return settings;
}

ServerSettings resolveServerSettings(const EnvironmentLookup& lookup, const std::optional<ServerSettings>& saved) {
    // TM_BASE_URL is taken here without the address check, so a later configFromServerSettings on
    // the result can still fail.
    if (auto base = lookup("TM_BASE_URL"); base && !base->empty()) return {kPresetCustom, *base};
    if (auto env = lookup("TM_ENV"); env && !env->empty())
        return serverSettingsFromConfig(configForEnvironment(*env));
    // A saved choice that no longer passes the check falls back to the public preset.
    if (saved && configFromServerSettings(*saved)) return *saved;
    return {kPresetPublic, {}};
}

std::expected<void, std::string> saveServerSettings(const std::filesystem::path& path,
                                                    const ServerSettings& settings) {
    const auto config = configFromServerSettings(settings);
    if (!config) return std::unexpected(config.error());

    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return std::unexpected("Cannot create the server settings directory.");
    }

    json document = json::object();
    document["preset"] = presetName(settings.preset);
    // Only custom settings store a url, and it is the trimmed address from the check, not the text
    // as entered.
    if (settings.preset != kPresetPublic && settings.preset != kPresetLocal) document["url"] = config->webBaseUrl;
    const std::string text = document.dump(2, ' ', /*ensure_ascii=*/false) + "\n";

    // Written beside the file and renamed over it, so a failed write never costs the saved choice.
    if (!writeFileDurably(path, text)) return std::unexpected("Cannot save the selected server.");
    return {};
}

std::optional<std::string> processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    // A variable that is set but empty gives an empty string, which resolveServerSettings treats
    // as unset.
    return std::string(value);
}

std::string clientVersion() { return "0.8.2"; }

}  // namespace talmire::core
