#include "assets/Sha256.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include <mbedtls/sha256.h>

namespace talmire::assets {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// One running digest; mbedTLS 2.x only fails on bad arguments, which this class never passes.
class Sha256Digest {
public:
    Sha256Digest() {
        mbedtls_sha256_init(&context);
        mbedtls_sha256_starts_ret(&context, /*is224=*/0);
    }
    ~Sha256Digest() { mbedtls_sha256_free(&context); }
    Sha256Digest(const Sha256Digest&) = delete;
    Sha256Digest& operator=(const Sha256Digest&) = delete;

    void update(const void* data, std::size_t size) {
        mbedtls_sha256_update_ret(&context, static_cast<const unsigned char*>(data), size);
    }

    std::string hex() {
        std::array<unsigned char, 32> digest{};
        mbedtls_sha256_finish_ret(&context, digest.data());
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        text.reserve(64);
        for (const unsigned char byte : digest) {
            text.push_back(kDigits[byte >> 4]);
            text.push_back(kDigits[byte & 0x0F]);
        }
        return text;
    }

private:
    mbedtls_sha256_context context;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string fileSha256(std::string_view bytes) {
    Sha256Digest digest;
    while (!bytes.empty()) {
        const std::size_t size = std::min(bytes.size(), kBlockSize);
        digest.update(bytes.data(), size);
        bytes.remove_prefix(size);
    }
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
    return digest.hex();
}

}  // namespace talmire::assets
