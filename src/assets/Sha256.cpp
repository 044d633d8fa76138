#include "assets/Sha256.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include <openssl/evp.h>

namespace talmire::assets {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// One running digest through OpenSSL's EVP interface, which uses the CPU's SHA instructions
// where there are any. The fetched algorithm is shared by every digest and thread.
class Sha256Digest {
public:
    Sha256Digest() : context(EVP_MD_CTX_new()) {
        valid = context != nullptr && EVP_DigestInit_ex(context, algorithm(), nullptr) == 1;
    }
    ~Sha256Digest() { EVP_MD_CTX_free(context); }
    Sha256Digest(const Sha256Digest&) = delete;
    Sha256Digest& operator=(const Sha256Digest&) = delete;

    void update(const void* data, std::size_t size) {
        valid = valid && EVP_DigestUpdate(context, data, size) == 1;
    }

    // Empty when OpenSSL failed anywhere on the way (it only does when out of memory).
    std::string hex() {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int size = 0;
        if (!valid || EVP_DigestFinal_ex(context, digest.data(), &size) != 1 || size != 32) return {};
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        text.reserve(64);
        for (unsigned int i = 0; i < size; ++i) {
            text.push_back(kDigits[digest[i] >> 4]);
            text.push_back(kDigits[digest[i] & 0x0F]);
        }
        return text;
    }

private:
    static const EVP_MD* algorithm() {
        // Fetched once: an implicit fetch per digest costs a provider look-up each time.
        static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched != nullptr ? fetched : EVP_sha256();
    }

    EVP_MD_CTX* context;
    bool valid = false;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string fileSha256(std::string_view bytes) {
    Sha256Digest digest;
    digest.update(bytes.data(), bytes.size());
    return digest.hex();
}

std::optional<std::string> sha256OfFile(const std::filesystem::path& file) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) return std::nullopt;
    Sha256Digest digest;
    auto buffer = std::make_unique<char[]>(kBlockSize);
    while (true) {
        const std::size_t got = std::fread(buffer.get(), 1, kBlockSize, in.get());
        if (got > 0) digest.update(buffer.get(), got);
        if (got < kBlockSize) break;
    }
    // A directory opens but cannot be read, which shows up here as an error.
    if (std::ferror(in.get())) return std::nullopt;
    std::string hex = digest.hex();
    if (hex.empty()) return std::nullopt;
    return hex;
}

}  // namespace talmire::assets
