// Painting the preview: solids, lines, arcs, dashes and primitives below a pixel written
// straight into the bitmap's memory by the raster, which is many times quicker than GDI's pens
// and brushes for a million short lines; texts in rotated fonts that are made once and kept.
#include "tool/window/PreviewPainter.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>

#include "tool/window/Controls.h"

namespace win {

namespace {

// Text positions are kept well inside what GDI takes.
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
    lineWidth = std::max(lineWidth, 1);
    const TPicture wanted{list.serial, view.left, view.top, view.scale, width_, height_, lineWidth};
    const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    GdiFlush();                                  // the geometry goes straight into the bitmap's memory
    if (!(wanted == picture_)) {
        picture_ = {};
        try {
            Cull(list, view);
            slots_.assign(size, kBlank);
            if (slotNumbers_.size() != list.slots.size()) {
                slotNumbers_.resize(list.slots.size());
                std::iota(slotNumbers_.begin(), slotNumbers_.end(), 0u);
            }
            DrawGeometry(list, slotNumbers_, view, lineWidth, slots_.data());
            picture_ = wanted;
        } catch (const std::bad_alloc&) {        // no room: the colours are drawn straight in below
            std::vector<std::uint32_t>().swap(slots_);
        }
    }

    // Every slot's colour as drawn, paled where another layer is highlighted.
    std::vector<COLORREF> colour(list.slots.size());
    std::vector<std::uint32_t> pixel(list.slots.size());
    for (size_t s = 0; s < list.slots.size(); ++s) {
        const COLORREF c = s < palette.size() ? static_cast<COLORREF>(palette[s].rgb) : static_cast<COLORREF>(kNeutralGrey);
        const TColourSlot& slot = list.slots[s];
        const bool other = highlightLayer >= 0 && slot.lgrp * 16 + slot.lay != highlightLayer;
        colour[s] = other ? Pale(c) : c;
        pixel[s] = PixelOf(colour[s]);
    }
    const std::uint32_t paper = PixelOf(static_cast<COLORREF>(kWhite));
    if (picture_.serial != 0) {
        ColourSlots(slots_, pixel, paper, {bits_, size});
    } else {                                     // the plain path: the colours drawn straight in
        std::fill(bits_, bits_ + size, paper);
        DrawGeometry(list, pixel, view, lineWidth, bits_);
    }

    for (const auto& [height, at] : texts_) {
        const TPrim& p = list.prims[static_cast<size_t>(visible_[at].prim)];
        DrawText(list.texts[static_cast<size_t>(p.first)], colour[static_cast<size_t>(p.slot)], view, fallbackFont);
    }
    GdiFlush();
}

// The primitives the view shows, and the texts among them drawn in their font: the largest
// first, the others become baselines.
void TPreviewCanvas::Cull(const TDisplayList& list, const TViewTransform& view) {
    texts_.clear();
    VisiblePrims(list, view, visible_);
    for (size_t at = 0; at < visible_.size(); ++at) {
        const TVisiblePrim& v = visible_[at];
        if (v.detail == TDetail::Full && v.kind == TPrimKind::Text)
            texts_.push_back({list.texts[static_cast<size_t>(list.prims[static_cast<size_t>(v.prim)].first)].height, at});
    }
    if (texts_.size() > kMaxFullTexts) {
        std::nth_element(texts_.begin(), texts_.begin() + kMaxFullTexts, texts_.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto it = texts_.begin() + kMaxFullTexts; it != texts_.end(); ++it) visible_[it->second].detail = TDetail::Bar;
        texts_.resize(kMaxFullTexts);
    }
}

// The geometry into target (cleared), with slotPixel's values, on two threads where the machine
// has a second core: this one draws the solids and the first part of the strokes, the other the
// rest into a layer of its own that is then laid over them, which gives the one-thread picture
// pixel for pixel.
void TPreviewCanvas::DrawGeometry(const TDisplayList& list, std::span<const std::uint32_t> slotPixel,
                                  const TViewTransform& view, int lineWidth, std::uint32_t* target) {
    if (!masks_ || masksWidth_ != lineWidth) {
        masks_ = std::make_unique<TDashMasks>(lineWidth);
        masksWidth_ = lineWidth;
    }
    const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    TRaster whole(target, width_, height_, 0, height_, lineWidth);
    const std::span<const TVisiblePrim> all(visible_);
    size_t split = all.size();
    bool layerDone = false;
    std::thread other;
    if (threads_ > 1 && all.size() > 1000) {
        split = StrokeSplit(all);
        try {
            other = std::thread([&] {
                try {
                    layer_.assign(size, kNoPixel);
                    TRaster raster(layer_.data(), width_, height_, 0, height_, lineWidth);
                    PaintStrokes(list, all.subspan(split), slotPixel, view, *masks_, raster, scratch_[1]);
                    layerDone = true;
                } catch (const std::exception&) {   // no room: drawn below on this thread
                }
            });
        } catch (const std::exception&) {           // no thread: all on this one
            split = all.size();
        }
    }
    try {
        PaintSolids(list, all, slotPixel, view, whole, scratch_[0]);
        PaintStrokes(list, all.first(split), slotPixel, view, *masks_, whole, scratch_[0]);
        if (other.joinable()) other.join();
        if (layerDone) Overlay({target, size}, layer_);
        else PaintStrokes(list, all.subspan(split), slotPixel, view, *masks_, whole, scratch_[0]);
    } catch (const std::exception&) {               // no room for the scratch: the picture stays partial
    }
    if (other.joinable()) other.join();
}

}  // namespace win
