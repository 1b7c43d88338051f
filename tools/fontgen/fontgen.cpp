// Glyph data generator for the built-in fonts.
//
//   qv_fontgen <DejaVuSans.ttf> <output directory>
//
// Renders the 97 glyphs of the built-in fonts (code points 32..126, U+2212 minus sign,
// U+00B0 degree sign) with FreeType as 8-bit anti-aliased coverage, unhinted,
// for the five fonts, and writes one C++ source per font,
// <output directory>/font_data_<n>.cpp, in the stored form the programs decode:
// metrics and advances as binary tables, the coverage bytes as one text of
// lower-case hexadecimal digits. The output depends only on the font file and
// the FreeType build; running it twice gives the same bytes (CTest
// fonts.regenerate compares it with the committed plot/font_data_<n>.cpp).
//
// Only this tool links FreeType; the programs never do.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct FontParams {
    int pixelSize;   // FreeType pixel size (em in pixels)
    int lineHeight;  // forced table metrics
    int ascent;
    int pointSize;
};

// Fonts 0..4: 10, 12, 6, 5 and 9 pt at 300 dpi.
const FontParams kFontParams[5] = {
    {42, 42, 39, 10},
    {50, 50, 47, 12},
    {25, 25, 24, 6},
    {21, 21, 20, 5},
    {38, 38, 36, 9},
};

constexpr int kGlyphCount = 97;
constexpr int kAdvanceCount = 100;
constexpr int kMargin = 2;  // blank pixels round the text buffer of drawText

uint32_t codePointOfGlyph(int index) {
    if (index < 95) return uint32_t(32 + index);
    return index == 95 ? 0x2212u : 0x00B0u;
}

struct Glyph {
    int width = 0, height = 0, xBearing = 0, yOffset = 0;
    float advance = 0.0f;
    std::vector<uint8_t> bytes;  // width * height, row after row
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "qv_fontgen: %s\n", message.c_str());
    std::exit(1);
}

// Renders one glyph and trims all-zero border rows and columns.
Glyph renderGlyph(FT_Face face, uint32_t codePoint) {
    FT_UInt gi = FT_Get_Char_Index(face, codePoint);
    if (gi == 0) fail("font has no glyph for U+" + std::to_string(codePoint));
    if (FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        fail("FT_Load_Glyph failed for U+" + std::to_string(codePoint));
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        fail("FT_Render_Glyph failed for U+" + std::to_string(codePoint));
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.num_grays != 256)
        fail("unexpected bitmap mode for U+" + std::to_string(codePoint));

    Glyph g;
    // Pen advance in pixels: the unhinted advance (16.16), kept to 1/64 pixel.
    g.advance = float(std::lround(double(slot->linearHoriAdvance) / 1024.0) / 64.0);

    const int w = int(bm.width), h = int(bm.rows);
    auto at = [&](int col, int row) -> uint8_t {
        const unsigned char* rowPtr = bm.pitch >= 0
            ? bm.buffer + std::ptrdiff_t(row) * bm.pitch
            : bm.buffer + std::ptrdiff_t(h - 1 - row) * (-bm.pitch);
        return rowPtr[col];
    };
    int minC = w, maxC = -1, minR = h, maxR = -1;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (at(c, r) != 0) {
                if (c < minC) minC = c;
                if (c > maxC) maxC = c;
                if (r < minR) minR = r;
                if (r > maxR) maxR = r;
            }
    if (maxC < 0) return g;  // blank: no bitmap, bearing and offset 0
    g.width = maxC - minC + 1;
    g.height = maxR - minR + 1;
    g.xBearing = slot->bitmap_left + minC;
    g.yOffset = -slot->bitmap_top + minR;
    g.bytes.reserve(size_t(g.width) * size_t(g.height));
    for (int r = minR; r <= maxR; ++r)
        for (int c = minC; c <= maxC; ++c) g.bytes.push_back(at(c, r));
    return g;
}

std::string glyphComment(int index) {
    uint32_t cp = codePointOfGlyph(index);
    char buf[64];
    if (cp == 0x2212u)
        std::snprintf(buf, sizeof buf, "U+2212 minus sign");
    else if (cp == 0x00B0u)
        std::snprintf(buf, sizeof buf, "U+00B0 degree sign");
    else if (cp == 32)
        std::snprintf(buf, sizeof buf, "U+0020 blank");
    else if (cp == '\\')
        std::snprintf(buf, sizeof buf, "U+005C backslash");  // a '\\' would continue the comment
    else
        std::snprintf(buf, sizeof buf, "U+%04X '%c'", unsigned(cp), char(cp));
    return buf;
}

std::string formatFloat(float v) {
    // Advances are multiples of 1/64 below 2^17, so 9 significant digits are exact.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    std::string s = buf;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

void writeFont(FT_Face face, int fontIndex, const std::string& path) {
    const FontParams& params = kFontParams[fontIndex];
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(params.pixelSize)) != 0) fail("FT_Set_Pixel_Sizes failed");

    std::vector<Glyph> glyphs;
    std::vector<int> offsets;
    size_t total = 0;
    for (int i = 0; i < kGlyphCount; ++i) {
        Glyph g = renderGlyph(face, codePointOfGlyph(i));
        // drawText lays glyphs into a text buffer with a 2-pixel margin. A glyph
        // reaching further left of its pen (the hook of "J" at 42 and 50 px) is
        // moved right to the margin rather than losing its left column.
        if (g.width > 0 && g.xBearing < -kMargin) g.xBearing = -kMargin;
        if (g.width > 0 && (-g.yOffset > params.ascent + kMargin || g.yOffset + g.height > params.pointSize + kMargin ||
                            double(g.xBearing + g.width) > double(g.advance) + kMargin))
            fail("glyph " + glyphComment(i) + " does not fit the text buffer of font " + std::to_string(fontIndex));
        glyphs.push_back(std::move(g));
        offsets.push_back(int(total));
        total += glyphs.back().bytes.size();
    }

    std::string out;
    char buf[256];
    out += "// Generated by tools/fontgen (qv_fontgen) from DejaVu Sans (DejaVuSans.ttf, fonts-dejavu-core;\n"
           "// licence in tools/fontgen/LICENSE-DejaVu.txt). Do not edit; regenerate instead.\n";
    std::snprintf(buf, sizeof buf,
                  "// Font %d (%d pt at 300 dpi): pixel size %d, lineHeight %d, ascent %d, pointSize %d;\n"
                  "// %d glyphs, %zu coverage bytes.\n",
                  fontIndex, params.pointSize, params.pixelSize, params.lineHeight, params.ascent,
                  params.pointSize, kGlyphCount, total);
    out += buf;
    out += "#include \"plot/fonts.h\"\n\nnamespace qv {\nnamespace {\n\n";
    out += "// Coverage bytes of all glyphs, two lower-case hex digits per byte, high digit first.\n";
    out += "const char kBitmapHex[] =\n";
    static const char kDigits[] = "0123456789abcdef";
    std::string line;
    constexpr size_t kBytesPerLine = 60;
    size_t inLine = 0;
    for (const Glyph& g : glyphs)
        for (uint8_t b : g.bytes) {
            line += kDigits[b >> 4];
            line += kDigits[b & 15];
            if (++inLine == kBytesPerLine) {
                out += "    \"" + line + "\"\n";
                line.clear();
                inLine = 0;
            }
        }
    if (!line.empty() || total == 0) out += "    \"" + line + "\"\n";
    out += "    ;\n\n}  // namespace\n\n";

    std::snprintf(buf, sizeof buf, "const FontData kFontData%d = {\n    %d, %d, %d,\n    {\n", fontIndex,
                  params.lineHeight, params.ascent, params.pointSize);
    out += buf;
    for (int i = 0; i < kGlyphCount; ++i) {
        const Glyph& g = glyphs[size_t(i)];
        std::snprintf(buf, sizeof buf, "        {%d, %d, %d, %d, %d},  // %s\n", offsets[size_t(i)], g.width,
                      g.height, g.xBearing, g.yOffset, glyphComment(i).c_str());
        out += buf;
    }
    out += "    },\n    {\n";
    for (int i = 0; i < kAdvanceCount; i += 8) {
        out += "       ";
        for (int k = i; k < i + 8 && k < kAdvanceCount; ++k)
            out += " " + formatFloat(k < kGlyphCount ? glyphs[size_t(k)].advance : 0.0f) + ",";
        out += "\n";
    }
    std::snprintf(buf, sizeof buf, "    },\n    kBitmapHex,\n    %zu,\n};\n\n}  // namespace qv\n", total * 2);
    out += buf;

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("can not open " + path);
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) fail("can not write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qv_fontgen <DejaVuSans.ttf> <output directory>\n");
        return 2;
    }
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0) fail("FT_Init_FreeType failed");
    FT_Face face;
    if (FT_New_Face(lib, argv[1], 0, &face) != 0) fail(std::string("can not load font ") + argv[1]);
    for (int i = 0; i < 5; ++i) writeFont(face, i, std::string(argv[2]) + "/font_data_" + std::to_string(i) + ".cpp");
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
