// Painting the preview: lines batched by colour and pattern into one PolyPolyline call each,
// solids into PolyPolygon, primitives below a pixel written straight into the bitmap's memory,
// texts in rotated fonts that are made once and kept.
#include "PreviewPainter.h"

#include <algorithm>
#include <cmath>

#include "Controls.h"

namespace win {

namespace {

// Pixel coordinates are kept well inside what GDI takes; longer lines are clipped to this
// margin round the bitmap first.
constexpr double kReach = 8192;
constexpr size_t kMaxPolylines = 16384;       // per PolyPolyline call
constexpr int kMaxTextHeight = 4000;          // pixels
constexpr size_t kMaxTextLength = 4096;       // characters drawn of one text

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

// A polyline in pixels, cut where it leaves the reach round the bitmap.
void TPreviewCanvas::AddLine(TBatch& b, const std::vector<TPaperPoint>& pts, const TViewTransform& view) {
    const double xlo = -kReach, ylo = -kReach, xhi = width_ + kReach, yhi = height_ + kReach;
    size_t runStart = b.points.size();
    auto closeRun = [&] {
        const size_t n = b.points.size() - runStart;
        if (n == 1) b.points.pop_back();
        else if (n > 1) b.counts.push_back(static_cast<DWORD>(n));
        runStart = b.points.size();
    };
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        TPaperPoint a{view.Px(pts[i].x), view.Py(pts[i].y)};
        TPaperPoint e{view.Px(pts[i + 1].x), view.Py(pts[i + 1].y)};
        const bool inside = a.x >= xlo && a.x <= xhi && a.y >= ylo && a.y <= yhi &&
                            e.x >= xlo && e.x <= xhi && e.y >= ylo && e.y <= yhi;
        if (!inside) {
            closeRun();
            if (!(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(e.x) && std::isfinite(e.y)) ||
                !Clip(a, e, xlo, ylo, xhi, yhi))
                continue;
            b.points.push_back(Pixel(a));
            b.points.push_back(Pixel(e));
            closeRun();
            continue;
        }
        if (b.points.size() == runStart) b.points.push_back(Pixel(a));
        b.points.push_back(Pixel(e));
    }
    closeRun();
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

    for (auto& [key, b] : lines_) b.points.clear(), b.counts.clear();
    for (auto& [key, f] : fills_) f.points.clear(), f.counts.clear();
    std::vector<const TVisiblePrim*> texts;
    const int dotSize = std::max(lineWidth, 1);
    for (const TVisiblePrim& v : visible_) {
        const TPrim& p = list.prims[static_cast<size_t>(v.prim)];
        const COLORREF c = colour[static_cast<size_t>(p.slot)];
        if (v.detail == TDetail::Dot) {
            Dot(view.Px((p.box[0] + p.box[2]) / 2), view.Py((p.box[1] + p.box[3]) / 2), PixelOf(c), dotSize);
            continue;
        }
        switch (p.kind) {
        case TPrimKind::Dot: {
            const TPaperPoint& pt = list.points[static_cast<size_t>(p.first)];
            Dot(view.Px(pt.x), view.Py(pt.y), PixelOf(c), dotSize + 2);
            break;
        }
        case TPrimKind::Polyline:
        case TPrimKind::Arc: {
            scratch_.clear();
            if (p.kind == TPrimKind::Arc) {
                FlattenArc(list.arcs[static_cast<size_t>(p.first)], 0.3 / view.scale, scratch_);
            } else {
                const auto first = list.points.begin() + p.first;
                scratch_.assign(first, first + p.count);
            }
            AddLine(lines_[static_cast<std::uint64_t>(c) << 8 | p.dash], scratch_, view);
            break;
        }
        case TPrimKind::Polygon: {
            TFill& f = fills_[c];
            const size_t before = f.points.size();
            for (int i = 0; i < p.count; ++i) {
                const TPaperPoint& pt = list.points[static_cast<size_t>(p.first + i)];
                const double x = std::clamp(view.Px(pt.x), -kReach, width_ + kReach);
                const double y = std::clamp(view.Py(pt.y), -kReach, height_ + kReach);
                f.points.push_back(Pixel({x, y}));
            }
            if (f.points.size() - before >= 3) f.counts.push_back(static_cast<INT>(f.points.size() - before));
            else f.points.resize(before);
            break;
        }
        case TPrimKind::Text:
            if (v.detail == TDetail::Bar) {     // too small to read: its baseline
                const TPaperText& t = list.texts[static_cast<size_t>(p.first)];
                const TPaperPoint o = t.Origin();
                scratch_.assign({o, {o.x + t.dx * t.length, o.y + t.dy * t.length}});
                AddLine(lines_[static_cast<std::uint64_t>(c) << 8], scratch_, view);
            } else {
                texts.push_back(&v);
            }
            break;
        }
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
    for (auto& [key, b] : lines_) {
        if (b.counts.empty()) continue;
        const COLORREF c = static_cast<COLORREF>(key >> 8);
        const auto dashes = DashPattern(static_cast<int>(key & 0xFF));
        LOGBRUSH lb{BS_SOLID, c, 0};
        HPEN pen;
        if (dashes.empty()) {
            pen = CreatePen(PS_SOLID, lineWidth, c);
        } else {
            DWORD style[16];
            const size_t n = std::min<size_t>(dashes.size(), 16);
            for (size_t i = 0; i < n; ++i)
                style[i] = static_cast<DWORD>(std::max(1.0f, dashes[i] * static_cast<float>(lineWidth)));
            pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, static_cast<DWORD>(lineWidth),
                               &lb, static_cast<DWORD>(n), style);
        }
        SelectObject(dc_, pen);
        const POINT* at = b.points.data();
        for (size_t i = 0; i < b.counts.size(); i += kMaxPolylines) {
            const size_t n = std::min(kMaxPolylines, b.counts.size() - i);
            PolyPolyline(dc_, at, b.counts.data() + i, static_cast<DWORD>(n));
            for (size_t k = 0; k < n; ++k) at += b.counts[i + k];
        }
        SelectObject(dc_, GetStockObject(NULL_PEN));
        DeleteObject(pen);
    }
    SelectObject(dc_, oldBrush);
    SelectObject(dc_, oldPen);
    for (const TVisiblePrim* v : texts) {
        const TPrim& p = list.prims[static_cast<size_t>(v->prim)];
        DrawText(list.texts[static_cast<size_t>(p.first)], colour[static_cast<size_t>(p.slot)], view, fallbackFont);
    }
    GdiFlush();
}

}  // namespace win
