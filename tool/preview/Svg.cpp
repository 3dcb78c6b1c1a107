// The SVG writer: one function per element, the element in its comment.
#include "tool/preview/Svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "helpers/TextFile.h"
#include "helpers/Utf8.h"

namespace {

// A number as SVG reads it: nine significant digits, the full stop, whatever the locale.
void Num(std::string& out, double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v == 0 ? 0.0 : v, std::chars_format::general, 9);
    out.append(buf, r.ptr);
}

// "#rrggbb" of a colour value r + g * 256 + b * 65536.
void Colour(std::string& out, int rgb) {
    static const char kHex[] = "0123456789abcdef";
    out += '#';
    for (int shift : {0, 8, 16}) {
        const int c = (rgb >> shift) & 0xFF;
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
}

// What one element draws: strokes of one colour and pattern, fills of one colour, dots.
enum class TRunKind { Stroke, Fill, Dot };

struct TRun {
    TRunKind kind;
    int rgb;
    int dash;
    bool operator==(const TRun&) const = default;
};

class TSvgWriter {
public:
    TSvgWriter(const TDisplayList& list, std::span<const TSlotColour> palette, const TSvgOptions& o)
        : list_(list), palette_(palette) {
        const TPaperBox& e = list.extent;
        const double longer = std::max(e.x2 - e.x1, e.y2 - e.y1);
        const int size = std::max(o.sizePx, 1);
        unit_ = longer / size;
        lineWidth_ = unit_ * (o.lineWidthPx > 0 && std::isfinite(o.lineWidthPx) ? o.lineWidthPx : 1);
        widthPx_ = std::max(1.0, std::round(size * (e.x2 - e.x1) / longer));
        heightPx_ = std::max(1.0, std::round(size * (e.y2 - e.y1) / longer));
    }

    std::string Write();

private:
    const TDisplayList& list_;
    std::span<const TSlotColour> palette_;
    double unit_, lineWidth_, widthPx_, heightPx_;
    std::string out_;
    std::vector<TPaperPoint> flat_;

    int Rgb(const TPrim& p) const {
        return p.slot >= 0 && static_cast<size_t>(p.slot) < palette_.size() ? palette_[static_cast<size_t>(p.slot)].rgb
                                                                            : kNeutralGrey;
    }
    // Paper y runs upwards, SVG's downwards.
    void Point(char command, TPaperPoint p) {
        out_ += command;
        Num(out_, p.x);
        out_ += ' ';
        Num(out_, -p.y);
    }
    void Header();
    void OpenRun(const TRun& run);
    void PathData(const TPrim& p);
    void Text(const TPrim& p);
};

// <?xml ...?><svg ... viewBox="x -y2 w h"><rect .../> (the white paper, the view box whole)
void TSvgWriter::Header() {
    const TPaperBox& e = list_.extent;
    std::string x, y, w, h;
    Num(x, e.x1);
    Num(y, -e.y2);
    Num(w, e.x2 - e.x1);
    Num(h, e.y2 - e.y1);
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    Num(out_, widthPx_);
    out_ += "\" height=\"";
    Num(out_, heightPx_);
    out_ += "\" viewBox=\"" + x + ' ' + y + ' ' + w + ' ' + h + "\">\n";
    out_ += "<rect x=\"" + x + "\" y=\"" + y + "\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
}

// <path fill="none" stroke="#rrggbb" stroke-width="w" [stroke-dasharray="..."] d="
// <path fill="#rrggbb" d="          (solids and dots)
void TSvgWriter::OpenRun(const TRun& run) {
    out_ += "<path ";
    if (run.kind == TRunKind::Stroke) {
        const std::span<const float> dash = DashPattern(run.dash);
        out_ += "fill=\"none\" stroke=\"";
        Colour(out_, run.rgb);
        out_ += "\" stroke-width=\"";
        Num(out_, lineWidth_);
        // Round ends show a line of no length as a dot; dashed lines keep plain ends, since
        // round ones would close the gaps of a dotted line.
        out_ += dash.empty() ? "\" stroke-linecap=\"round\"" : "\"";
        out_ += " stroke-linejoin=\"round\"";
        if (!dash.empty()) {
            out_ += " stroke-dasharray=\"";
            for (size_t i = 0; i < dash.size(); ++i) {
                if (i) out_ += ' ';
                Num(out_, dash[i] * unit_);
            }
            out_ += '"';
        }
    } else {
        out_ += "fill=\"";
        Colour(out_, run.rgb);
        out_ += "\"";
    }
    out_ += " d=\"";
}

// M x y L x y ... for lines and flattened arcs; ... Z for solids; a small square for dots.
void TSvgWriter::PathData(const TPrim& p) {
    const auto points = [&](std::span<const TPaperPoint> pts, bool close) {
        for (size_t i = 0; i < pts.size(); ++i) Point(i == 0 ? 'M' : 'L', pts[i]);
        if (pts.size() == 1) Point('L', pts[0]);   // a line of no length still shows its round end
        if (close) out_ += 'Z';
    };
    switch (p.kind) {
    case TPrimKind::Polyline:
    case TPrimKind::Polygon:
        points(std::span(list_.points).subspan(static_cast<size_t>(p.first), static_cast<size_t>(p.count)),
               p.kind == TPrimKind::Polygon);
        break;
    case TPrimKind::Arc:
        flat_.clear();
        FlattenArc(list_.arcs[static_cast<size_t>(p.first)], unit_ / 4, flat_);
        points(flat_, false);
        break;
    case TPrimKind::Dot: {
        const TPaperPoint c = list_.points[static_cast<size_t>(p.first)];
        const double h = std::max(lineWidth_, unit_) * 1.5;
        Point('M', {c.x - h, c.y - h});
        out_ += 'h';
        Num(out_, 2 * h);
        out_ += 'v';
        Num(out_, -2 * h);
        out_ += 'h';
        Num(out_, -2 * h);
        out_ += 'Z';
        break;
    }
    case TPrimKind::Text:
        break;
    }
}

// <text x="" y="" font-size="" font-family="" fill="" text-anchor="" transform="rotate(a x y)"
//  textLength="" lengthAdjust="spacingAndGlyphs">text</text>, standing on its baseline under the
//  base point, turned by its direction.
void TSvgWriter::Text(const TPrim& p) {
    const TPaperText& t = list_.texts[static_cast<size_t>(p.first)];
    const TPaperPoint a = t.BaselineAnchor();
    out_ += "<text x=\"";
    Num(out_, a.x);
    out_ += "\" y=\"";
    Num(out_, -a.y);
    out_ += "\" font-size=\"";
    Num(out_, t.height > 0 ? t.height : unit_);
    out_ += "\" font-family=\"";
    // The host writes font names as <name>; CSS quoting takes no quotes or backslashes inside.
    std::u16string family;
    for (char16_t c : t.font)
        if (c >= 0x20 && c != u'<' && c != u'>' && c != u'\'' && c != u'"' && c != u'\\') family += c;
    if (!family.empty()) {
        out_ += '\'';
        AppendXmlText(out_, family);
        out_ += "', ";
    }
    out_ += "sans-serif\" fill=\"";
    Colour(out_, Rgb(p));
    static const char* const kAnchor[3] = {"start", "middle", "end"};
    out_ += "\" text-anchor=\"";
    out_ += kAnchor[t.anchor % 3];
    out_ += '"';
    const double degrees = std::atan2(t.dy, t.dx) * 180 / std::numbers::pi;
    if (std::fabs(degrees) > 1e-9) {
        out_ += " transform=\"rotate(";
        Num(out_, -degrees);
        out_ += ' ';
        Num(out_, a.x);
        out_ += ' ';
        Num(out_, -a.y);
        out_ += ")\"";
    }
    if (t.length > 0 && !t.text.empty()) {
        out_ += " textLength=\"";
        Num(out_, t.length);
        out_ += "\" lengthAdjust=\"spacingAndGlyphs\"";
    }
    out_ += " xml:space=\"preserve\">";
    AppendXmlText(out_, t.text);
    out_ += "</text>\n";
}

std::string TSvgWriter::Write() {
    Header();
    bool open = false;
    TRun current{};
    for (const TPrim& p : list_.prims) {
        if (p.kind == TPrimKind::Text) {
            if (open) out_ += "\"/>\n";
            open = false;
            Text(p);
            continue;
        }
        const TRun run{p.kind == TPrimKind::Polygon ? TRunKind::Fill
                       : p.kind == TPrimKind::Dot   ? TRunKind::Dot
                                                    : TRunKind::Stroke,
                       Rgb(p), p.kind == TPrimKind::Polyline || p.kind == TPrimKind::Arc ? p.dash : 0};
        if (!open || !(run == current)) {
            if (open) out_ += "\"/>\n";
            OpenRun(run);
            open = true;
            current = run;
        } else {
            out_ += ' ';
        }
        PathData(p);
    }
    if (open) out_ += "\"/>\n";
    out_ += "</svg>\n";
    return std::move(out_);
}

}  // namespace

void AppendXmlText(std::string& out, std::u16string_view s) {
    std::u16string clean;
    clean.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            clean += c;
            clean += s[++i];
            continue;
        }
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) ||
                             (c > 0xDFFF && c != 0xFFFE && c != 0xFFFF);
        clean += allowed ? c : kReplacementChar;
    }
    std::string utf8;
    Utf8EncodeAppend(clean, utf8);
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Line breaks and tabs as references: an attribute value would turn them into blanks.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

std::string SvgOf(const TDisplayList& list, std::span<const TSlotColour> palette, const TSvgOptions& options) {
    return TSvgWriter(list, palette, options).Write();
}

bool SaveSvg(const UnicodeString& path, const TDisplayList& list, std::span<const TSlotColour> palette,
             const TSvgOptions& options) {
    const std::string svg = SvgOf(list, palette, options);
    return SaveBytesAtomic(path, std::string_view(), svg);
}
