/*
 * Makes a unique temporary folder with mkdtemp and removes its whole tree when the owning object
 * is destroyed or overwritten by a move.
 */
#include "support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace talmire::testsupport {

std::expected<TempDir, std::string> TempDir::create() {
    // mkdtemp replaces the six X characters in place in the buffer, so pattern holds the created
    // path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "talmire-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::unexpected(std::string("mkdtemp failed: ") + std::strerror(errno));
    return TempDir(pattern);
}

TempDir::TempDir() {
    auto made = create();
    if (!made) throw std::runtime_error("cannot make a temporary folder: " + made.error());
    root = std::move(made->root);
    // Emptying the temporary's path keeps its destructor from removing the folder this object has
    // just taken.
    made->root.clear();
}

TempDir::TempDir(TempDir&& other) noexcept : root(std::move(other.root)) { other.root.clear(); }

TempDir& TempDir::operator=(TempDir&& other) noexcept {
    if (this != &other) {
        std::error_code ignored;
        // The folder this object held is removed before it takes over the other one's.
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
        root = std::move(other.root);
        other.root.clear();
    }
    return *this;
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
}

}  // namespace talmire::testsupport
