#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "render/Quad.h"
#include "render/TextureRegion.h"
#include "ui/Geometry.h"

struct stbtt_fontinfo;

namespace talmire::render {
class Renderer;
}

namespace talmire::ui {

// A glyph's place in the atlas. xoff and yoff place the bitmap's top-left relative to the pen
// on the baseline (y grows downwards). A glyph with w = 0 draws nothing but still advances.
struct Glyph {
    int x = 0, y = 0;
    int w = 0, h = 0;
    int xoff = 0, yoff = 0;
};

// A TrueType font at one pixel height, with fallback faces for the characters its own face
// lacks: each character is drawn and measured from the first face that has it, so a line mixes
// faces glyph by glyph (kerning applies within a face). Glyphs are rasterised on first use into
// a 512 x 512 white RGBA atlas (coverage in alpha) and kept for the font's lifetime. The atlas also holds
// the UI art and an opaque white texel for untextured fills, so that a widget tree draws from
// one texture in a handful of batches. Once the font is attached, whatever is added to the atlas
// goes into its texture at once, so text laid out into any draw list shows in the frame that
// submits it. The renderer it is attached to must outlive it. Main thread only.
class Font {
public:
    static constexpr int kAtlasSize = 512;

    static std::expected<std::unique_ptr<Font>, std::string> open(const std::filesystem::path& path,
                                                                  float pixelHeight);
    static std::expected<std::unique_ptr<Font>, std::string> fromBytes(std::string bytes, float pixelHeight);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Creates and uploads the atlas texture; false when it cannot be created. Only the first
    // call does anything; later calls answer whether there is a texture.
    bool attach(render::Renderer& renderer);

    // Adds a face tried, after the font's own and those added before it, for characters they
    // lack; it is scaled so that its capitals stand as tall as the own face's, and drawn on the
    // font's baseline. Add fallbacks before the first text is drawn: glyphs already cached keep
    // their face.
    std::expected<void, std::string> addFallback(const std::filesystem::path& path);
    std::expected<void, std::string> addFallbackBytes(std::string bytes);
    // Whether some face has a glyph for the character; one none has draws as the own face's
    // missing-glyph box.
    bool covers(std::uint32_t codePoint) const;

    // Copies an RGBA image (rows of w * 4 bytes) into the atlas for the font's lifetime and
    // returns where it lies; none when it does not fit.
    std::optional<render::TextureRegion> addImage(int w, int h, const std::uint8_t* rgba);
    // Texture coordinates of the middle of an opaque white block, made on first use; a quad
    // with all four corners there draws in its colour alone. None when the atlas is full.
    std::optional<std::pair<float, float>> solidTexel() const;

    // Rasterising is a cache fill, so these work on a const font.
    const Glyph& glyph(std::uint32_t codePoint) const;
    // The glyph's coverage grown by one pixel all round, as the eight one-pixel shifts of it
    // drawn over each other would cover: one quad draws a glyph's outline. w = 0 when the
    // atlas had no room.
    const Glyph& outlineGlyph(std::uint32_t codePoint) const;
    // Appends one quad per visible glyph; (x, y) is the top-left of the line.
    void layout(std::string_view text, float x, float y, std::uint32_t rgba, std::vector<render::Quad>& out) const;
    // The outlines of the glyphs `layout` gives for the same text and place: one quad per
    // glyph, or the eight shifted glyph quads where the outline did not fit the atlas.
    void layoutOutline(std::string_view text, float x, float y, std::uint32_t rgba,
                       std::vector<render::Quad>& out) const;
    // Width rounded up and the line height. Touches no glyph and no texture.
    Size measure(std::string_view text) const;

    int lineHeight() const { return lineHeightPx; }
    int ascent() const { return ascentPx; }
    int texture() const { return atlasTexture; }
    float pixelHeight() const { return pixels; }
    const std::vector<std::uint8_t>& atlasPixels() const { return atlas; }

private:
    struct Face {
        std::string bytes;
        std::unique_ptr<stbtt_fontinfo> info;
        float scale = 0;
        bool kerned = false;  // has a kerning table; stb_truetype reads GPOS pairs slowly
        // Kerning in pixels by the pair's glyph indices, the first in the upper half; bounded.
        mutable std::unordered_map<std::uint32_t, float> kerning;
    };
    // A character's glyph in the face that draws it; index 0 is the own face's missing glyph.
    struct Mapped {
        const Face* face = nullptr;
        int index = 0;
    };

    Font() = default;
    static std::expected<std::unique_ptr<Face>, std::string> openFace(std::string bytes, float pixelHeight);
    // The top of "H" in font units; 0 when the face has none.
    static int capitalHeight(const Face& face);
    Mapped map(std::uint32_t codePoint) const;
    Mapped findGlyph(std::uint32_t codePoint) const;
    float kerning(const Mapped& previous, const Mapped& current) const;
    float advanceWidth(const Mapped& glyph) const;
    template <typename Emit>
    void walk(std::string_view text, float x, float y, Emit&& emit) const;
    render::Quad glyphQuad(const Glyph& g, float penX, float baseline, std::uint32_t rgba) const;
    // The top-left of a free w x h place on the atlas's shelves, taken; none when it is full.
    std::optional<std::pair<int, int>> place(int w, int h) const;
    // Copies a w x h block of the atlas into its texture, once there is one.
    void uploadRegion(int x, int y, int w, int h) const;

    std::vector<std::unique_ptr<Face>> faces;  // the own face first, then the fallbacks in order
    // The faces' glyphs of the ASCII characters, found on first use (face null until then).
    mutable std::array<Mapped, 128> asciiMapped{};
    float pixels = 0;
    int ascentPx = 0;
    int lineHeightPx = 0;
    mutable std::unordered_map<std::uint32_t, Glyph> glyphs;
    mutable std::unordered_map<std::uint32_t, Glyph> outlines;
    mutable std::vector<std::uint8_t> atlas;
    mutable int penX = 1, penY = 1;
    mutable int shelfHeight = 0;
    mutable std::optional<std::pair<float, float>> solid;
    mutable bool solidTried = false;
    mutable std::vector<std::uint8_t> bitmap;  // one glyph's coverage while it is copied in
    render::Renderer* renderer = nullptr;
    int atlasTexture = 0;
};

}  // namespace talmire::ui
