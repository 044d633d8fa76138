#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct evp_md_ctx_st;  // OpenSSL's EVP_MD_CTX

namespace talmire::assets {

// A SHA-256 as its 32 bytes.
using Sha256Digest = std::array<unsigned char, 32>;

// The digest as 64 lower-case hexadecimal digits.
std::string sha256Hex(const Sha256Digest& digest);
// The digest that sha256Hex writes as `hex`; nothing for any other text (upper-case digits too).
std::optional<Sha256Digest> sha256FromHex(std::string_view hex);

// SHA-256 as 64 lower-case hexadecimal digits.
std::string fileSha256(std::string_view bytes);

// The same digest of a file on disk, read in blocks so the file never sits whole in memory.
// Empty when the file cannot be opened or read.
std::optional<std::string> sha256OfFile(const std::filesystem::path& file);

// A SHA-256 fed piece by piece, for bytes hashed as they arrive. Each thread keeps one OpenSSL
// context that its digests borrow in turn, so a digest allocates nothing unless another is
// running on the same thread.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    // The digest, or nothing when OpenSSL failed anywhere on the way (it only does when out of
    // memory). Ends the digest: call it or hex() once.
    std::optional<Sha256Digest> finish();
    // 64 lower-case hexadecimal digits, or empty when OpenSSL failed anywhere on the way (it
    // only does when out of memory). Ends the digest: call it once.
    std::string hex();

private:
    evp_md_ctx_st* context;
    bool valid = false;
};

}  // namespace talmire::assets
