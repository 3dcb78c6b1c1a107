// The preview's geometry drawn into a 32-bit pixel buffer (0x00RRGGBB, row 0 at the top): lines
// with or without dashes, dots and filled solids. No window code: the window's painter hands
// its bitmap's memory in, and the tests draw into a vector.
//
// Everything is drawn into a band of rows and gives there exactly the pixels a drawing of the
// whole buffer gives, so that bands can be drawn side by side on different threads: a line's
// pixels and its dash pattern follow from its ends alone, never from where a band cuts it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tool/preview/Preview.h"

// A line pattern in pixel steps: on[i] is 1 where step i shows, left[i] the steps from i to the
// end of its dash or gap.
struct TDashMask {
    std::vector<char> on;
    std::vector<int> left;
};

// The masks of every line pattern for one line width, made before drawing and read by every band.
class TDashMasks {
public:
    explicit TDashMasks(int lineWidth);
    // nullptr for a solid line.
    const TDashMask* Of(int dash) const;

private:
    std::array<TDashMask, 17> masks_;
};

class TRaster {
public:
    // Draws into rows [rowFrom, rowTo) of a width x height buffer, lines lineWidth pixels wide.
    TRaster(std::uint32_t* bits, int width, int height, int rowFrom, int rowTo, int lineWidth);

    int RowFrom() const { return rowFrom_; }
    int RowTo() const { return rowTo_; }
    int LineWidth() const { return lineWidth_; }

    // A size x size square centred on the pixel that holds (x, y) (pixel coordinates).
    void Dot(double x, double y, std::uint32_t pixel, int size);
    // A straight line between two pixel positions. With a mask, pixel step k of the line takes
    // its entry (phase + k) of the mask; phase then moves on over the line's length.
    void Line(TPaperPoint a, TPaperPoint b, std::uint32_t pixel, const TDashMask* mask, size_t& phase);
    // A closed polygon in pixel coordinates, filled by the non-zero rule: a pixel is filled
    // when its centre lies inside.
    void Fill(std::span<const TPaperPoint> pts, std::uint32_t pixel);

private:
    void Put(long long x, long long y, std::uint32_t pixel);

    std::uint32_t* bits_;
    int width_, height_, rowFrom_, rowTo_, lineWidth_;
    struct TCrossing {
        double x;
        int dir;
    };
    std::vector<TCrossing> crossings_;
};

// Scratch space of one band's drawing, kept between pictures.
struct TRasterScratch {
    std::vector<TPaperPoint> points;
};

// The pixel of a primitive whose slot has no entry in the slot pixels: the neutral grey (the same
// value in either byte order).
inline constexpr std::uint32_t kNoSlotPixel = static_cast<std::uint32_t>(kNeutralGrey);

// The geometry of the visible primitives into raster's band, in drawing order: solids first
// (under the lines), then lines, arcs, point entities, primitives below a pixel and the
// baselines of texts with the detail Bar. Texts with the detail Full are left to the caller,
// which draws them in their font. slotPixel gives every colour slot its pixel value.
void PaintGeometry(const TDisplayList& list, std::span<const TVisiblePrim> visible,
                   std::span<const std::uint32_t> slotPixel, const TViewTransform& view,
                   const TDashMasks& masks, TRaster& raster, TRasterScratch& scratch);
// Its two passes: the solids of visible, and everything else of it.
void PaintSolids(const TDisplayList& list, std::span<const TVisiblePrim> visible,
                 std::span<const std::uint32_t> slotPixel, const TViewTransform& view, TRaster& raster,
                 TRasterScratch& scratch);
void PaintStrokes(const TDisplayList& list, std::span<const TVisiblePrim> visible,
                  std::span<const std::uint32_t> slotPixel, const TViewTransform& view,
                  const TDashMasks& masks, TRaster& raster, TRasterScratch& scratch);

// Drawing on two threads: one paints the solids and the strokes of visible[0, split), the other
// the strokes of visible[split, end) into a layer cleared to kNoPixel, which Overlay then lays
// over the first. The result is the one-thread picture, pixel for pixel. split shares out the
// work as the primitives' sizes suggest.
inline constexpr std::uint32_t kNoPixel = 0xFF000000u;   // no pixel value has these bits
size_t StrokeSplit(std::span<const TVisiblePrim> visible);
void Overlay(std::span<std::uint32_t> under, std::span<const std::uint32_t> layer);

// A picture of slot numbers: the geometry drawn with every slot's number as its pixel value
// (slotPixel[s] = s) into a buffer cleared to kBlank, then coloured. A new palette (a cell edit,
// a highlight) then colours the same picture again instead of drawing it again.
inline constexpr std::uint32_t kBlank = 0xFE000000u;     // no slot number has these bits
// out[i] = slotPixel[slots[i]]; background where slots[i] is kBlank, kNoSlotPixel where it is
// no slot.
void ColourSlots(std::span<const std::uint32_t> slots, std::span<const std::uint32_t> slotPixel,
                 std::uint32_t background, std::span<std::uint32_t> out);
