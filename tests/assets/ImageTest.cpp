/*
 * Tests decodeImage and loadImageFile, which turn PNG, WebP, JPEG and PNM bytes into RGBA pixels
 * or an error message. The helpers at the top build inputs by hand. makePng writes stored deflate
 * blocks with their own CRC-32 and Adler-32. wideAnimation assembles a RIFF container around a
 * tiny lossless frame so the canvas can exceed what encoders allow. The tests check pixel layout,
 * the per-side and total-pixel limits applied before decoding, fixed messages for truncated or
 * malformed files, and that failure reasons stay with the thread that caused them.
 */
#include "assets/Image.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "support/ErrorOf.h"
#include "support/TempDir.h"

namespace talmire::assets {
namespace {

using Bytes = std::string;

// Big-endian, as PNG lengths, sizes and checksums require.
void put32be(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Little-endian 24-bit field, the form used by WebP's VP8X and ANMF chunks.
void put24le(Bytes& out, std::uint32_t v) {
    for (int shift = 0; shift < 24; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Little-endian 32-bit: the low three bytes, then the top byte.
void put32le(Bytes& out, std::uint32_t v) {
    put24le(out, v);
    out.push_back(static_cast<char>(v >> 24));
}

// Bitwise reflected CRC-32 as used by PNG chunks. Each step shifts right, and when the dropped bit
// is 1 the mask (0u - 1, all ones) lets the polynomial in. The register starts and ends inverted.
std::uint32_t crc32(const Bytes& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A chunk is the body's length alone, then type and body, then the CRC over type and body
// together; a wrong CRC makes a decoder reject the chunk.
void pngChunk(Bytes& out, const char* type, const Bytes& body) {
    put32be(out, static_cast<std::uint32_t>(body.size()));
    const Bytes typed = type + body;
    out += typed;
    put32be(out, crc32(typed));
}

// A PNG with the given header, its rows stored uncompressed (each row gets filter byte 0).
Bytes makePng(int width, int height, int bitDepth, int colorType, const Bytes& rows, bool withData = true) {
    Bytes png("\x89PNG\r\n\x1a\n", 8);
    Bytes header;
    put32be(header, static_cast<std::uint32_t>(width));
    put32be(header, static_cast<std::uint32_t>(height));
    // Bit depth and colour type, then compression, filter and interlace methods, all 0.
    header += {static_cast<char>(bitDepth), static_cast<char>(colorType), 0, 0, 0};
    pngChunk(png, "IHDR", header);
    if (withData) {
        Bytes raw;
        // rows must divide evenly by height; a 2 x 1 RGBA image gives 8 / 1 = 8 bytes per row. The
        // height 0 test avoids dividing by zero.
        const std::size_t rowBytes = height == 0 ? 0 : rows.size() / static_cast<std::size_t>(height);
        for (int row = 0; row < height; ++row) raw += '\0' + rows.substr(row * rowBytes, rowBytes);
        // zlib header for deflate with a 32K window and no preset dictionary.
        Bytes zlib("\x78\x01", 2);
        std::size_t at = 0;
        // A stored deflate block holds at most 65535 bytes, so longer data is split. The do-while
        // still writes one empty final block when raw is empty.
        do {
            const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
            // Block header byte: 1 marks the last block, and the block type bits are 0 (stored)
            // either way.
            zlib.push_back(at + n == raw.size() ? 1 : 0);
            // LEN little-endian, then its one's complement NLEN, which decoders check against LEN.
            zlib.push_back(static_cast<char>(n & 0xFF));
            zlib.push_back(static_cast<char>(n >> 8));
            zlib.push_back(static_cast<char>(~n & 0xFF));
            zlib.push_back(static_cast<char>((~n >> 8) & 0xFF));
            zlib += raw.substr(at, n);
            at += n;
        } while (at < raw.size());
        // Adler-32 of the uncompressed data, which zlib appends big-endian after the blocks.
        std::uint32_t a = 1, b = 0;
        for (unsigned char byte : raw) {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }
        put32be(zlib, (b << 16) | a);
        pngChunk(png, "IDAT", zlib);
    }
    // IEND always closes the file, so withData false gives a header-only PNG for tests that must
    // fail on size before any pixel data.
    pngChunk(png, "IEND", "");
    return png;
}

// Encodes a solid-colour lossless WebP with a packed stride of width * 4; the encoder's buffer is
// copied out and then released with WebPFree.
Bytes webpLossless(int width, int height, std::array<std::uint8_t, 4> rgba) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &out);
    Bytes bytes(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    return bytes;
}

// A two-frame animation: a red frame, then a blue one.
Bytes webpAnimation(int width, int height) {
    // Each frame is added at its start time, 0 then 100 ms; the encoder then assembles the
    // container.
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (std::uint32_t argb : {0xFFFF0000u, 0xFF0000FFu}) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        WebPPictureAlloc(&picture);
        for (int i = 0; i < width * height; ++i) picture.argb[i] = argb;
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    // The null picture ends the stream at 200 ms, so the second frame also lasts 100 ms.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    Bytes bytes(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

// A RIFF chunk carries a little-endian length of the body alone and is padded to an even size; the
// pad byte is not counted.
void riffChunk(Bytes& out, const char* tag, const Bytes& body) {
    out += tag;
    put32le(out, static_cast<std::uint32_t>(body.size()));
    out += body;
    if (body.size() % 2 != 0) out.push_back('\0');
}

// An animation whose canvas is larger than its single 1 x 1 green frame: the only way to
// make a file this wide, since the encoders stop at 16383 per side.
Bytes wideAnimation(int canvasWidth, int canvasHeight) {
    const Bytes still = webpLossless(1, 1, {0, 255, 0, 255});
    const Bytes frameChunk = still.substr(12);  // the VP8L chunk after "RIFF" size "WEBP"
    Bytes vp8x{0x02, 0, 0, 0};                  // animation flag
    // Canvas sides are stored minus one in 24 bits, so a side of 1 is written as 0.
    put24le(vp8x, static_cast<std::uint32_t>(canvasWidth - 1));
    put24le(vp8x, static_cast<std::uint32_t>(canvasHeight - 1));
    // ANIM body: a four-byte background colour and a two-byte loop count, all zero.
    Bytes anim(6, '\0');
    Bytes anmf;
    // Frame X and Y offsets, both 0.
    put24le(anmf, 0);
    put24le(anmf, 0);
    put24le(anmf, 0);  // frame width - 1
    put24le(anmf, 0);  // frame height - 1
    // Frame duration of 100 ms, then a flags byte of 0.
    put24le(anmf, 100);
    anmf.push_back('\0');
    anmf += frameChunk;
    Bytes body = "WEBP";
    riffChunk(body, "VP8X", vp8x);
    riffChunk(body, "ANIM", anim);
    riffChunk(body, "ANMF", anmf);
    // The RIFF size counts everything after itself, starting with "WEBP".
    Bytes file = "RIFF";
    put32le(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

// Same folding as in the other asset tests; "(decoded)" marks success.
std::string imageErrorOf(std::string_view bytes) {
    const auto image = decodeImage(bytes);
    return image ? "(decoded)" : image.error();
}

TEST(Image, DecodesPngVariantsToRgba) {
    // 8-bit RGBA: bytes come through unchanged.
    const Bytes rgba{1, 2, 3, 4, 5, 6, 7, 8};
    // Colour type 6 is RGBA.
    auto image = decodeImage(makePng(2, 1, 8, 6, rgba));
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->pixels, std::vector<std::uint8_t>(rgba.begin(), rgba.end()));

    // 8-bit grey: expanded, alpha 255; rows stay top to bottom.
    image = decodeImage(makePng(1, 2, 8, 0, Bytes{10, 20}));
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{10, 10, 10, 255, 20, 20, 20, 255}));

    // 16-bit RGB: the high byte of each sample, alpha 255.
    image = decodeImage(makePng(1, 1, 16, 2, Bytes{'\xFF', '\xFF', '\x80', '\x00', '\x00', '\x10'}));
    ASSERT_TRUE(image.has_value()) << image.error();
    ASSERT_EQ(image->pixels.size(), 4u);
    EXPECT_EQ(image->pixels[0], 255);
    // 0x8000 reduced to 8 bits is about 128; the tolerance allows for rounding either way.
    EXPECT_NEAR(image->pixels[1], 128, 1);
    EXPECT_EQ(image->pixels[2], 0);
    EXPECT_EQ(image->pixels[3], 255);
}

TEST(Image, DecodesWebp) {
    const auto image = decodeImage(webpLossless(3, 2, {10, 200, 30, 128}));
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    ASSERT_EQ(image->pixels.size(), 24u);
    // Straight alpha: the colour is not scaled by the alpha.
    EXPECT_EQ((std::vector<std::uint8_t>(image->pixels.begin(), image->pixels.begin() + 4)),
              (std::vector<std::uint8_t>{10, 200, 30, 128}));
}

TEST(Image, AnimatedWebpGivesTheFirstFrameOnItsCanvas) {
    const auto image = decodeImage(webpAnimation(4, 3));
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 3);
    ASSERT_EQ(image->pixels.size(), 48u);
    // The last pixel comes from the first frame (red), not the second (blue).
    EXPECT_EQ((std::vector<std::uint8_t>(image->pixels.end() - 4, image->pixels.end())),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));

    // A canvas exactly kMaxImageSide wide decodes, and its first pixel is the green frame placed
    // at 0, 0.
    const auto wide = decodeImage(wideAnimation(kMaxImageSide, 1));
    ASSERT_TRUE(wide.has_value()) << wide.error();
    EXPECT_EQ(wide->width, kMaxImageSide);
    EXPECT_EQ((std::vector<std::uint8_t>(wide->pixels.begin(), wide->pixels.begin() + 4)),
              (std::vector<std::uint8_t>{0, 255, 0, 255}));
}

TEST(Image, SizeLimits) {
    // One past the limit on either side fails in the WebP path, whose messages carry a "webp"
    // prefix.
    EXPECT_EQ(imageErrorOf(wideAnimation(kMaxImageSide + 1, 1)), "image decode failed: webp image too large");
    EXPECT_EQ(imageErrorOf(wideAnimation(1, kMaxImageSide + 1)), "image decode failed: webp image too large");
    // The same limit for everything stb_image reads, checked before any pixel is allocated.
    EXPECT_EQ(imageErrorOf(makePng(kMaxImageSide + 1, 1, 8, 6, "", false)), "image decode failed: image too large");
    // Width 1 and height 1 << 20 fails on the side limit although the total is few pixels.
    EXPECT_EQ(imageErrorOf(makePng(1, 1 << 20, 8, 6, "", false)), "image decode failed: image too large");
    // One grey row of kMaxImageSide bytes of 0x7f gives a valid image exactly at the limit.
    const auto widest = decodeImage(makePng(kMaxImageSide, 1, 8, 0, Bytes(kMaxImageSide, '\x7f')));
    ASSERT_TRUE(widest.has_value()) << widest.error();
    EXPECT_EQ(widest->width, kMaxImageSide);
}

// stb_image's PNM reader fills what a short file lacks with whatever the heap held and calls
// it a success; a header alone gives 0 x 0, and a few bytes can ask for gigabytes.
TEST(Image, PnmHeadersMustMatchTheirPixels) {
    // A header followed by pixelBytes bytes of 0x40, so the first decoded byte shows the data came
    // from the file.
    const auto pnm = [](std::string_view header, std::size_t pixelBytes) {
        return Bytes(header) + Bytes(pixelBytes, '\x40');
    };
    // Needed sizes: 4 x 2 grey is 8 bytes, and 2 x 2 RGB is 12. A 1 x 1 RGB image with max value
    // 65535 uses two bytes per sample, so 6. A 64 x 64 RGB image needs 12288 bytes but gets 3.
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;  // null: decodes
    } cases[] = {
        {"whole grey", pnm("P5\n4 2\n255\n", 8), nullptr},
        {"whole rgb with a comment", pnm("P6\n# made by hand\n2 2\n255\n", 12), nullptr},
        {"whole 16-bit rgb", pnm("P6 1 1 65535\n", 6), nullptr},
        {"three of 12288 bytes", Bytes("P6\n64 64\n255\nxyz"), "image decode failed: image data is truncated"},
        {"one byte short", pnm("P5\n4 2\n255\n", 7), "image decode failed: image data is truncated"},
        {"16-bit, 8-bit sized", pnm("P6 1 1 65535\n", 3), "image decode failed: image data is truncated"},
        {"bare magic", Bytes("P6"), "image decode failed: image has no pixels"},
        {"zero width", pnm("P5\n0 4\n255\n", 4), "image decode failed: image has no pixels"},
        {"nineteen bytes of 16384 x 16384", Bytes("P5\n16384 16384\n255\n"), "image decode failed: image too large"},
        {"side past the limit", pnm("P5\n16385 1\n255\n", 16385), "image decode failed: image too large"},
        {"number past int", Bytes("P6\n99999999999999999999 1\n255\n"), "image decode failed: image too large"},
        {"max value past 16 bits", pnm("P5\n1 1\n99999999999\n", 2), "image decode failed: max value > 65535"},
    };
    for (const auto& c : cases) {
        const auto image = decodeImage(c.bytes);
        if (c.error == nullptr) {
            ASSERT_TRUE(image.has_value()) << c.name << ": " << image.error();
            // Whatever the source format, the output has four bytes per pixel.
            EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(image->width) * image->height * 4) << c.name;
            // For 16-bit input the first byte is the high byte of 0x4040.
            EXPECT_EQ(image->pixels[0], 0x40) << c.name;
        } else {
            EXPECT_EQ(imageErrorOf(c.bytes), c.error) << c.name;
        }
    }
}

// A cap on width x height as well as on each side, for every decoder, before any decoding.
TEST(Image, TotalPixelsAreCapped) {
    // The pixel cap is pinned to 4096 x 4096 so the sizes below fall on either side of it.
    static_assert(kMaxImagePixels == 4096 * 4096);
    // 4097 x 4096 is 4096 pixels over the cap, although each side is within the side limit.
    EXPECT_EQ(imageErrorOf(makePng(4097, 4096, 8, 6, "", false)), "image decode failed: image too large");
    EXPECT_EQ(imageErrorOf(makePng(kMaxImageSide, kMaxImageSide, 8, 6, "", false)), "image decode failed: image too large");
    // 8192 x 4096 is twice the cap and is rejected before any WebP decoding.
    EXPECT_EQ(imageErrorOf(wideAnimation(8192, 4096)), "image decode failed: webp image too large");
    // Exactly at the cap stb_image gets to decode it (and finds no data).
    EXPECT_NE(imageErrorOf(makePng(4096, 4096, 8, 6, "", false)), "image decode failed: image too large");
}

TEST(Image, MalformedInput) {
    const Bytes webp = webpLossless(8, 8, {1, 2, 3, 4});
    const Bytes png = makePng(2, 2, 8, 6, Bytes(16, 'x'));
    // A RIFF file of another type, with "WAVE" where "WEBP" would be, so the RIFF magic alone does
    // not decide the format.
    Bytes wave = "RIFF";
    put32le(wave, 36);
    wave += "WAVEfmt ";
    wave += Bytes(24, '\0');
    Bytes corruptWebp = webp;
    // Overwrites everything after the 12-byte RIFF header and the 8-byte VP8L chunk header,
    // leaving both headers intact.
    for (std::size_t i = 20; i < corruptWebp.size(); ++i) corruptWebp[i] = '\xAA';
    // Empty input fails without the decode prefix, and an empty expected error accepts any
    // stb_image reason. The eleven RIFF bytes are one short of "RIFF", a size and "WEBP".
    struct Case {
        std::string name;
        Bytes bytes;
        std::string error;
    } cases[] = {
        {"empty", "", "image data is empty or too large"},
        {"eleven bytes of RIFF", Bytes("RIFF\0\0\0\0WEB", 11), "image decode failed: unknown image type"},
        {"wave file", wave, "image decode failed: unknown image type"},
        {"text", "hello, world", "image decode failed: unknown image type"},
        {"truncated webp header", webp.substr(0, 14), "image decode failed: webp not enough data"},
        {"webp without its image", webp.substr(0, 12), "image decode failed: webp not enough data"},
        {"corrupt webp", corruptWebp, "image decode failed: webp bitstream error"},
        {"truncated webp data", webp.substr(0, webp.size() - 4), "image decode failed: webp decode error"},
        {"truncated png", png.substr(0, png.size() - 30), ""},
        {"png without data", makePng(2, 2, 8, 6, "", false), ""},
        {"bad png bit depth", makePng(2, 2, 3, 6, Bytes(16, 'x')), ""},
    };
    for (const auto& c : cases) {
        const std::string error = imageErrorOf(c.bytes);
        // The prefix is 21 characters, so size > 21 requires a non-empty reason after it.
        if (c.error.empty()) {
            // stb_image's own reason, whatever it is, behind the fixed prefix.
            EXPECT_TRUE(error.starts_with("image decode failed: ") && error.size() > 21) << c.name << ": " << error;
        } else {
            EXPECT_EQ(error, c.error) << c.name;
        }
    }
    // A truncated animation fails at decoding with the same message as a truncated still.
    EXPECT_EQ(imageErrorOf(webpAnimation(4, 4).substr(0, 60)), "image decode failed: webp decode error");
}

// A Huffman table whose code counts add up to more than 256 would overrun stb_image's tables;
// real encoders' tables still decode.
TEST(Image, JpegHuffmanTablesMustFit) {
    // A real 4 x 3 single-channel JPEG at quality 90 from stb_image_write; the callback appends
    // each piece of output to jpeg.
    Bytes jpeg;
    const std::array<std::uint8_t, 12> grey{0, 40, 80, 120, 160, 200, 240, 255, 10, 20, 30, 40};
    ASSERT_NE(stbi_write_jpg_to_func(
                  [](void* out, void* data, int size) { static_cast<Bytes*>(out)->append(static_cast<char*>(data), size); },
                  &jpeg, 4, 3, 1, grey.data(), 90),
              0);
    const auto decoded = decodeImage(jpeg);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->width, 4);
    EXPECT_EQ(decoded->pixels[3], 255);  // grey gains an opaque alpha

    // Start of image, then one DC table claiming 255 + 2 codes and the values that follow.
    Bytes hostile = "\xFF\xD8\xFF\xC4";
    // 17 bytes are the class/id byte and sixteen code counts; 257 values follow, one for each
    // claimed code.
    const std::size_t tableBytes = 17 + 257;
    // The segment length includes its own two bytes, so 274 + 2 = 276, high byte first.
    hostile += static_cast<char>((tableBytes + 2) >> 8);
    hostile += static_cast<char>((tableBytes + 2) & 0xFF);
    // Table class 0 (DC), table id 0.
    hostile += '\0';
    // Counts per code length: none of length 1, 2 of length 2, 255 of length 3, none longer, for 2
    // + 255 = 257 in all.
    hostile += Bytes(1, '\0') + Bytes(1, '\x02') + Bytes(1, '\xFF') + Bytes(13, '\0');
    hostile += Bytes(257, '\x41');
    // End-of-image marker.
    hostile += "\xFF\xD9";
    EXPECT_EQ(imageErrorOf(hostile), "image decode failed: bad huffman table");
    EXPECT_EQ(imageErrorOf("\xFF" + hostile), "image decode failed: bad huffman table") << "fill bytes before the start";
}

TEST(Image, WebpStatusNames) {
    // Names for libwebp status codes 1 to 7; 0 is success and, like any value outside that range,
    // gets "unknown error".
    EXPECT_EQ(webpStatusName(1), "out of memory");
    EXPECT_EQ(webpStatusName(2), "invalid parameter");
    EXPECT_EQ(webpStatusName(3), "bitstream error");
    EXPECT_EQ(webpStatusName(4), "unsupported feature");
    EXPECT_EQ(webpStatusName(5), "suspended");
    EXPECT_EQ(webpStatusName(6), "user abort");
    EXPECT_EQ(webpStatusName(7), "not enough data");
    EXPECT_EQ(webpStatusName(0), "unknown error");
    EXPECT_EQ(webpStatusName(8), "unknown error");
    EXPECT_EQ(webpStatusName(-1), "unknown error");
}

TEST(Image, FailureReasonsBelongToTheCallingThread) {
    const Bytes unknown = "not an image at all";
    const Bytes png = makePng(2, 2, 8, 6, Bytes(16, 'x'));
    const Bytes badPng = png.substr(0, png.size() - 30);
    const std::string badPngError = imageErrorOf(badPng);
    // The two inputs must fail with different messages, or a message read from the wrong thread
    // would go unnoticed.
    ASSERT_NE(badPngError, imageErrorOf(unknown));
    auto hammer = [](const Bytes& bytes, const std::string& expected, bool& ok) {
        // Once ok turns false, && skips the remaining decodes.
        for (int i = 0; i < 300; ++i) ok = ok && imageErrorOf(bytes) == expected;
    };
    bool firstOk = true;
    bool secondOk = true;
    // Each thread writes only its own flag, and the flags are read only after join.
    std::thread first(hammer, std::cref(unknown), "image decode failed: unknown image type", std::ref(firstOk));
    std::thread second(hammer, std::cref(badPng), std::cref(badPngError), std::ref(secondOk));
    first.join();
    second.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
}

TEST(Image, LoadImageFile) {
    const testsupport::TempDir temp;
    const auto& dir = temp.path();
    const auto file = dir / "tile.png";
    // The temporary stream is flushed and closed at the end of this statement, before the file is
    // loaded.
    std::ofstream(file, std::ios::binary) << makePng(1, 1, 8, 6, Bytes{9, 8, 7, 6});
    const auto image = loadImageFile(file);
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{9, 8, 7, 6}));

    const auto missing = dir / "missing.png";
    EXPECT_EQ(testsupport::errorOf(loadImageFile(missing)), "cannot open " + missing.string());
    // A directory fails the same way as a missing file, with the path in the message.
    EXPECT_EQ(testsupport::errorOf(loadImageFile(dir)), "cannot open " + dir.string());
}

}  // namespace
}  // namespace talmire::assets
