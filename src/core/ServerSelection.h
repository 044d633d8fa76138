#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace talmire::core {

// The selected pair of servers, carried through the whole client.
struct Config {
    std::string environment;    // "prod", "dev" or "custom"
    std::string webBaseUrl;     // no trailing slash; paths are appended by concatenation
    std::string gameServerUrl;

    bool operator==(const Config&) const = default;
};

// The player's choice as saved in "server-selection.json".
struct ServerSettings {
    int preset = 0;  // 0 public, 1 local, 2 custom
    std::string url;  // custom only

    bool operator==(const ServerSettings&) const = default;
};

inline constexpr int kPresetPublic = 0;
inline constexpr int kPresetLocal = 1;
inline constexpr int kPresetCustom = 2;

inline constexpr std::string_view kPublicWebBaseUrl = "https://play.talmire.example";
inline constexpr std::string_view kPublicGameServerUrl = "wss://game.talmire.example";
inline constexpr std::string_view kServerSelectionFile = "server-selection.json";

// "prod" gives the public servers, any other name the local development server.
Config configForEnvironment(std::string_view name);

std::expected<Config, std::string> configFromServerSettings(const ServerSettings& settings);
ServerSettings serverSettingsFromConfig(const Config& config);

// Empty when the file is missing, over 8192 bytes, malformed, or holds an unusable choice.
std::optional<ServerSettings> loadServerSettings(const std::filesystem::path& path);

// Returns the variable's value, or empty when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// TM_BASE_URL, then TM_ENV, then the saved choice, then the public servers.
ServerSettings resolveServerSettings(const EnvironmentLookup& lookup, const std::optional<ServerSettings>& saved);

std::expected<void, std::string> saveServerSettings(const std::filesystem::path& path,
                                                    const ServerSettings& settings);

// Looks variables up in the process environment.
std::optional<std::string> processEnvironment(const char* name);

std::string clientVersion();

}  // namespace talmire::core
