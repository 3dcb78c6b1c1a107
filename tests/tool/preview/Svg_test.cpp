// The SVG writer: well formed whatever the texts hold, and the picture right when rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "helpers/Utf8.h"
#include "tests/TestUtil.h"
#include "tool/Unit1.h"
#include "tool/preview/Svg.h"

namespace {

// The header before the body sets layer, colour 1 and line type 1, so a test states only what it
// changes. The caller owns jg and can add entities to it afterwards, then build a second list.
TDisplayList Build(TJGdata& jg, const std::string& body) {
    jg.ReadTempBytes("\xEF\xBB\xBFhq\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n" + body);
    return TDisplayList::Build(jg);
}

bool IsNameChar(char c) {
    // Bytes above 0x7F are negative where char is signed, and isalnum is undefined for those,
    // hence the cast.
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' || c == '_' || c == '.';
}

// A small check of well-formedness: tags nest, attribute values are quoted, '<' only opens a
// tag and '&' only starts one of XML's references; the bytes are valid UTF-8. Empty when
// fine, else what is wrong and where.
std::string XmlProblem(const std::string& s) {
    std::string decoded;
    std::u16string text;
    Utf8DecodeAppend(s, text);
    Utf8EncodeAppend(text, decoded);
    // Decoding and encoding again must give back the same bytes, so a sequence the decoder has to
    // replace or drop shows up as a difference.
    if (decoded != s) return "not UTF-8";
    std::vector<std::string> open;
    // On success i is left on the closing ';', so the caller's own ++ steps past it; on failure i
    // stays on the '&' for the message.
    const auto reference = [&](size_t& i) {
        for (const char* r : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
            if (s.compare(i, std::strlen(r), r) == 0) { i += std::strlen(r) - 1; return true; }
        if (s.compare(i, 2, "&#") == 0) {
            const size_t end = s.find(';', i);
            // The limit of 10 keeps an unrelated ';' further on from counting. The longest plain
            // decimal reference, &#1114111;, has its ';' 9 places after the '&'.
            if (end != std::string::npos && end - i <= 10) { i = end; return true; }
        }
        return false;
    };
    size_t i = 0;
    // The declaration is stepped over because '?' is no name character and would be reported as a
    // raw '<'.
    if (s.rfind("<?xml", 0) == 0) i = s.find("?>") + 2;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '&' && !reference(i)) return "raw & at " + std::to_string(i);
        // Stricter than XML, which allows a bare '>' in text: the writer is expected to escape it
        // too.
        if (c == '>') return "raw > outside a tag at " + std::to_string(i);
        if (c != '<') continue;
        const bool closing = s[i + 1] == '/';
        size_t k = i + 1 + closing;
        std::string name;
        while (k < s.size() && IsNameChar(s[k])) name += s[k++];
        // Comments, CDATA and DOCTYPE begin with '!', so they end here as well; such markup may
        // only appear escaped, as text.
        if (name.empty()) return "raw < at " + std::to_string(i);
        bool selfClosing = false;
        while (k < s.size() && s[k] != '>') {
            // Quoted values are consumed whole, so a '>' or "/>" inside one neither ends the tag
            // nor marks it self-closing.
            if (s[k] == '"') {   // attribute value
                for (++k; k < s.size() && s[k] != '"'; ++k) {
                    if (s[k] == '<') return "< in an attribute at " + std::to_string(k);
                    if (s[k] == '&' && !reference(k)) return "raw & in an attribute at " + std::to_string(k);
                }
            } else if (s[k] == '/' && s[k + 1] == '>') {
                selfClosing = true;
            } else if (s[k] == '\'' || s[k] == '<') {
                return "unexpected character in a tag at " + std::to_string(k);
            }
            ++k;
        }
        // An unterminated attribute leaves k one past the size after the ++k above, so the test is
        // >= and not ==.
        if (k >= s.size()) return "unclosed tag";
        if (closing) {
            if (open.empty() || open.back() != name) return "</" + name + "> closes nothing open";
            open.pop_back();
        } else if (!selfClosing) {
            open.push_back(name);
        }
        // i rests on the tag's '>', and the loop's ++ moves beyond it; otherwise it would be
        // reported as a raw one.
        i = k;
    }
    return open.empty() ? "" : "<" + open.back() + "> never closed";
}

bool HaveTool(const char* tool) {
#ifdef _WIN32
    (void)tool;
    return false;
#else
    // The shell's "command -v" exits with 0 only when it finds the tool, and its output is
    // discarded.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
#endif
}

}  // namespace

TEST(Svg, WellFormedWhateverTheTextsHold) {
    TJGdata jg;
    const TDisplayList list = Build(jg, "cn0 2 2 0 2\r\nch 0 0 1 0 \"a & b < c > d \"quoted\" 'single'\r\n"
                                        "cn\"$<Font \"with' <quotes> & more>\r\n"
                                        "ch 0 5 1 0 \"]]> <!-- --> <![CDATA[ &amp; &#0;\r\n"
                                        "ch 0 10 0 1 \"\r\n");
    jg.A_Mjs(0, 2, 2, 0, 3, 0);
    // XML 1.0 allows the tab but not the other four controls, nor 0xFFFE and 0xFFFF. 0xD800 and
    // 0xDC00 are halves of surrogate pairs without a partner, while 0xD83D 0xDE00 is a complete
    // pair.
    const std::u16string nasty = {u'x', 0x01, 0x08, 0x0B, 0x1F, u'\t', u'y', 0xD800, u'z', 0xDC00, 0xFFFE,
                                  0xFFFF, 0xD83D, 0xDE00, u'&'};
    jg.A_Text(0, 0, 20, 1, 0, nasty);
    jg.A_Text(0, 0, 30, 1, 0, UnicodeString(10000, u'<'));
    TDisplayList withNasty = TDisplayList::Build(jg);
    const std::string svg = SvgOf(withNasty, withNasty.PaletteBefore());
    EXPECT_EQ(XmlProblem(svg), "");
    EXPECT_NE(svg.find("a &amp; b &lt; c &gt; d &quot;quoted&quot; &apos;single&apos;"), std::string::npos);
    EXPECT_NE(svg.find("x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD&#9;y"), std::string::npos);   // controls replaced
    EXPECT_NE(svg.find("\xF0\x9F\x98\x80"), std::string::npos);   // a proper pair stays (U+1F600)
    // The first list was built before the two A_Text calls, so it gives the count to compare with.
    EXPECT_EQ(list.texts.size() + 2, withNasty.texts.size());
    size_t texts = 0;
    // The trailing space matches opening tags only, and a text cannot add a match because its '<'
    // is escaped.
    for (size_t p = 0; (p = svg.find("<text ", p)) != std::string::npos; ++p) ++texts;
    EXPECT_EQ(texts, withNasty.texts.size());

    if (HaveTool("xmllint")) {
        testutil::TempDir dir;
        testutil::WriteBytes(dir / "nasty.svg", svg);
        EXPECT_EQ(std::system(("xmllint --noout '" + (dir / "nasty.svg").string() + "'").c_str()), 0);
    }
}

TEST(Svg, ViewBoxIsTheExtentOnPaperAndRunsShareAnElement) {
    TJGdata jg;
    const TDisplayList list = Build(jg, "10 20 110 70\r\n10 70 110 20\r\nlc2\r\n10 20 10 70\r\nlc1\r\n50 50 60 60\r\n");
    const std::string svg = SvgOf(list, list.PaletteBefore(), {200, 1});
    // The extent is x 10 to 110 and y 20 to 70. With y negated the top edge is -70, and 200 pixels
    // for 100 units makes the height 50 * 2 = 100.
    EXPECT_NE(svg.find("width=\"200\" height=\"100\" viewBox=\"10 -70 100 50\""), std::string::npos) << svg;
    // colour 1, colour 2, colour 1 again: three elements for four lines
    size_t paths = 0;
    for (size_t p = 0; (p = svg.find("<path ", p)) != std::string::npos; ++p) ++paths;
    // SVG paints in document order, so the last line cannot join the first colour 1 path without
    // slipping beneath the colour 2 line.
    EXPECT_EQ(paths, 3u);
    EXPECT_NE(svg.find("M10 -20L110 -70 M10 -70L110 -20"), std::string::npos);   // y turned downwards
}

TEST(Svg, SavedAtomicallyOrNotAtAll) {
    TJGdata jg;
    const TDisplayList list = Build(jg, "0 0 1 1\r\n");
    testutil::TempDir dir;
    EXPECT_TRUE(SaveSvg(dir.File("a.svg"), list, list.PaletteBefore()));
    EXPECT_EQ(testutil::ReadBytes(dir / "a.svg"), SvgOf(list, list.PaletteBefore()));
    EXPECT_FALSE(SaveSvg(dir.File("missing/a.svg"), list, list.PaletteBefore()));
    EXPECT_FALSE(SaveSvg(dir.Dir(), list, list.PaletteBefore()));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) { (void)e; ++files; }
    // Only a.svg remains, so neither failed save left a partial or temporary file in the
    // directory.
    EXPECT_EQ(files, 1);
}

TEST(SvgRaster, RenderedPixelsShowTheNewColoursWhereTheEntitiesAre) {
#ifdef _WIN32
    GTEST_SKIP() << "rendered by the native build only";
#else
    if (!HaveTool("convert")) GTEST_SKIP() << "no ImageMagick convert";
    // Paper 0-100 mm both ways (two points fix the corners), drawn 100 pixels square with lines
    // 8 pixels thick: a line of colour 1 on layer 0/0 at y 80, which the table turns into 8; a
    // line of colour 3 on layer 0/1 at y 20, left alone; on layer 0/2 a solid of the arbitrary colour (RGB
    // 10, 200, 30) that keeps it with "任意色" off.
    TJGdata jg;
    // The solid's colour number packs red lowest: 10 + 200 * 256 + 30 * 65536 = 2017290.
    const TDisplayList list = Build(jg, "pt 0 0\r\npt 100 100\r\n10 80 90 80\r\nly1\r\nlc3\r\n10 20 90 20\r\n"
                                        "ly2\r\nlc10 2017290\r\nsl 60 40 90 40 90 60 60 60\r\n");
    TLayerTable table;
    table.lay[0][0] = 8;
    table.lay[0][2] = 5;   // the solid's layer: not converted without "任意色"
    TRecolourOptions options;
    // With solids converted in general, the solid can keep its colour only because of the
    // arbitrary colour option.
    options.solids = true;
    const auto palette = list.Palette(table.lay, options);
    testutil::TempDir dir;
    // At 100 pixels for 100 mm, a pixel's column is its x and its row is 100 - y, so the line at y
    // 80 is centred on row 20.
    ASSERT_TRUE(SaveSvg(dir.File("p.svg"), list, palette, {100, 8}));
    // A depth of 8 gives one byte per channel, which the header and size checks below rely on.
    const std::string cmd = "convert '" + (dir / "p.svg").string() + "' -depth 8 'ppm:" + (dir / "p.ppm").string() +
                            "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "convert cannot render SVG (is librsvg2-bin installed?)";
    const std::string ppm = testutil::ReadBytes(dir / "p.ppm");
    ASSERT_EQ(ppm.rfind("P6\n100 100\n255\n", 0), 0u) << ppm.substr(0, 20);
    const size_t header = std::string("P6\n100 100\n255\n").size();
    ASSERT_EQ(ppm.size(), header + 100 * 100 * 3);
    const auto pixel = [&](int x, int y) {
        // Rows run from the top, three bytes a pixel: (50, 20) starts (20 * 100 + 50) * 3 = 6150
        // bytes after the header.
        const size_t at = header + static_cast<size_t>(y * 100 + x) * 3;
        return std::vector<int>{static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
                                static_cast<unsigned char>(ppm[at + 2])};
    };
    // The samples lie well inside the 8 pixel lines and the solid, clear of blended edge pixels.
    EXPECT_EQ(pixel(50, 20), (std::vector<int>{255, 0, 128}));    // colour 8 at the top (y up)
    EXPECT_EQ(pixel(30, 80), (std::vector<int>{0, 192, 0}));      // colour 3 below, as it was
    EXPECT_EQ(pixel(75, 50), (std::vector<int>{10, 200, 30}));    // the solid's own colour
    EXPECT_EQ(pixel(30, 50), (std::vector<int>{255, 255, 255}));  // white paper between
    EXPECT_EQ(pixel(50, 30), (std::vector<int>{255, 255, 255}));
#endif
}
