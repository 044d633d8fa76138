#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talmire::assets {

// A decoded or read-back image: 8-bit RGBA pixels, rows top to bottom without padding,
// straight (not premultiplied) alpha. The renderer uploads and reads back the same record.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Largest width or height accepted from any image file: a small header must not be able
// to demand gigabytes.
inline constexpr int kMaxImageSide = 16384;
// Largest width x height accepted: 64 MiB of pixels, so a few workers decoding at once never
// hold gigabytes.
inline constexpr std::int64_t kMaxImagePixels = 4096 * 4096;

// Decodes WebP (first frame of an animation) with libwebp and everything else with
// stb_image. Safe to call from several threads at once.
std::expected<Image, std::string> decodeImage(std::string_view bytes);
std::expected<Image, std::string> loadImageFile(const std::filesystem::path& file);

std::expected<Image, std::string> decodeWebp(std::string_view bytes);
std::expected<Image, std::string> decodeAnimatedWebp(std::string_view bytes);

// The text for a libwebp status code as it appears in decode errors.
std::string_view webpStatusName(int status);

}  // namespace talmire::assets
