/*
 * Computes SHA-256 through OpenSSL's EVP interface and converts 32-byte digests to and from
 * lower-case hex. Each Sha256 borrows the thread's spare context, or makes its own when another
 * digest on the thread holds it, and hands it back when destroyed. Use it as update any number of
 * times, then finish or hex once. sha256OfFile feeds a file through it in 64 KiB blocks.
 */
#include "assets/Sha256.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include <openssl/evp.h>

namespace talmire::assets {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// OpenSSL's EVP SHA-256, which uses the CPU's SHA instructions where there are any. Fetched
// once: an implicit fetch per digest costs a provider look-up each time.
const EVP_MD* algorithm() {
    // A static local is initialised once even when threads race; if the fetch fails, EVP_sha256 is
    // used instead.
    static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return fetched != nullptr ? fetched : EVP_sha256();
}

// The thread's spare context: taken by a digest while it runs, given back when it ends.
struct SpareContext {
    EVP_MD_CTX* context = nullptr;
    ~SpareContext() { EVP_MD_CTX_free(context); }
};
// Per thread, so borrowing needs no lock; the destructor frees the context when the thread ends.
thread_local SpareContext spare;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

Sha256::Sha256() : context(spare.context != nullptr ? spare.context : EVP_MD_CTX_new()) {
    // Clearing the slot marks the context as borrowed. A nested Sha256 on the same thread then
    // finds null and allocates its own.
    if (context == spare.context) spare.context = nullptr;
    valid = context != nullptr && EVP_DigestInit_ex(context, algorithm(), nullptr) == 1;
}

Sha256::~Sha256() {
    // Whichever digest ends while the slot is empty refills it; EVP_DigestInit_ex in the next
    // constructor resets the reused context. Any other context is freed.
    if (spare.context == nullptr) {
        spare.context = context;
    } else {
        EVP_MD_CTX_free(context);
    }
}

void Sha256::update(std::string_view bytes) {
    valid = valid && EVP_DigestUpdate(context, bytes.data(), bytes.size()) == 1;
}

std::optional<Sha256Digest> Sha256::finish() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    // Checking size against 32 means the copy below never takes bytes OpenSSL did not write.
    const bool done = valid && EVP_DigestFinal_ex(context, digest.data(), &size) == 1 && size == 32;
    // Cleared on success and failure alike, so a second finish or hex returns nothing.
    valid = false;
    if (!done) return std::nullopt;
    Sha256Digest result;
    std::copy_n(digest.begin(), result.size(), result.begin());
    return result;
}

std::string Sha256::hex() {
    const auto digest = finish();
    return digest ? sha256Hex(*digest) : std::string();
}

std::string sha256Hex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(2 * digest.size(), '\0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    return text;
}

std::optional<Sha256Digest> sha256FromHex(std::string_view hex) {
    Sha256Digest digest;
    // The length is checked first so every index below stays inside `hex`: 64 digits for 32 bytes.
    if (hex.size() != 2 * digest.size()) return std::nullopt;
    const auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = value(hex[2 * i]);
        const int low = value(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        digest[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return digest;
}

std::string fileSha256(std::string_view bytes) {
    Sha256 digest;
    digest.update(bytes);
    return digest.hex();
}

std::optional<std::string> sha256OfFile(const std::filesystem::path& file) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) return std::nullopt;
    Sha256 digest;
    auto buffer = std::make_unique<char[]>(kBlockSize);
    while (true) {
        const std::size_t got = std::fread(buffer.get(), 1, kBlockSize, in.get());
        if (got > 0) digest.update(std::string_view(buffer.get(), got));
        // A short read means end of file or an error; ferror below tells them apart.
        if (got < kBlockSize) break;
    }
    // A directory opens but cannot be read, which shows up here as an error.
    if (std::ferror(in.get())) return std::nullopt;
    std::string hex = digest.hex();
    if (hex.empty()) return std::nullopt;
    return hex;
}

}  // namespace talmire::assets
