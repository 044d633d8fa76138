/*
 * A temporary folder with a random name, made on construction and removed with its contents on
 * destruction, plus helpers that write and read whole files as raw bytes.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace talmire::assets::fixtures {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        // The random number makes clashes between tests running at once unlikely;
        // create_directories does not fail if the folder already exists.
        root = std::filesystem::temp_directory_path() / ("talmire-assets-" + std::to_string(random()));
        std::filesystem::create_directories(root);
    }
    ~TempDir() {
        std::error_code error;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(root, error);
    }
    // Not copyable, so only one object ever removes the folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root; }
    std::filesystem::path operator/(std::string_view relative) const { return root / relative; }

private:
    std::filesystem::path root;
};

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    // Missing parent folders are made first; truncating and binary mode make the file hold exactly
    // these bytes.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace talmire::assets::fixtures
