#include "assets/Image.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include <stb_image.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include "core/Files.h"

namespace talmire::assets {
namespace {

constexpr std::string_view kDecodeFailed = "image decode failed: ";

std::unexpected<std::string> decodeFailed(std::string_view reason) {
    return std::unexpected(std::string(kDecodeFailed) + std::string(reason));
}

Image copyPixels(const std::uint8_t* pixels, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return image;
}

bool isWebp(std::string_view bytes) {
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP";
}

const std::uint8_t* data(std::string_view bytes) { return reinterpret_cast<const std::uint8_t*>(bytes.data()); }

// What stb_image's PNM reader will make of a binary PNM header ("P5" grey or "P6" RGB),
// read the way it reads it: where the pixel bytes start and how many it will copy from there.
// stb_image copies whatever of them is present into an uninitialised buffer and reports
// success, so a short file has to be caught here.
struct PnmLayout {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t maxValue = 0;
    std::size_t pixelOffset = 0;
    std::uint64_t pixelBytes = 0;
};

std::optional<PnmLayout> pnmLayout(std::string_view bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) return std::nullopt;
    std::size_t pos = 2;
    const auto atEnd = [&] { return pos >= bytes.size(); };
    const auto next = [&] { return atEnd() ? '\0' : bytes[pos++]; };
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    char c = next();
    const auto skipSpaceAndComments = [&] {
        while (true) {
            while (!atEnd() && isSpace(c)) c = next();
            if (atEnd() || c != '#') break;
            while (!atEnd() && c != '\n' && c != '\r') c = next();
        }
    };
    // Saturates where stb_image's int would overflow; such headers never reach stb_image.
    const auto integer = [&] {
        std::uint64_t value = 0;
        while (!atEnd() && c >= '0' && c <= '9') {
            value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'), INT_MAX);
            c = next();
        }
        return value;
    };
    skipSpaceAndComments();
    const std::uint64_t width = integer();
    skipSpaceAndComments();
    const std::uint64_t height = integer();
    skipSpaceAndComments();
    const std::uint64_t maxValue = integer();
    const std::uint64_t channels = bytes[1] == '6' ? 3 : 1;
    const std::uint64_t sampleBytes = maxValue > 255 ? 2 : 1;
    return PnmLayout{width, height, maxValue, pos, width * height * channels * sampleBytes};
}

// stb_image builds each JPEG Huffman table into fixed arrays of 257 sizes and 256 values
// without checking that the table's sixteen code counts add up to at most 256, so a crafted
// table writes past them. Walks the file's markers as stb_image reads them and answers whether
// every table fits; anything that is not a JPEG fits.
bool jpegHuffmanTablesFit(std::string_view bytes) {
    const auto byteAt = [&](std::size_t at) -> unsigned {
        return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u;  // stb reads 0 past the end
    };
    // The start-of-image marker, after any number of fill bytes, as stb_image finds it.
    std::size_t at = 0;
    if (byteAt(at) != 0xFF) return true;
    while (at < bytes.size() && byteAt(at) == 0xFF) ++at;
    if (byteAt(at) != 0xD8) return true;
    ++at;
    while (at + 1 < bytes.size()) {
        // Outside a segment: entropy-coded data, fill bytes, stuffed zeros and restart markers.
        if (byteAt(at) != 0xFF) { ++at; continue; }
        const unsigned marker = byteAt(at + 1);
        if (marker == 0xFF) { ++at; continue; }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { at += 2; continue; }
        if (marker == 0xD9) return true;
        const std::size_t length = byteAt(at + 2) << 8 | byteAt(at + 3);
        if (marker == 0xC4) {
            std::size_t table = at + 4;
            std::int64_t left = static_cast<std::int64_t>(length) - 2;
            while (left > 0) {
                std::size_t codes = 0;
                for (std::size_t i = 0; i < 16; ++i) codes += byteAt(table + 1 + i);
                if (codes > 256) return false;
                table += 17 + codes;
                left -= static_cast<std::int64_t>(17 + codes);
            }
        }
        at += 2 + length;
    }
    return true;
}

std::expected<Image, std::string> decodeWithStb(std::string_view bytes) {
    const int length = static_cast<int>(bytes.size());
    // stb_image's PNM header reader overflows on long numbers: refuse those first.
    const auto pnm = pnmLayout(bytes);
    if (pnm && (pnm->width > kMaxImageSide || pnm->height > kMaxImageSide)) return decodeFailed("image too large");
    if (pnm && pnm->maxValue > 65535) return decodeFailed("max value > 65535");
    if (!jpegHuffmanTablesFit(bytes)) return decodeFailed("bad huffman table");

    // Check the declared size before stb_image allocates anything for it.
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(data(bytes), length, &width, &height, &channels) == 0)
        return decodeFailed(stbi_failure_reason());
    if (width <= 0 || height <= 0) return decodeFailed("image has no pixels");
    if (width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<std::int64_t>(width) * height > kMaxImagePixels)
        return decodeFailed("image too large");
    if (pnm && bytes.size() - pnm->pixelOffset < pnm->pixelBytes)
        return decodeFailed("image data is truncated");

    std::uint8_t* pixels = stbi_load_from_memory(data(bytes), length, &width, &height, &channels, 4);
    if (pixels == nullptr) return decodeFailed(stbi_failure_reason());
    Image image = copyPixels(pixels, width, height);
    stbi_image_free(pixels);
    return image;
}

}  // namespace

std::string_view webpStatusName(int status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
        case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
        case VP8_STATUS_SUSPENDED: return "suspended";
        case VP8_STATUS_USER_ABORT: return "user abort";
        case VP8_STATUS_NOT_ENOUGH_DATA: return "not enough data";
        default: return "unknown error";
    }
}

std::expected<Image, std::string> decodeImage(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return std::unexpected("image data is empty or too large");
    if (isWebp(bytes)) return decodeWebp(bytes);
    return decodeWithStb(bytes);
}

std::expected<Image, std::string> decodeWebp(std::string_view bytes) {
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(data(bytes), bytes.size(), &features);
    if (status != VP8_STATUS_OK) return decodeFailed("webp " + std::string(webpStatusName(status)));
    if (features.width <= 0 || features.height <= 0) return decodeFailed("webp decode error");
    if (features.width > kMaxImageSide || features.height > kMaxImageSide ||
        static_cast<std::int64_t>(features.width) * features.height > kMaxImagePixels)
        return decodeFailed("webp image too large");
    if (features.has_animation) return decodeAnimatedWebp(bytes);

    int width = 0;
    int height = 0;
    std::uint8_t* pixels = WebPDecodeRGBA(data(bytes), bytes.size(), &width, &height);
    if (pixels == nullptr) return decodeFailed("webp decode error");
    Image image = copyPixels(pixels, width, height);
    WebPFree(pixels);
    return image;
}

std::expected<Image, std::string> decodeAnimatedWebp(std::string_view bytes) {
    WebPAnimDecoderOptions options;
    const bool optionsReady = WebPAnimDecoderOptionsInit(&options) != 0;
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    if (!optionsReady) return decodeFailed("webp decode error");

    const WebPData webpData{data(bytes), bytes.size()};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&webpData, &options);
    if (decoder == nullptr) return decodeFailed("webp decode error");

    std::expected<Image, std::string> result = decodeFailed("webp decode error");
    WebPAnimInfo info;
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    if (WebPAnimDecoderGetInfo(decoder, &info) != 0 && WebPAnimDecoderGetNext(decoder, &frame, &timestamp) != 0)
        result = copyPixels(frame, static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height));
    WebPAnimDecoderDelete(decoder);
    return result;
}

std::expected<Image, std::string> loadImageFile(const std::filesystem::path& file) {
    const auto bytes = core::readFileBytes(file);
    if (!bytes) return std::unexpected("cannot open " + file.string());
    return decodeImage(*bytes);
}

}  // namespace talmire::assets
