/*
 * Loads TrueType faces with stb_truetype, checking first that the table directory lies inside the
 * bytes, and gives each face a scale from font units to pixels; fallback faces are rescaled to
 * match the own face's capital height. Each character is mapped to the first face that has it,
 * with ASCII lookups cached. Glyphs, outlines, images and the solid texel are rasterised or copied
 * on first use into a CPU-side RGBA atlas by the shelf packer `place`, and each new block is
 * uploaded to the texture once `attach` has created it. `walk` advances a pen with kerning and
 * advance widths to drive both layouts, and `measure` does the same arithmetic without touching
 * glyphs.
 */
#include "ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "core/Files.h"
#include "render/Renderer.h"
#include "ui/Utf8.h"

namespace talmire::ui {

namespace {

// Four bytes per RGBA texel, so a row of the 512-texel atlas is 2048 bytes.
constexpr int kAtlasPitch = Font::kAtlasSize * 4;
// Kerned pairs kept per face; text of many scripts asks for new pairs without end.
constexpr std::size_t kKernedPairsKept = 1 << 16;

// Big-endian, as TrueType stores its numbers; the caller makes sure both bytes exist.
std::uint32_t readU16(const std::string& b, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8) |
           static_cast<unsigned char>(b[at + 1]);
}

std::uint32_t readU32(const std::string& b, std::size_t at) { return (readU16(b, at) << 16) | readU16(b, at + 2); }

// stb_truetype trusts the table directory; make sure every table it lists lies inside the file
// before handing the bytes over.
bool tableDirectoryFits(const std::string& bytes, std::size_t offset) {
    // The offset table is 12 bytes, with the table count at byte 4, followed by one 16-byte record
    // per table.
    if (offset + 12 > bytes.size()) return false;
    const std::size_t tables = readU16(bytes, offset + 4);
    if (offset + 12 + tables * 16 > bytes.size()) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = offset + 12 + i * 16;
        // Offset and length are widened to 64 bits so that their sum cannot wrap; in 32 bits,
        // start 0xFFFFFFF0 plus length 0x20 would give 0x10 and pass.
        const std::uint64_t start = readU32(bytes, record + 8);
        const std::uint64_t length = readU32(bytes, record + 12);
        if (start + length > bytes.size()) return false;
    }
    return true;
}

}  // namespace

// On failure the error names the path: either the read failed or the bytes were not a usable font.
std::expected<std::unique_ptr<Font>, std::string> Font::open(const std::filesystem::path& path, float pixelHeight) {
    auto bytes = core::readFileBytes(path);
    if (!bytes) return std::unexpected("cannot open font " + path.string());
    auto font = fromBytes(std::move(*bytes), pixelHeight);
    if (!font) return std::unexpected(font.error() + ": " + path.string());
    return font;
}

std::expected<std::unique_ptr<Font::Face>, std::string> Font::openFace(std::string bytes, float pixelHeight) {
    const std::unexpected notAFont(std::string("not a TrueType font"));
    // A font needs at least the 12-byte offset table; a collection ("ttcf") also needs the offset
    // of its first font, held in bytes 12 to 15.
    if (bytes.size() < 12) return notAFont;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.compare(0, 4, "ttcf") == 0 && bytes.size() < 16) return notAFont;
    // Negative when the bytes carry no recognised font signature.
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !tableDirectoryFits(bytes, static_cast<std::size_t>(offset))) return notAFont;

    auto face = std::make_unique<Face>();
    face->info = std::make_unique<stbtt_fontinfo>();
    // The bytes move into the face before stbtt_InitFont, because stbtt_fontinfo keeps a pointer
    // into them; `data` is taken again since the moved string may hold its characters at a new
    // address.
    face->bytes = std::move(bytes);
    data = reinterpret_cast<const unsigned char*>(face->bytes.data());
    if (!stbtt_InitFont(face->info.get(), data, offset)) return notAFont;
    int ascender = 0, descender = 0, lineGap = 0;
    stbtt_GetFontVMetrics(face->info.get(), &ascender, &descender, &lineGap);
    // A zero ascender-to-descender span would make the scale below a division by zero.
    if (ascender - descender == 0) return notAFont;
    // With an ascender of 1900 units, a descender of -500 and a pixel height of 24, the scale is
    // 24 / 2400 = 0.01 pixels per unit.
    face->scale = pixelHeight / static_cast<float>(ascender - descender);
    face->kerned = face->info->kern != 0 || face->info->gpos != 0;
    return face;
}

std::expected<std::unique_ptr<Font>, std::string> Font::fromBytes(std::string bytes, float pixelHeight) {
    auto face = openFace(std::move(bytes), pixelHeight);
    if (!face) return std::unexpected(face.error());

    std::unique_ptr<Font> font(new Font());
    int ascender = 0, descender = 0, lineGap = 0;
    // The metrics are read again because openFace returns only the scale.
    stbtt_GetFontVMetrics((*face)->info.get(), &ascender, &descender, &lineGap);
    const float scale = (*face)->scale;
    font->pixels = pixelHeight;
    // With the numbers above the ascent is ceil(19) = 19 and, with a line gap of 0, the line
    // height is 24.
    font->ascentPx = static_cast<int>(std::ceil(ascender * scale));
    font->lineHeightPx = static_cast<int>(std::ceil((ascender - descender + lineGap) * scale));
    font->faces.push_back(std::move(*face));

    font->atlas.resize(static_cast<std::size_t>(kAtlasSize) * kAtlasPitch);
    // Every texel starts white and fully transparent; writing coverage into the alpha byte alone
    // then gives white ink that the quad colour tints.
    for (std::size_t i = 0; i < font->atlas.size(); i += 4) {
        font->atlas[i] = font->atlas[i + 1] = font->atlas[i + 2] = 255;
        font->atlas[i + 3] = 0;
    }
    return font;
}

std::expected<void, std::string> Font::addFallback(const std::filesystem::path& path) {
    auto bytes = core::readFileBytes(path);
    if (!bytes) return std::unexpected("cannot open font " + path.string());
    auto added = addFallbackBytes(std::move(*bytes));
    if (!added) return std::unexpected(added.error() + ": " + path.string());
    return {};
}

std::expected<void, std::string> Font::addFallbackBytes(std::string bytes) {
    // The face is opened at the font's pixel height, and that scale stands when either face lacks
    // an "H".
    auto face = openFace(std::move(bytes), pixels);
    if (!face) return std::unexpected(face.error());
    // Capitals of both faces stand equally tall, so a line that mixes them keeps one size.
    const int ownCap = capitalHeight(*faces.front()), fallbackCap = capitalHeight(**face);
    // With an own capital of 1400 units at scale 0.01 (14 pixels) and a fallback capital of 700,
    // the fallback's scale becomes 0.01 × 1400 / 700 = 0.02, which is also 14 pixels.
    if (ownCap > 0 && fallbackCap > 0) (*face)->scale = faces.front()->scale * ownCap / fallbackCap;
    faces.push_back(std::move(*face));
    // Cached ASCII mappings, including those that fell back to the missing glyph, are dropped so
    // that they are looked up again with the new face.
    asciiMapped.fill({});
    return {};
}

int Font::capitalHeight(const Face& face) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Without this check the box below would describe the missing glyph instead of "H".
    if (stbtt_FindGlyphIndex(face.info.get(), 'H') == 0) return 0;
    stbtt_GetCodepointBox(face.info.get(), 'H', &x0, &y0, &x1, &y1);
    // Font units have y growing upwards, so the box's top edge is the capital's height above the
    // baseline.
    return y1;
}

Font::Mapped Font::map(std::uint32_t codePoint) const {
    // An entry whose face is still null has not been looked up yet; findGlyph always returns a
    // face, so each ASCII character is looked up once.
    if (codePoint < asciiMapped.size()) {
        Mapped& known = asciiMapped[codePoint];
        if (known.face == nullptr) known = findGlyph(codePoint);
        return known;
    }
    return findGlyph(codePoint);
}

Font::Mapped Font::findGlyph(std::uint32_t codePoint) const {
    const int asked = static_cast<int>(codePoint);
    for (const auto& face : faces) {
        if (const int index = stbtt_FindGlyphIndex(face->info.get(), asked); index != 0) return {face.get(), index};
    }
    // When no face has the character, it maps to index 0 of the own face, its missing-glyph box.
    return {faces.front().get(), 0};
}

bool Font::covers(std::uint32_t codePoint) const { return map(codePoint).index != 0; }

Font::~Font() {
    if (renderer && atlasTexture != 0) renderer->destroyTexture(atlasTexture);
}

bool Font::attach(render::Renderer& target) {
    // Later calls keep the first renderer even when another is passed.
    if (renderer) return atlasTexture != 0;
    renderer = &target;
    atlasTexture = renderer->createTexture(kAtlasSize, kAtlasSize, 0);
    if (atlasTexture == 0) return false;
    // The full upload carries everything placed in the atlas before attaching; later additions go
    // up through uploadRegion.
    renderer->updateTexture(atlasTexture, 0, 0, kAtlasSize, kAtlasSize, atlas.data(), kAtlasPitch);
    return true;
}

void Font::uploadRegion(int x, int y, int w, int h) const {
    // Before attaching, changes stay in the CPU atlas until attach's full upload.
    if (renderer == nullptr || atlasTexture == 0) return;
    renderer->updateTexture(atlasTexture, x, y, w, h,
                            atlas.data() + static_cast<std::size_t>(y) * kAtlasPitch + static_cast<std::size_t>(x) * 4,
                            kAtlasPitch);
}

// Packs blocks left to right on shelves with a 1-pixel gap, starting at (1, 1). A 10-wide block at
// penX 505 would end at 516, past 512, so it opens a new shelf at x = 1, one pixel below the
// tallest block of the current one.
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
    // The shelf grows to its tallest block, which sets where the next shelf starts.
    shelfHeight = std::max(shelfHeight, h);
    return at;
}

std::optional<render::TextureRegion> Font::addImage(int w, int h, const std::uint8_t* rgba) {
    // Rows of the source are w × 4 bytes with no padding.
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
    // Set before placing, so a failed placement is also final and a full atlas is not tried again.
    if (solidTried) return solid;
    solidTried = true;
    // A 3 x 3 block sampled at its middle stays white under nearest and linear filtering.
    constexpr int kSide = 3;
    const auto at = place(kSide, kSide);
    if (!at) return solid;
    // Only alpha is raised; the texels are already white.
    for (int row = 0; row < kSide; ++row)
        for (int col = 0; col < kSide; ++col)
            atlas[static_cast<std::size_t>(at->second + row) * kAtlasPitch + static_cast<std::size_t>(at->first + col) * 4 +
                  3] = 255;
    uploadRegion(at->first, at->second, kSide, kSide);
    constexpr float kAtlas = kAtlasSize;
    // The block's middle lies 1.5 texels from its corner; a block at (100, 40) gives u = 101.5 /
    // 512 and v = 41.5 / 512.
    solid = std::pair{(static_cast<float>(at->first) + 1.5f) / kAtlas, (static_cast<float>(at->second) + 1.5f) / kAtlas};
    return solid;
}

const Glyph& Font::glyph(std::uint32_t codePoint) const {
    // Returned references stay valid, because an unordered_map does not move its elements when it
    // rehashes.
    if (const auto it = glyphs.find(codePoint); it != glyphs.end()) return it->second;

    Glyph g;
    const Mapped mapped = map(codePoint);
    const stbtt_fontinfo* info = mapped.face->info.get();
    const float scale = mapped.face->scale;
    // Empty glyphs such as a space keep w = 0 and are cached like the rest, so they still advance
    // but never touch the atlas.
    if (!stbtt_IsGlyphEmpty(info, mapped.index)) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(info, mapped.index, scale, scale, &x0, &y0, &x1, &y1);
        // The bitmap box is relative to the pen on the baseline with y growing downwards, which
        // gives xoff and yoff directly.
        g = {0, 0, x1 - x0, y1 - y0, x0, y0};
        if (g.w > 0 && g.h > 0) {
            if (const auto at = place(g.w, g.h)) {
                // One coverage byte per pixel, with a row stride of g.w.
                bitmap.assign(static_cast<std::size_t>(g.w) * g.h, 0);
                stbtt_MakeGlyphBitmap(info, bitmap.data(), g.w, g.h, g.w, scale, scale, mapped.index);
                for (int row = 0; row < g.h; ++row) {
                    std::uint8_t* dst = atlas.data() + static_cast<std::size_t>(at->second + row) * kAtlasPitch +
                                        static_cast<std::size_t>(at->first) * 4 + 3;
                    const std::uint8_t* src = bitmap.data() + static_cast<std::size_t>(row) * g.w;
                    // Coverage goes into every fourth byte, the alpha of each RGBA texel.
                    for (int col = 0; col < g.w; ++col) dst[col * 4] = src[col];
                }
                g.x = at->first;
                g.y = at->second;
                uploadRegion(g.x, g.y, g.w, g.h);
            } else {
                // With no room the glyph is cached with w = 0, so it keeps drawing as nothing
                // while it still advances.
                g.x = g.y = g.w = g.h = 0;
            }
        }
    }
    return glyphs.emplace(codePoint, g).first->second;
}

// Kerning applies between two glyphs of one face, so none after a glyph of another face, at the
// start of the line or after U+0000.
float Font::kerning(const Mapped& previous, const Mapped& current) const {
    // The default Mapped has a null face, so it never matches the current glyph and gives no
    // kerning.
    if (previous.face != current.face || !current.face->kerned) return 0;
    // Glyph indices are 16-bit in TrueType.
    const auto pair = static_cast<std::uint32_t>(previous.index & 0xffff) << 16 |
                      static_cast<std::uint32_t>(current.index & 0xffff);
    std::unordered_map<std::uint32_t, float>& kept = current.face->kerning;
    if (const auto it = kept.find(pair); it != kept.end()) return it->second;
    const float kern =
        stbtt_GetGlyphKernAdvance(current.face->info.get(), previous.index, current.index) * current.face->scale;
    // Once the map is full, new pairs are computed on every call instead of being stored.
    if (kept.size() < kKernedPairsKept) kept.emplace(pair, kern);
    return kern;
}

float Font::advanceWidth(const Mapped& glyph) const {
    int advance = 0, leftSideBearing = 0;
    stbtt_GetGlyphHMetrics(glyph.face->info.get(), glyph.index, &advance, &leftSideBearing);
    // The advance is unrounded; pen positions are rounded only when a quad is made.
    return advance * glyph.face->scale;
}

const Glyph& Font::outlineGlyph(std::uint32_t codePoint) const {
    // Outlines have their own cache, since a code point can have both a glyph and an outline in
    // the atlas.
    if (const auto it = outlines.find(codePoint); it != outlines.end()) return it->second;
    const Glyph& g = glyph(codePoint);
    Glyph o;
    // A glyph without a bitmap gets no outline, and the w = 0 entry is cached.
    if (g.w > 0) {
        // One pixel larger on every side, with its offsets moved one pixel up and left, so that it
        // lines up with the glyph it surrounds.
        o = {0, 0, g.w + 2, g.h + 2, g.xoff - 1, g.yoff - 1};
        if (const auto at = place(o.w, o.h)) {
            o.x = at->first;
            o.y = at->second;
            // Reads the glyph's own coverage from the atlas alpha; pixels outside the glyph count
            // as uncovered.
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
            // A zero-width outline tells layoutOutline to draw the eight shifted glyph quads
            // instead.
            o = {};
        }
    }
    return outlines.emplace(codePoint, o).first->second;
}

render::Quad Font::glyphQuad(const Glyph& g, float pen, float baseline, std::uint32_t rgba) const {
    constexpr float kAtlas = kAtlasSize;
    render::Quad quad;
    quad.texture = atlasTexture;
    // Only the glyph's placement is rounded, so bitmaps sit on whole pixels while the pen keeps
    // its fractional advance; the baseline passed in is already whole.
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
    // The baseline lies ascentPx below the rounded top of the line.
    const float baseline = std::round(y) + static_cast<float>(ascentPx);
    float pen = std::round(x);
    Mapped previous;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::uint32_t c = utf8Next(text, pos);
        const Mapped current = map(c);
        pen += kerning(previous, current);
        emit(c, pen, baseline);
        pen += advanceWidth(current);
        previous = c == 0 ? Mapped{} : current;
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
    // The eight neighbouring one-pixel shifts; the centre is left out because the glyph itself is
    // drawn over the outline.
    static constexpr int kShifts[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    walk(text, x, y, [&](std::uint32_t c, float pen, float baseline) {
        const Glyph& g = glyph(c);
        // Glyphs that draw nothing also get no outline.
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

// Uses the same kerning and advance sums as walk, so the width matches the laid-out pen; two
// advances of 6.4 give 12.8, which is reported as 13.
Size Font::measure(std::string_view text) const {
    float width = 0;
    Mapped previous;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::uint32_t c = utf8Next(text, pos);
        const Mapped current = map(c);
        width += kerning(previous, current) + advanceWidth(current);
        previous = c == 0 ? Mapped{} : current;
    }
    return {std::ceil(width), static_cast<float>(lineHeightPx)};
}

}  // namespace talmire::ui
