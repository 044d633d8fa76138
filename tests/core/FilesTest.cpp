#include "core/Files.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace talmire::core {
namespace {

// Sets or unsets variables for one test and restores them afterwards.
class ScopedEnv {
public:
    void set(const char* name, const char* value) {
        remember(name);
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    void remember(const char* name) {
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Files, ReadFileBytesKeepsRawBytes) {
    const testsupport::TempDir temp;
    const auto path = temp / "bytes.bin";
    const std::string bytes("a\r\nb\0c", 6);
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(readFileBytes(path), bytes);
    std::filesystem::remove(path);
    EXPECT_EQ(readFileBytes(path), std::nullopt);
    EXPECT_EQ(readFileBytes(temp.path()), std::nullopt);
}

TEST(Files, DataDirectoryOrder) {
    struct Case {
        const char* local;
        const char* xdg;
        const char* home;
        std::filesystem::path expected;
    } cases[] = {
        {"/la", "/xdg", "/home/u", "/la/Talmire"},
        {"", "/xdg", "/home/u", "/xdg/Talmire"},
        {"relative", nullptr, "/home/u", "/home/u/.local/share/Talmire"},
        {nullptr, "rel", "/home/u", "/home/u/.local/share/Talmire"},
        {nullptr, nullptr, nullptr, std::filesystem::temp_directory_path() / "Talmire"},
    };
    for (const auto& c : cases) {
        ScopedEnv env;
        env.set("LOCALAPPDATA", c.local);
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(dataDirectory(), c.expected) << (c.local ? c.local : "(unset)");
    }
}

}  // namespace
}  // namespace talmire::core
