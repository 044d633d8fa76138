/*
 * Tests the server choice. configFromServerSettings turns a preset (public, local, or custom with
 * its URL) into a Config, checking and trimming custom addresses. serverSettingsFromConfig maps a
 * Config back to a preset. resolveServerSettings picks settings from environment variables, then a
 * saved choice, then the public preset. saveServerSettings and loadServerSettings write and read
 * the settings file. The file tests use a fixture that writes raw text to server-selection.json in
 * a temporary folder.
 */
#include "core/ServerSelection.h"

#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "core/Files.h"
#include "support/TempDir.h"

namespace talmire::core {
namespace {

// The message every refused custom address gives, whether checked alone or during a save.
constexpr const char* kAddressError =
    "Enter a full http:// or https:// server URL (for example http://192.168.1.10:8080).";

class ServerSelectionFiles : public testing::Test {
protected:
    void write(const std::string& text) {
        // Creates the folder first, so write still works after a test has removed or replaced it.
        std::filesystem::create_directories(dir);
        std::ofstream(file(), std::ios::binary) << text;
    }
    std::filesystem::path file() const { return dir / "server-selection.json"; }

    testsupport::TempDir temp;
    // Declared after temp so temp is constructed first, since this initializer reads temp.path().
    const std::filesystem::path dir = temp.path();
};

TEST(ServerSelection, CustomAddressCheck) {
    struct Case {
        std::string url;
        std::string expected;  // empty when rejected
    } cases[] = {
        {"http://h:65535", "http://h:65535"},
        {"http://h:00080", "http://h:00080"},
        {"https://game.example.org/", "https://game.example.org"},
        {"http://10.0.0.1:8080/base//", "http://10.0.0.1:8080/base"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"http://a", "http://a"},
        {"http://h:0", ""},
        {"http://h:65536", ""},
        {"http://h:123456", ""},
        {"HTTP://h", ""},
        {"ftp://h", ""},
        {"http://h x", ""},
        {"http://h\\x", ""},
        {"http://h/?q=1", ""},
        {"http://h/#frag", ""},
        {"http://user@h", ""},
        {"http://-h", ""},
        {"http://h-", ""},
        {"http://", ""},
        {"h:8080", ""},
        {"http://h/\xc3\xa9", ""},
        {"http://h/" + std::string(2040, 'a'), ""},
        {"http://h/" + std::string(2039, 'a'), "http://h/" + std::string(2039, 'a')},
    };
    // As the cases show, only lowercase http and https are accepted. A port must be 1 to 65535,
    // with leading zeros kept, and trailing slashes are trimmed. Query, fragment, user info,
    // spaces, backslashes, non-ASCII bytes, hosts with an edge hyphen and a missing scheme are
    // refused. The two long paths give a 2049-byte URL, refused, and a 2048-byte one, kept.
    for (const auto& c : cases) {
        const auto config = configFromServerSettings({kPresetCustom, c.url});
        if (c.expected.empty()) {
            ASSERT_FALSE(config.has_value()) << c.url;
            EXPECT_EQ(config.error(), kAddressError);
        } else {
            ASSERT_TRUE(config.has_value()) << c.url;
            // A custom address serves as both base URLs, with "custom" as the environment.
            EXPECT_EQ(*config, (Config{"custom", c.expected, c.expected})) << c.url;
        }
    }
}

TEST(ServerSelection, PresetsAndBackMapping) {
    const Config prod = configForEnvironment("prod");
    const Config dev = configForEnvironment("dev");
    EXPECT_EQ(prod, (Config{"prod", "https://play.talmire.example", "wss://game.talmire.example"}));
    EXPECT_EQ(dev, (Config{"dev", "http://127.0.0.1:8080", "http://127.0.0.1:8080"}));
    // Any name other than "prod", "PROD" included, gives the dev config, so the match is
    // case-sensitive.
    EXPECT_EQ(configForEnvironment("PROD"), dev);
    // The public preset ignores its URL.
    EXPECT_EQ(configFromServerSettings({kPresetPublic, "ignored"}).value(), prod);
    EXPECT_EQ(configFromServerSettings({kPresetLocal, ""}).value(), dev);

    EXPECT_EQ(serverSettingsFromConfig(prod), (ServerSettings{kPresetPublic, ""}));
    EXPECT_EQ(serverSettingsFromConfig(dev), (ServerSettings{kPresetLocal, ""}));
    Config customLookingLikeProd = prod;
    customLookingLikeProd.environment = "custom";
    // Mapping back needs both the environment name and the URLs to match a preset. Otherwise the
    // result is the custom preset with the web base URL, as this line and the next show.
    EXPECT_EQ(serverSettingsFromConfig(customLookingLikeProd), (ServerSettings{kPresetCustom, prod.webBaseUrl}));
    EXPECT_EQ(serverSettingsFromConfig({"prod", "http://x", "http://x"}), (ServerSettings{kPresetCustom, "http://x"}));
    EXPECT_EQ(clientVersion(), "0.8.2");
}

TEST(ServerSelection, ResolveOrder) {
    const ServerSettings savedCustom{kPresetCustom, "http://saved:1"};
    struct Case {
        std::map<std::string, std::string> env;
        std::optional<ServerSettings> saved;
        // Cases: a non-empty TM_BASE_URL wins even over TM_ENV and even when it is no URL, and an
        // empty one is skipped. TM_ENV "prod" picks public and any other non-empty value picks
        // local. An empty TM_ENV falls to the saved choice, but a saved custom address that fails
        // the check gives public. With nothing saved, the result is public.
        ServerSettings expected;
    } cases[] = {
        {{{"TM_BASE_URL", "not a url"}, {"TM_ENV", "prod"}}, savedCustom, {kPresetCustom, "not a url"}},
        {{{"TM_BASE_URL", ""}, {"TM_ENV", "prod"}}, savedCustom, {kPresetPublic, ""}},
        {{{"TM_ENV", "staging"}}, savedCustom, {kPresetLocal, ""}},
        {{{"TM_ENV", ""}}, savedCustom, savedCustom},
        {{}, ServerSettings{kPresetCustom, "bad url"}, {kPresetPublic, ""}},
        {{}, ServerSettings{kPresetLocal, ""}, {kPresetLocal, ""}},
        {{}, std::nullopt, {kPresetPublic, ""}},
    };
    for (const auto& c : cases) {
        // Stands in for the environment, giving nullopt for names the case does not set, so no
        // real variable is read.
        const auto lookup = [&](const char* name) -> std::optional<std::string> {
            const auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(resolveServerSettings(lookup, c.saved), c.expected);
    }
}

TEST_F(ServerSelectionFiles, SaveWritesExactText) {
    const auto nested = dir / "a" / "b" / "server-selection.json";
    // The trailing slashes are trimmed before writing.
    ASSERT_TRUE(saveServerSettings(nested, {kPresetCustom, "http://h:8080//"}).has_value());
    // Exact bytes: a two-space indent, a trailing newline, and a url member only for the custom
    // preset.
    EXPECT_EQ(readFileBytes(nested), "{\n  \"preset\": \"custom\",\n  \"url\": \"http://h:8080\"\n}\n");
    EXPECT_EQ(loadServerSettings(nested), (ServerSettings{kPresetCustom, "http://h:8080"}));

    ASSERT_TRUE(saveServerSettings(nested, {kPresetPublic, "ignored"}).has_value());
    EXPECT_EQ(readFileBytes(nested), "{\n  \"preset\": \"public\"\n}\n");
    ASSERT_TRUE(saveServerSettings(nested, {kPresetLocal, ""}).has_value());
    EXPECT_EQ(readFileBytes(nested), "{\n  \"preset\": \"local\"\n}\n");
    // No part file named after the target remains beside it.
    EXPECT_FALSE(std::filesystem::exists(nested.string() + ".part"));
}

TEST_F(ServerSelectionFiles, SaveFailuresKeepTheOldChoice) {
    ASSERT_TRUE(saveServerSettings(file(), {kPresetLocal, ""}).has_value());
    // The invalid address is refused, and the earlier local choice still loads afterwards.
    const auto bad = saveServerSettings(file(), {kPresetCustom, "nope"});
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), kAddressError);
    EXPECT_EQ(loadServerSettings(file()), (ServerSettings{kPresetLocal, ""}));

    // file() becomes an empty plain file, so it cannot serve as the folder for x.json.
    write("");  // a plain file where a folder is needed
    const auto blocked = saveServerSettings(file() / "x.json", {kPresetLocal, ""});
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error(), "Cannot create the server settings directory.");

    std::filesystem::remove(file());
    // The target path is now a folder, so the parent exists but writing the file fails, giving the
    // separate save error.
    std::filesystem::create_directories(file());  // a folder where the file should go
    const auto unwritable = saveServerSettings(file(), {kPresetLocal, ""});
    ASSERT_FALSE(unwritable.has_value());
    EXPECT_EQ(unwritable.error(), "Cannot save the selected server.");
}

TEST_F(ServerSelectionFiles, LoadIgnoresUnusableFiles) {
    struct Case {
        std::string text;
        std::optional<ServerSettings> expected;
    } cases[] = {
        {R"({"preset":"public","extra":1})", ServerSettings{kPresetPublic, ""}},
        {R"({"preset":"local","url":"http://ignored"})", ServerSettings{kPresetLocal, ""}},
        {R"({"preset":"custom","url":"http://h:1/"})", ServerSettings{kPresetCustom, "http://h:1/"}},
        {R"({"preset":"custom","url":42})", std::nullopt},
        {R"({"preset":"custom"})", std::nullopt},
        {R"({"preset":"custom","url":"nope"})", std::nullopt},
        {R"({"preset":"Public"})", std::nullopt},
        {R"({"preset":0})", std::nullopt},
        {R"(["public"])", std::nullopt},
        {R"({"preset":"public")", std::nullopt},
        {"", std::nullopt},
    };
    // Loading accepts extra members and ignores a non-custom preset's url. A valid custom url is
    // returned as stored, trailing slash kept. A wrong type, a missing or invalid custom url, a
    // differently cased preset, a non-object, truncated text or an empty file gives nullopt.
    for (const auto& c : cases) {
        write(c.text);
        EXPECT_EQ(loadServerSettings(file()), c.expected) << c.text;
    }
    // A missing file also gives nullopt.
    EXPECT_EQ(loadServerSettings(dir / "missing.json"), std::nullopt);
}

TEST_F(ServerSelectionFiles, LoadRefusesFilesOver8192Bytes) {
    const std::string head = R"({"preset":"local"})";
    // Padded with spaces to exactly 8192 bytes, which still loads. One byte more is refused,
    // though the JSON is the same.
    write(head + std::string(8192 - head.size(), ' '));
    EXPECT_EQ(loadServerSettings(file()), (ServerSettings{kPresetLocal, ""}));
    write(head + std::string(8193 - head.size(), ' '));
    EXPECT_EQ(loadServerSettings(file()), std::nullopt);
}

}  // namespace
}  // namespace talmire::core
