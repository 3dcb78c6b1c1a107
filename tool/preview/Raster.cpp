// Lines are stepped along their longer axis with the other axis in 32.32 fixed point, so the
// pixel at step k is a closed formula of k: a band finds its first and last step by division
// instead of walking the line from its start, and draws exactly the pixels a whole drawing does.
#include "tool/preview/Raster.h"

#include <algorithm>
#include <cmath>

namespace {

// Lines are first clipped to this margin round the buffer (the same for every band), which keeps
// their pixel positions well inside the fixed-point range.
constexpr double kReach = 8192;
constexpr long long kOne = 1LL << 32;

long long FloorDiv(long long a, long long b) {   // b > 0
    const long long q = a / b;
    return a % b != 0 && a < 0 ? q - 1 : q;
}
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }   // b > 0
long long RoundDiv(long long a, long long b) {   // b > 0
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// Clips the segment a-b to the box (Liang-Barsky); false when nothing of it is inside.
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

// The nearest whole number of a pixel position within the clipping margin (ties upwards), without
// the library call that std::llround is on some systems.
long long Round(double v) {
    constexpr double kShift = 1 << 30;   // makes every such position positive
    return static_cast<long long>(v + (kShift + 0.5)) - static_cast<long long>(kShift);
}

// The pixel steps of a distance, as far as a dash pattern of that many steps cares.
size_t Steps(double distance, size_t pattern) {
    return static_cast<size_t>(std::fmod(std::fabs(distance), static_cast<double>(pattern)));
}

// Our own patterns for the host's line types, in pixels of a one-pixel line (see DashPattern):
// the largest pattern number plus one.
constexpr int kPatterns = 17;

}  // namespace

TDashMasks::TDashMasks(int lineWidth) {
    static_assert(std::tuple_size_v<decltype(masks_)> == kPatterns);
    for (int dash = 1; dash < kPatterns; ++dash) {
        TDashMask& m = masks_[static_cast<size_t>(dash)];
        bool on = true;
        for (float len : DashPattern(dash)) {
            const int steps = std::max(1, static_cast<int>(std::lround(len * lineWidth)));
            m.on.insert(m.on.end(), static_cast<size_t>(steps), on ? 1 : 0);
            for (int i = steps; i > 0; --i) m.left.push_back(i);
            on = !on;
        }
    }
}

const TDashMask* TDashMasks::Of(int dash) const {
    if (dash < 1 || dash >= kPatterns || masks_[static_cast<size_t>(dash)].on.empty()) return nullptr;
    return &masks_[static_cast<size_t>(dash)];
}

TRaster::TRaster(std::uint32_t* bits, int width, int height, int rowFrom, int rowTo, int lineWidth)
    : bits_(bits), width_(width), height_(height), rowFrom_(std::clamp(rowFrom, 0, height)),
      rowTo_(std::clamp(rowTo, rowFrom_, height)), lineWidth_(std::max(lineWidth, 1)) {}

void TRaster::Dot(double x, double y, std::uint32_t pixel, int size) {
    if (!(x > -size - 1.0 && y > -size - 1.0 && x < width_ + size + 1.0 && y < height_ + size + 1.0)) return;
    const int x0 = static_cast<int>(std::floor(x)) - size / 2;
    const int y0 = static_cast<int>(std::floor(y)) - size / 2;
    const int xEnd = std::min(x0 + size, width_);
    for (int py = std::max(y0, rowFrom_); py < std::min(y0 + size, rowTo_); ++py)
        for (int px = std::max(x0, 0); px < xEnd; ++px)
            bits_[static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(px)] = pixel;
}

// One pixel of a wide line: the square of the line's width round it.
void TRaster::Put(long long x, long long y, std::uint32_t pixel) {
    Dot(static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5, pixel, lineWidth_);
}

void TRaster::Line(TPaperPoint a, TPaperPoint b, std::uint32_t pixel, const TDashMask* mask, size_t& phase) {
    if (!(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y))) return;
    const size_t pattern = mask ? mask->on.size() : 1;
    const TPaperPoint from = a;
    const double lo = -kReach, xhi = width_ + kReach, yhi = height_ + kReach;
    if (!(a.x >= lo && a.y >= lo && b.x >= lo && b.y >= lo && a.x <= xhi && b.x <= xhi && a.y <= yhi && b.y <= yhi)) {
        if (!Clip(a, b, lo, lo, xhi, yhi)) {   // the pattern goes on over the whole line
            phase += Steps(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)), pattern);
            return;
        }
        phase += Steps(std::max(std::fabs(a.x - from.x), std::fabs(a.y - from.y)), pattern);
    }
    const long long x0 = Round(a.x), y0 = Round(a.y), x1 = Round(b.x), y1 = Round(b.y);
    const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    const long long major0 = xMajor ? x0 : y0, major1 = xMajor ? x1 : y1;
    const long long minor0 = xMajor ? y0 : x0, minor1 = xMajor ? y1 : x1;
    const long long n = std::llabs(major1 - major0);
    const long long s = major1 >= major0 ? 1 : -1;
    const size_t start = phase % pattern;
    phase += static_cast<size_t>(n);

    // The steps whose pixel (or a wide line's square round it) reaches into the band.
    const long long e = lineWidth_ == 1 ? 0 : lineWidth_;
    const long long xlo = -e, xhi2 = width_ - 1 + e, ylo = rowFrom_ - e, yhi2 = rowTo_ - 1 + e;
    const long long majorLo = xMajor ? xlo : ylo, majorHi = xMajor ? xhi2 : yhi2;
    const long long minorLo = xMajor ? ylo : xlo, minorHi = xMajor ? yhi2 : xhi2;
    // The minor coordinate at step k is (base + k * step) >> 32, which runs from minor0 to minor1.
    const long long step = n == 0 ? 0 : RoundDiv((minor1 - minor0) * kOne, n);
    const long long base = minor0 * kOne + kOne / 2;
    long long kA = 0, kB = n;
    // A line with both ends in the band has all its steps there; others are cut by division.
    const bool inside = std::min(major0, major1) >= majorLo && std::max(major0, major1) <= majorHi &&
                        std::min(minor0, minor1) >= minorLo && std::max(minor0, minor1) <= minorHi;
    if (!inside) {
        if (s > 0) kA = std::max(kA, majorLo - major0), kB = std::min(kB, majorHi - major0);
        else kA = std::max(kA, major0 - majorHi), kB = std::min(kB, major0 - majorLo);
        const long long low = minorLo * kOne - base, high = minorHi * kOne + kOne - 1 - base;   // of k * step
        if (step > 0) {
            kA = std::max(kA, CeilDiv(low, step));
            kB = std::min(kB, FloorDiv(high, step));
        } else if (step < 0) {
            kA = std::max(kA, CeilDiv(-high, -step));
            kB = std::min(kB, FloorDiv(-low, -step));
        } else if (minor0 < minorLo || minor0 > minorHi) {
            return;
        }
    }
    if (kA > kB) return;

    size_t at = (start + static_cast<size_t>(kA)) % pattern;   // in the mask
    long long acc = base + kA * step;
    if (lineWidth_ == 1) {   // every pixel of these steps lies in the band: no test per pixel
        const long long w = width_;
        const long long strideMajor = xMajor ? s : s * w, strideMinor = xMajor ? w : 1;
        long long i = (major0 + s * kA) * (xMajor ? 1 : w);   // of the major coordinate
        std::uint32_t* const bits = bits_;
        const auto run = [&](long long steps) {
            for (; steps > 0; --steps, acc += step, i += strideMajor) bits[i + (acc >> 32) * strideMinor] = pixel;
        };
        if (!mask) {
            run(kB - kA + 1);
            return;
        }
        // Dash by dash: a tight loop over each dash, a jump over each gap.
        for (long long k = kA; k <= kB;) {
            const long long steps = std::min<long long>(mask->left[at], kB - k + 1);
            if (mask->on[at]) {
                run(steps);
            } else {
                acc += steps * step;
                i += steps * strideMajor;
            }
            k += steps;
            at += static_cast<size_t>(steps);
            if (at == pattern) at = 0;
        }
        return;
    }
    for (long long k = kA; k <= kB; ++k, acc += step) {
        const long long major = major0 + s * k, minor = acc >> 32;
        if (!mask || mask->on[at]) Put(xMajor ? major : minor, xMajor ? minor : major, pixel);
        if (++at == pattern) at = 0;
    }
}

void TRaster::Fill(std::span<const TPaperPoint> pts, std::uint32_t pixel) {
    if (pts.size() < 3) return;
    double ylo = INFINITY, yhi = -INFINITY;
    for (const TPaperPoint& p : pts) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        ylo = std::min(ylo, p.y);
        yhi = std::max(yhi, p.y);
    }
    // The rows whose centre lies within the polygon's height.
    const double first = std::max(std::ceil(ylo - 0.5), static_cast<double>(rowFrom_));
    const double last = std::min(std::floor(yhi - 0.5), rowTo_ - 1.0);
    if (!(first <= last)) return;
    for (int y = static_cast<int>(first); y <= static_cast<int>(last); ++y) {
        const double yc = y + 0.5;
        crossings_.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const TPaperPoint& p = pts[i];
            const TPaperPoint& q = pts[i + 1 == pts.size() ? 0 : i + 1];
            if ((p.y <= yc) != (q.y <= yc))
                crossings_.push_back({p.x + (yc - p.y) * (q.x - p.x) / (q.y - p.y), q.y > p.y ? 1 : -1});
        }
        std::sort(crossings_.begin(), crossings_.end(), [](const TCrossing& l, const TCrossing& r) { return l.x < r.x; });
        std::uint32_t* row = bits_ + static_cast<size_t>(y) * static_cast<size_t>(width_);
        int winding = 0;
        for (size_t j = 0; j + 1 < crossings_.size(); ++j) {
            winding += crossings_[j].dir;
            if (winding == 0) continue;
            // The pixels whose centre lies between the two crossings.
            const double from = std::clamp(std::ceil(crossings_[j].x - 0.5), 0.0, static_cast<double>(width_));
            const double to = std::clamp(std::ceil(crossings_[j + 1].x - 0.5), 0.0, static_cast<double>(width_));
            if (from < to) std::fill(row + static_cast<int>(from), row + static_cast<int>(to), pixel);
        }
    }
}

namespace {

// A polyline on paper, its pattern running on from its start.
void Stroke(const TPaperPoint* pts, size_t n, const TViewTransform& view, std::uint32_t pixel,
            const TDashMask* mask, TRaster& raster) {
    size_t phase = 0;
    TPaperPoint a{view.Px(pts[0].x), view.Py(pts[0].y)};
    for (size_t i = 1; i < n; ++i) {
        const TPaperPoint b{view.Px(pts[i].x), view.Py(pts[i].y)};
        raster.Line(a, b, pixel, mask, phase);
        a = b;
    }
}

}  // namespace

namespace {

std::uint32_t PixelOf(const TPrim& p, std::span<const std::uint32_t> slotPixel) {
    const size_t slot = static_cast<size_t>(p.slot);
    return slot < slotPixel.size() ? slotPixel[slot] : kNoSlotPixel;
}

// Whether a primitive reaches into the band, its box widened by what a line or dot may add.
bool InBand(const TVisiblePrim& v, const TRaster& raster) {
    const int reach = raster.LineWidth() + 4;
    return v.bottom >= raster.RowFrom() - reach && v.top <= raster.RowTo() + reach;
}

bool Filled(const TVisiblePrim& v) { return v.kind == TPrimKind::Polygon && v.detail == TDetail::Full; }

}  // namespace

void PaintSolids(const TDisplayList& list, std::span<const TVisiblePrim> visible,
                 std::span<const std::uint32_t> slotPixel, const TViewTransform& view, TRaster& raster,
                 TRasterScratch& scratch) {
    for (const TVisiblePrim& v : visible) {
        if (!Filled(v) || !InBand(v, raster)) continue;
        const TPrim& p = list.prims[static_cast<size_t>(v.prim)];
        scratch.points.clear();
        for (int i = 0; i < p.count; ++i) {
            const TPaperPoint& pt = list.points[static_cast<size_t>(p.first + i)];
            scratch.points.push_back({view.Px(pt.x), view.Py(pt.y)});
        }
        raster.Fill(scratch.points, PixelOf(p, slotPixel));
    }
}

void PaintStrokes(const TDisplayList& list, std::span<const TVisiblePrim> visible,
                  std::span<const std::uint32_t> slotPixel, const TViewTransform& view,
                  const TDashMasks& masks, TRaster& raster, TRasterScratch& scratch) {
    const int lineWidth = raster.LineWidth();
    for (const TVisiblePrim& v : visible) {
        if (Filled(v) || !InBand(v, raster)) continue;
        const TPrim& p = list.prims[static_cast<size_t>(v.prim)];
        const std::uint32_t pixel = PixelOf(p, slotPixel);
        if (v.detail == TDetail::Dot) {
            raster.Dot(view.Px((p.box[0] + p.box[2]) / 2), view.Py((p.box[1] + p.box[3]) / 2), pixel, lineWidth);
            continue;
        }
        switch (p.kind) {
        case TPrimKind::Dot: {
            const TPaperPoint& pt = list.points[static_cast<size_t>(p.first)];
            raster.Dot(view.Px(pt.x), view.Py(pt.y), pixel, lineWidth + 2);
            break;
        }
        case TPrimKind::Polyline:
            Stroke(&list.points[static_cast<size_t>(p.first)], static_cast<size_t>(p.count), view, pixel,
                   masks.Of(p.dash), raster);
            break;
        case TPrimKind::Arc:
            scratch.points.clear();
            FlattenArc(list.arcs[static_cast<size_t>(p.first)], 0.3 / view.scale, scratch.points);
            if (!scratch.points.empty())
                Stroke(scratch.points.data(), scratch.points.size(), view, pixel, masks.Of(p.dash), raster);
            break;
        case TPrimKind::Polygon:
            break;                                    // the fill's pass
        case TPrimKind::Text:
            if (v.detail == TDetail::Bar) {           // too small to read, or one text too many
                const TPaperText& t = list.texts[static_cast<size_t>(p.first)];
                const TPaperPoint o = t.Origin();
                const TPaperPoint line[2] = {o, {o.x + t.dx * t.length, o.y + t.dy * t.length}};
                Stroke(line, 2, view, pixel, nullptr, raster);
            }
            break;
        }
    }
}

void PaintGeometry(const TDisplayList& list, std::span<const TVisiblePrim> visible,
                   std::span<const std::uint32_t> slotPixel, const TViewTransform& view,
                   const TDashMasks& masks, TRaster& raster, TRasterScratch& scratch) {
    PaintSolids(list, visible, slotPixel, view, raster, scratch);
    PaintStrokes(list, visible, slotPixel, view, masks, raster, scratch);
}

size_t StrokeSplit(std::span<const TVisiblePrim> visible) {
    // A stroke costs a setup and a step for each pixel of its longer side; a solid a setup and
    // a row for each pixel of its height, far cheaper per pixel than a line's steps.
    const auto weight = [](const TVisiblePrim& v) {
        const long long w = v.right - v.left, h = v.bottom - v.top;
        return Filled(v) ? 8 + h + w * h / 16 : 8 + std::max(w, h);
    };
    long long total = 0;
    for (const TVisiblePrim& v : visible) total += weight(v);
    // The first thread's share: every solid and the strokes up to split.
    long long first = 0;
    for (const TVisiblePrim& v : visible)
        if (Filled(v)) first += weight(v);
    size_t split = 0;
    while (split < visible.size() && 2 * first < total) {
        if (!Filled(visible[split])) first += weight(visible[split]);
        ++split;
    }
    return split;
}

void Overlay(std::span<std::uint32_t> under, std::span<const std::uint32_t> layer) {
    const size_t n = std::min(under.size(), layer.size());
    for (size_t i = 0; i < n; ++i)
        if (layer[i] != kNoPixel) under[i] = layer[i];
}

void ColourSlots(std::span<const std::uint32_t> slots, std::span<const std::uint32_t> slotPixel,
                 std::uint32_t background, std::span<std::uint32_t> out) {
    const size_t n = std::min(slots.size(), out.size());
    for (size_t i = 0; i < n; ++i) {
        const std::uint32_t s = slots[i];
        out[i] = s < slotPixel.size() ? slotPixel[s] : s == kBlank ? background : kNoSlotPixel;
    }
}
