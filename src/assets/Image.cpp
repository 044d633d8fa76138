#include "assets/Image.h"

#include <climits>
#include <cstring>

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

std::expected<Image, std::string> decodeWithStb(std::string_view bytes) {
    const int length = static_cast<int>(bytes.size());
    // Check the declared size before stb_image allocates anything for it.
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(data(bytes), length, &width, &height, &channels) == 0)
        return decodeFailed(stbi_failure_reason());
    if (width > kMaxImageSide || height > kMaxImageSide) return decodeFailed("image too large");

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
    if (features.width > kMaxImageSide || features.height > kMaxImageSide)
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
