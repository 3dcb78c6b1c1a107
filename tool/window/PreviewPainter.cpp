// Painting the preview: solids filled by the system, a PolyPolygon call for each colour; lines,
// arcs, dashes and primitives below a pixel written straight into the bitmap's memory, which is
// many times quicker than a pen for a million short lines; texts in rotated fonts that are made
// once and kept.
#include "PreviewPainter.h"

#include <algorithm>
#include <cmath>

#include "Controls.h"

namespace win {

namespace {

// Pixel coordinates are kept well inside what GDI takes; longer lines are clipped to this
// margin round the bitmap first.
constexpr double kReach = 8192;
constexpr int kMaxTextHeight = 4000;          // pixels
constexpr size_t kMaxTextLength = 4096;       // characters drawn of one text
// Texts drawn in their font in one picture, the largest first; the others as their baselines,
// which keeps a view of many thousand texts quick (a rotated text costs far more than a line).
constexpr size_t kMaxFullTexts = 200;

COLORREF Pale(COLORREF c) {                   // three quarters of the way to white
    auto pale = [](int v) { return v + (255 - v) * 3 / 4; };
    return RGB(pale(GetRValue(c)), pale(GetGValue(c)), pale(GetBValue(c)));
}

std::uint32_t PixelOf(COLORREF c) {           // 0x00BBGGRR -> the bitmap's 0x00RRGGBB
    return static_cast<std::uint32_t>(GetRValue(c)) << 16 |
           static_cast<std::uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
}

// Clips the segment a-b to the box [lo, hi] (Liang-Barsky); false when nothing of it is inside.
bool Clip(TPaperPoint& a, TPaperPoint& b, double xlo, double ylo, double xhi, double yhi) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - xlo, xhi - a.x, a.y - ylo, yhi - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    const TPaperPoint from = a;
    a = {from.x + t0 * dx, from.y + t0 * dy};
    b = {from.x + t1 * dx, from.y + t1 * dy};
    return true;
}

POINT Pixel(const TPaperPoint& p) {
    return POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))};
}

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

}  // namespace

TPreviewCanvas::~TPreviewCanvas() {
    Release();
    for (auto& [key, font] : fonts_) DeleteObject(font);
}

void TPreviewCanvas::Release() {
    if (dc_) {
        SelectObject(dc_, oldBitmap_);
        DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
}

bool TPreviewCanvas::Resize(int width, int height) {
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    if (dc_ && width == width_ && height == height_) return true;
    Release();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;           // top-down: row 0 is the top
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_) return false;
    dc_ = CreateCompatibleDC(nullptr);
    if (!dc_) {
        Release();
        return false;
    }
    oldBitmap_ = SelectObject(dc_, bitmap_);
    bits_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
}

long long TPreviewCanvas::CountColour(COLORREF c) const {
    if (!bits_) return 0;
    GdiFlush();
    const std::uint32_t pixel = PixelOf(c);
    return std::count(bits_, bits_ + static_cast<size_t>(width_) * static_cast<size_t>(height_), pixel);
}

void TPreviewCanvas::Dot(double x, double y, std::uint32_t pixel, int size) {
    const int x0 = static_cast<int>(std::floor(x)) - size / 2;
    const int y0 = static_cast<int>(std::floor(y)) - size / 2;
    for (int py = std::max(y0, 0); py < std::min(y0 + size, height_); ++py)
        for (int px = std::max(x0, 0); px < std::min(x0 + size, width_); ++px)
            bits_[static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(px)] = pixel;
}

// Sets one pixel of the line's width (a square of lineWidth_ pixels) inside the bitmap.
void TPreviewCanvas::Plot(int x, int y, std::uint32_t pixel) {
    if (lineWidth_ == 1) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = pixel;
        return;
    }
    Dot(x + 0.5, y + 0.5, pixel, lineWidth_);
}

// A straight line in pixels, clipped to the bitmap, one pixel at a time (Bresenham). With a
// dash mask (one entry a pixel step, true where the line shows) the mask runs on from *phase.
void TPreviewCanvas::Segment(TPaperPoint a, TPaperPoint b, std::uint32_t pixel,
                             const std::vector<char>* mask, size_t* phase) {
    const double m = lineWidth_;                 // a wide line's pixels may lie just outside
    const TPaperPoint from = a;
    const bool inside = a.x >= -m && a.y >= -m && b.x >= -m && b.y >= -m && a.x <= width_ - 1 + m &&
                        b.x <= width_ - 1 + m && a.y <= height_ - 1 + m && b.y <= height_ - 1 + m;
    if (!inside && !Clip(a, b, -m, -m, width_ - 1 + m, height_ - 1 + m)) {
        if (mask) *phase += static_cast<size_t>(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)));
        return;
    }
    if (mask && !inside)                         // the pattern goes on over the part cut off
        *phase += static_cast<size_t>(std::max(std::abs(a.x - from.x), std::abs(a.y - from.y)));
    int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
    const int x1 = static_cast<int>(std::lround(b.x)), y1 = static_cast<int>(std::lround(b.y));
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The common case, a solid one pixel line whose ends lie in the bitmap: no test per pixel.
    const bool plain = !mask && lineWidth_ == 1 && x0 >= 0 && x1 >= 0 && y0 >= 0 && y1 >= 0 &&
                       x0 < width_ && x1 < width_ && y0 < height_ && y1 < height_;
    if (plain) {
        std::uint32_t* p = bits_ + static_cast<size_t>(y0) * static_cast<size_t>(width_) + x0;
        const std::ptrdiff_t stepY = sy * static_cast<std::ptrdiff_t>(width_);
        for (int n = std::max(dx, -dy); n >= 0; --n) {
            *p = pixel;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                p += sx;
            }
            if (e2 <= dx) {
                err += dx;
                p += stepY;
            }
        }
        return;
    }
    size_t at = mask ? *phase % mask->size() : 0;
    for (;;) {
        if (!mask) {
            Plot(x0, y0, pixel);
        } else {
            if ((*mask)[at]) Plot(x0, y0, pixel);
            if (++at == mask->size()) at = 0;
        }
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    if (mask) *phase = at;
}

// A polyline on paper, solid or in its pattern's dashes (lengths in pixels of a one pixel wide
// line, dash first), the pattern running on from the polyline's start.
void TPreviewCanvas::Polyline(const TPaperPoint* pts, size_t n, const TViewTransform& view,
                              std::uint32_t pixel, int dash) {
    const std::vector<char>* mask = nullptr;
    if (dash > 0) {
        std::vector<char>& m = masks_[{dash, lineWidth_}];
        if (m.empty()) {                         // made once for each pattern and width
            bool on = true;
            for (float len : DashPattern(dash)) {
                const int steps = std::max(1, static_cast<int>(std::lround(len * lineWidth_)));
                m.insert(m.end(), static_cast<size_t>(steps), on ? 1 : 0);
                on = !on;
            }
            if (m.empty()) m.push_back(1);
        }
        mask = &m;
    }
    size_t phase = 0;
    TPaperPoint a{view.Px(pts[0].x), view.Py(pts[0].y)};
    for (size_t i = 1; i < n; ++i) {
        const TPaperPoint b{view.Px(pts[i].x), view.Py(pts[i].y)};
        if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y))
            Segment(a, b, pixel, mask, &phase);
        a = b;
    }
}

void TPreviewCanvas::AddBaseline(const TDisplayList& list, const TPrim& p, COLORREF c,
                                 const TViewTransform& view) {
    const TPaperText& t = list.texts[static_cast<size_t>(p.first)];
    const TPaperPoint o = t.Origin();
    const TPaperPoint line[2] = {o, {o.x + t.dx * t.length, o.y + t.dy * t.length}};
    Polyline(line, 2, view, PixelOf(c), 0);
}

HFONT TPreviewCanvas::Font(const UnicodeString& face, int height, int angleTenths) {
    const auto key = std::make_tuple(face, height, angleTenths);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (fonts_.size() > 256) {                 // a long zoom through many sizes: start again
        for (auto& [k, f] : fonts_) DeleteObject(f);
        fonts_.clear();
    }
    LOGFONTW lf{};
    lf.lfHeight = -height;
    lf.lfEscapement = lf.lfOrientation = angleTenths;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lstrcpynW(lf.lfFaceName, W(face), LF_FACESIZE);
    HFONT f = CreateFontIndirectW(&lf);
    fonts_[key] = f;
    return f;
}

// A text in the font its file names where that is installed, else in the window's font, along
// its direction from the start of its baseline.
void TPreviewCanvas::DrawText(const TPaperText& t, COLORREF colour, const TViewTransform& view,
                              const UnicodeString& fallbackFont) {
    if (t.text.empty()) return;
    UnicodeString face = t.font;
    if (!face.empty() && face.front() == u'<' && face.back() == u'>') face = face.substr(1, face.size() - 2);
    auto known = installed_.find(face);
    if (known == installed_.end()) {
        bool found = false;
        if (!face.empty() && face.size() < LF_FACESIZE) {
            LOGFONTW lf{};
            lf.lfCharSet = DEFAULT_CHARSET;
            lstrcpynW(lf.lfFaceName, W(face), LF_FACESIZE);
            EnumFontFamiliesExW(dc_, &lf, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
        }
        known = installed_.emplace(face, found).first;
    }
    const double height = std::min(t.height * view.scale, static_cast<double>(kMaxTextHeight));
    const TPaperPoint o = t.Origin();
    const double x = view.Px(o.x), y = view.Py(o.y);
    if (!(height >= 1) || !std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kReach * 4 ||
        std::abs(y) > kReach * 4)
        return;
    const int angle = static_cast<int>(std::lround(std::atan2(t.dy, t.dx) * 1800 / 3.14159265358979)) % 3600;
    HGDIOBJ old = SelectObject(dc_, Font(known->second ? face : fallbackFont,
                                         static_cast<int>(std::lround(height)), angle));
    SetTextColor(dc_, colour);
    SetBkMode(dc_, TRANSPARENT);
    SetTextAlign(dc_, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
    const UINT n = static_cast<UINT>(std::min(t.text.size(), kMaxTextLength));
    ExtTextOutW(dc_, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), 0, nullptr,
                W(t.text), n, nullptr);
    SelectObject(dc_, old);
}

void TPreviewCanvas::Paint(const TDisplayList& list, const std::vector<TSlotColour>& palette,
                           const TViewTransform& view, int highlightLayer, int lineWidth,
                           const UnicodeString& fallbackFont) {
    if (!dc_) return;
    std::fill(bits_, bits_ + static_cast<size_t>(width_) * static_cast<size_t>(height_), 0xFFFFFFu);
    GdiFlush();
    VisiblePrims(list, view, visible_);

    // Every slot's colour as drawn, paled where another layer is highlighted.
    std::vector<COLORREF> colour(list.slots.size());
    for (size_t s = 0; s < list.slots.size(); ++s) {
        const COLORREF c = s < palette.size() ? static_cast<COLORREF>(palette[s].rgb) : RGB(160, 160, 160);
        const TColourSlot& slot = list.slots[s];
        const bool other = highlightLayer >= 0 && slot.lgrp * 16 + slot.lay != highlightLayer;
        colour[s] = other ? Pale(c) : c;
    }

    lineWidth_ = std::max(lineWidth, 1);

    // Solids first, under the lines: filled by the system, a call for each colour.
    for (auto& [key, f] : fills_) f.points.clear(), f.counts.clear();
    for (const TVisiblePrim& v : visible_) {
        const TPrim& p = list.prims[static_cast<size_t>(v.prim)];
        if (p.kind != TPrimKind::Polygon || v.detail != TDetail::Full) continue;
        TFill& f = fills_[colour[static_cast<size_t>(p.slot)]];
        const size_t before = f.points.size();
        for (int i = 0; i < p.count; ++i) {
            const TPaperPoint& pt = list.points[static_cast<size_t>(p.first + i)];
            const double x = std::clamp(view.Px(pt.x), -kReach, width_ + kReach);
            const double y = std::clamp(view.Py(pt.y), -kReach, height_ + kReach);
            f.points.push_back(Pixel({x, y}));
        }
        if (f.points.size() - before >= 3) f.counts.push_back(static_cast<INT>(f.points.size() - before));
        else f.points.resize(before);
    }
    HGDIOBJ oldPen = SelectObject(dc_, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc_, GetStockObject(NULL_BRUSH));
    SetPolyFillMode(dc_, WINDING);
    for (auto& [c, f] : fills_) {
        if (f.counts.empty()) continue;
        HBRUSH brush = CreateSolidBrush(c);
        SelectObject(dc_, brush);
        PolyPolygon(dc_, f.points.data(), f.counts.data(), static_cast<int>(f.counts.size()));
        SelectObject(dc_, GetStockObject(NULL_BRUSH));
        DeleteObject(brush);
    }
    SelectObject(dc_, oldBrush);
    SelectObject(dc_, oldPen);
    GdiFlush();                                  // the lines go straight into the bitmap's memory

    std::vector<const TVisiblePrim*> texts;
    for (const TVisiblePrim& v : visible_) {
        const TPrim& p = list.prims[static_cast<size_t>(v.prim)];
        const COLORREF c = colour[static_cast<size_t>(p.slot)];
        if (v.detail == TDetail::Dot) {
            Dot(view.Px((p.box[0] + p.box[2]) / 2), view.Py((p.box[1] + p.box[3]) / 2), PixelOf(c), lineWidth_);
            continue;
        }
        switch (p.kind) {
        case TPrimKind::Dot: {
            const TPaperPoint& pt = list.points[static_cast<size_t>(p.first)];
            Dot(view.Px(pt.x), view.Py(pt.y), PixelOf(c), lineWidth_ + 2);
            break;
        }
        case TPrimKind::Polyline:
            Polyline(&list.points[static_cast<size_t>(p.first)], static_cast<size_t>(p.count), view,
                     PixelOf(c), p.dash);
            break;
        case TPrimKind::Arc:
            scratch_.clear();
            FlattenArc(list.arcs[static_cast<size_t>(p.first)], 0.3 / view.scale, scratch_);
            if (!scratch_.empty()) Polyline(scratch_.data(), scratch_.size(), view, PixelOf(c), p.dash);
            break;
        case TPrimKind::Polygon:
            break;                               // filled above
        case TPrimKind::Text:
            if (v.detail == TDetail::Bar) AddBaseline(list, p, c, view);   // too small to read
            else texts.push_back(&v);
            break;
        }
    }
    if (texts.size() > kMaxFullTexts) {
        const auto height = [&list](const TVisiblePrim* v) {
            return list.texts[static_cast<size_t>(list.prims[static_cast<size_t>(v->prim)].first)].height;
        };
        std::nth_element(texts.begin(), texts.begin() + kMaxFullTexts, texts.end(),
                         [&height](const TVisiblePrim* a, const TVisiblePrim* b) { return height(a) > height(b); });
        for (auto it = texts.begin() + kMaxFullTexts; it != texts.end(); ++it) {
            const TPrim& p = list.prims[static_cast<size_t>((*it)->prim)];
            AddBaseline(list, p, colour[static_cast<size_t>(p.slot)], view);
        }
        texts.resize(kMaxFullTexts);
    }
    for (const TVisiblePrim* v : texts) {
        const TPrim& p = list.prims[static_cast<size_t>(v->prim)];
        DrawText(list.texts[static_cast<size_t>(p.first)], colour[static_cast<size_t>(p.slot)], view, fallbackFont);
    }
    GdiFlush();
}

}  // namespace win
