#include "ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "core/Files.h"
#include "render/Renderer.h"
#include "ui/Utf8.h"

namespace talmire::ui {

namespace {

constexpr int kAtlasPitch = Font::kAtlasSize * 4;

std::uint32_t readU16(const std::string& b, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8) |
           static_cast<unsigned char>(b[at + 1]);
}

std::uint32_t readU32(const std::string& b, std::size_t at) { return (readU16(b, at) << 16) | readU16(b, at + 2); }

// stb_truetype trusts the table directory; make sure every table it lists lies inside the file
// before handing the bytes over.
bool tableDirectoryFits(const std::string& bytes, std::size_t offset) {
    if (offset + 12 > bytes.size()) return false;
    const std::size_t tables = readU16(bytes, offset + 4);
    if (offset + 12 + tables * 16 > bytes.size()) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = offset + 12 + i * 16;
        const std::uint64_t start = readU32(bytes, record + 8);
        const std::uint64_t length = readU32(bytes, record + 12);
        if (start + length > bytes.size()) return false;
    }
    return true;
}

}  // namespace

std::expected<std::unique_ptr<Font>, std::string> Font::open(const std::filesystem::path& path, float pixelHeight) {
    auto bytes = core::readFileBytes(path);
    if (!bytes) return std::unexpected("cannot open font " + path.string());
    auto font = fromBytes(std::move(*bytes), pixelHeight);
    if (!font) return std::unexpected(font.error() + ": " + path.string());
    return font;
}

std::expected<std::unique_ptr<Font>, std::string> Font::fromBytes(std::string bytes, float pixelHeight) {
    const std::unexpected notAFont(std::string("not a TrueType font"));
    if (bytes.size() < 12) return notAFont;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.compare(0, 4, "ttcf") == 0 && bytes.size() < 16) return notAFont;
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !tableDirectoryFits(bytes, static_cast<std::size_t>(offset))) return notAFont;

    std::unique_ptr<Font> font(new Font());
    font->info = std::make_unique<stbtt_fontinfo>();
    font->bytes = std::move(bytes);
    data = reinterpret_cast<const unsigned char*>(font->bytes.data());
    if (!stbtt_InitFont(font->info.get(), data, offset)) return notAFont;

    int ascender = 0, descender = 0, lineGap = 0;
    stbtt_GetFontVMetrics(font->info.get(), &ascender, &descender, &lineGap);
    if (ascender - descender == 0) return notAFont;
    font->pixels = pixelHeight;
    font->scale = pixelHeight / static_cast<float>(ascender - descender);
    font->ascentPx = static_cast<int>(std::ceil(ascender * font->scale));
    font->lineHeightPx = static_cast<int>(std::ceil((ascender - descender + lineGap) * font->scale));

    font->atlas.resize(static_cast<std::size_t>(kAtlasSize) * kAtlasPitch);
    for (std::size_t i = 0; i < font->atlas.size(); i += 4) {
        font->atlas[i] = font->atlas[i + 1] = font->atlas[i + 2] = 255;
        font->atlas[i + 3] = 0;
    }
    return font;
}

Font::~Font() {
    if (renderer && atlasTexture != 0) renderer->destroyTexture(atlasTexture);
}

bool Font::attach(render::Renderer& target) {
    if (renderer) return atlasTexture != 0;
    renderer = &target;
    atlasTexture = renderer->createTexture(kAtlasSize, kAtlasSize, 0);
    if (atlasTexture == 0) return false;
    renderer->updateTexture(atlasTexture, 0, 0, kAtlasSize, kAtlasSize, atlas.data(), kAtlasPitch);
    return true;
}

void Font::uploadRegion(int x, int y, int w, int h) const {
    if (renderer == nullptr || atlasTexture == 0) return;
    renderer->updateTexture(atlasTexture, x, y, w, h,
                            atlas.data() + static_cast<std::size_t>(y) * kAtlasPitch + static_cast<std::size_t>(x) * 4,
                            kAtlasPitch);
}

std::optional<std::pair<int, int>> Font::place(int w, int h) const {
    // Anything wider than the atlas never fits, on any shelf.
    if (w + 2 > kAtlasSize) return std::nullopt;
    if (penX + w + 1 > kAtlasSize) {
        penX = 1;
        penY += shelfHeight + 1;
        shelfHeight = 0;
    }
    if (penY + h + 1 > kAtlasSize) return std::nullopt;
    const std::pair<int, int> at{penX, penY};
    penX += w + 1;
    shelfHeight = std::max(shelfHeight, h);
    return at;
}

std::optional<render::TextureRegion> Font::addImage(int w, int h, const std::uint8_t* rgba) {
    if (w <= 0 || h <= 0 || !rgba) return std::nullopt;
    const auto at = place(w, h);
    if (!at) return std::nullopt;
    for (int row = 0; row < h; ++row)
        std::copy_n(rgba + static_cast<std::size_t>(row) * w * 4, static_cast<std::size_t>(w) * 4,
                    atlas.data() + static_cast<std::size_t>(at->second + row) * kAtlasPitch +
                        static_cast<std::size_t>(at->first) * 4);
    uploadRegion(at->first, at->second, w, h);
    return render::TextureRegion{atlasTexture, at->first, at->second, w, h, kAtlasSize, kAtlasSize};
}

std::optional<std::pair<float, float>> Font::solidTexel() const {
    if (solidTried) return solid;
    solidTried = true;
    // A 3 x 3 block sampled at its middle stays white under nearest and linear filtering.
    constexpr int kSide = 3;
    const auto at = place(kSide, kSide);
    if (!at) return solid;
    for (int row = 0; row < kSide; ++row)
        for (int col = 0; col < kSide; ++col)
            atlas[static_cast<std::size_t>(at->second + row) * kAtlasPitch + static_cast<std::size_t>(at->first + col) * 4 +
                  3] = 255;
    uploadRegion(at->first, at->second, kSide, kSide);
    constexpr float kAtlas = kAtlasSize;
    solid = std::pair{(static_cast<float>(at->first) + 1.5f) / kAtlas, (static_cast<float>(at->second) + 1.5f) / kAtlas};
    return solid;
}

const Glyph& Font::glyph(std::uint32_t codePoint) const {
    if (const auto it = glyphs.find(codePoint); it != glyphs.end()) return it->second;

    Glyph g;
    const int index = stbtt_FindGlyphIndex(info.get(), static_cast<int>(codePoint));
    if (!stbtt_IsGlyphEmpty(info.get(), index)) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(info.get(), index, scale, scale, &x0, &y0, &x1, &y1);
        g = {0, 0, x1 - x0, y1 - y0, x0, y0};
        if (g.w > 0 && g.h > 0) {
            if (const auto at = place(g.w, g.h)) {
                bitmap.assign(static_cast<std::size_t>(g.w) * g.h, 0);
                stbtt_MakeGlyphBitmap(info.get(), bitmap.data(), g.w, g.h, g.w, scale, scale, index);
                for (int row = 0; row < g.h; ++row) {
                    std::uint8_t* dst = atlas.data() + static_cast<std::size_t>(at->second + row) * kAtlasPitch +
                                        static_cast<std::size_t>(at->first) * 4 + 3;
                    const std::uint8_t* src = bitmap.data() + static_cast<std::size_t>(row) * g.w;
                    for (int col = 0; col < g.w; ++col) dst[col * 4] = src[col];
                }
                g.x = at->first;
                g.y = at->second;
                uploadRegion(g.x, g.y, g.w, g.h);
            } else {
                g.x = g.y = g.w = g.h = 0;
            }
        }
    }
    return glyphs.emplace(codePoint, g).first->second;
}

// Kerning against the previous character (skipped when there is none, or it is U+0000) plus
// the advance of this one, in pixels.
float Font::advance(std::uint32_t previous, std::uint32_t codePoint) const {
    float result = 0;
    if (previous != 0)
        result += stbtt_GetCodepointKernAdvance(info.get(), static_cast<int>(previous), static_cast<int>(codePoint)) *
                  scale;
    int advanceWidth = 0, leftSideBearing = 0;
    stbtt_GetCodepointHMetrics(info.get(), static_cast<int>(codePoint), &advanceWidth, &leftSideBearing);
    return result + advanceWidth * scale;
}

const Glyph& Font::outlineGlyph(std::uint32_t codePoint) const {
    if (const auto it = outlines.find(codePoint); it != outlines.end()) return it->second;
    const Glyph& g = glyph(codePoint);
    Glyph o;
    if (g.w > 0) {
        o = {0, 0, g.w + 2, g.h + 2, g.xoff - 1, g.yoff - 1};
        if (const auto at = place(o.w, o.h)) {
            o.x = at->first;
            o.y = at->second;
            const auto coverage = [&](int gx, int gy) -> float {
                if (gx < 0 || gy < 0 || gx >= g.w || gy >= g.h) return 0.0f;
                return atlas[static_cast<std::size_t>(g.y + gy) * kAtlasPitch + static_cast<std::size_t>(g.x + gx) * 4 +
                             3] /
                       255.0f;
            };
            for (int row = 0; row < o.h; ++row) {
                for (int col = 0; col < o.w; ++col) {
                    // What is left uncovered after each shifted copy is drawn over the last.
                    float clear = 1.0f;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (dx != 0 || dy != 0) clear *= 1.0f - coverage(col - 1 - dx, row - 1 - dy);
                    atlas[static_cast<std::size_t>(o.y + row) * kAtlasPitch + static_cast<std::size_t>(o.x + col) * 4 +
                          3] = static_cast<std::uint8_t>(std::lround((1.0f - clear) * 255.0f));
                }
            }
            uploadRegion(o.x, o.y, o.w, o.h);
        } else {
            o = {};
        }
    }
    return outlines.emplace(codePoint, o).first->second;
}

render::Quad Font::glyphQuad(const Glyph& g, float pen, float baseline, std::uint32_t rgba) const {
    constexpr float kAtlas = kAtlasSize;
    render::Quad quad;
    quad.texture = atlasTexture;
    quad.x = std::round(pen) + static_cast<float>(g.xoff);
    quad.y = baseline + static_cast<float>(g.yoff);
    quad.w = static_cast<float>(g.w);
    quad.h = static_cast<float>(g.h);
    quad.u0 = static_cast<float>(g.x) / kAtlas;
    quad.v0 = static_cast<float>(g.y) / kAtlas;
    quad.u1 = static_cast<float>(g.x + g.w) / kAtlas;
    quad.v1 = static_cast<float>(g.y + g.h) / kAtlas;
    quad.colour = rgba;
    return quad;
}

// Calls emit(code point, pen, baseline) for every character of the line, pen unrounded.
template <typename Emit>
void Font::walk(std::string_view text, float x, float y, Emit&& emit) const {
    if (text.empty()) return;
    const float baseline = std::round(y) + static_cast<float>(ascentPx);
    float pen = std::round(x);
    std::uint32_t previous = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::uint32_t c = utf8Next(text, pos);
        if (previous != 0)
            pen += stbtt_GetCodepointKernAdvance(info.get(), static_cast<int>(previous), static_cast<int>(c)) * scale;
        emit(c, pen, baseline);
        int advanceWidth = 0, leftSideBearing = 0;
        stbtt_GetCodepointHMetrics(info.get(), static_cast<int>(c), &advanceWidth, &leftSideBearing);
        pen += advanceWidth * scale;
        previous = c;
    }
}

void Font::layout(std::string_view text, float x, float y, std::uint32_t rgba, std::vector<render::Quad>& out) const {
    walk(text, x, y, [&](std::uint32_t c, float pen, float baseline) {
        const Glyph& g = glyph(c);
        if (g.w > 0) out.push_back(glyphQuad(g, pen, baseline, rgba));
    });
}

void Font::layoutOutline(std::string_view text, float x, float y, std::uint32_t rgba,
                         std::vector<render::Quad>& out) const {
    static constexpr int kShifts[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    walk(text, x, y, [&](std::uint32_t c, float pen, float baseline) {
        const Glyph& g = glyph(c);
        if (g.w <= 0) return;
        const Glyph& o = outlineGlyph(c);
        if (o.w > 0) {
            out.push_back(glyphQuad(o, pen, baseline, rgba));
            return;
        }
        for (const auto& shift : kShifts) {
            render::Quad quad = glyphQuad(g, pen, baseline, rgba);
            quad.x += static_cast<float>(shift[0]);
            quad.y += static_cast<float>(shift[1]);
            out.push_back(quad);
        }
    });
}

Size Font::measure(std::string_view text) const {
    float width = 0;
    std::uint32_t previous = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::uint32_t c = utf8Next(text, pos);
        width += advance(previous, c);
        previous = c;
    }
    return {std::ceil(width), static_cast<float>(lineHeightPx)};
}

}  // namespace talmire::ui
