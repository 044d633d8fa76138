#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace talmire::testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes. Every test program makes its folders with it.
class TempDir {
public:
    // For fixtures: throws when no folder can be made, which fails the running test.
    TempDir();
    static std::expected<TempDir, std::string> create();

    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;
    ~TempDir();

    const std::filesystem::path& path() const { return root; }
    std::filesystem::path operator/(std::string_view relative) const { return root / relative; }

private:
    explicit TempDir(std::filesystem::path root) : root(std::move(root)) {}

    std::filesystem::path root;
};

}  // namespace talmire::testsupport
