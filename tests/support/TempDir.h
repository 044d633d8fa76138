#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace talmire::testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes.
class TempDir {
public:
    static std::expected<TempDir, std::string> create();

    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;
    ~TempDir();

    const std::filesystem::path& path() const { return root; }

private:
    explicit TempDir(std::filesystem::path root) : root(std::move(root)) {}

    std::filesystem::path root;
};

}  // namespace talmire::testsupport
