// The preview's picture: a display list painted with GDI into an off-screen 32-bit bitmap,
// which the preview window copies to the screen and the benchmark times without a window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <utility>
#include <tuple>
#include <vector>

#include "Preview.h"

namespace win {

class TPreviewCanvas {
public:
    TPreviewCanvas() = default;
    ~TPreviewCanvas();
    TPreviewCanvas(const TPreviewCanvas&) = delete;
    TPreviewCanvas& operator=(const TPreviewCanvas&) = delete;

    // A white bitmap of that size (at least 1 x 1); false when the system has no room for it.
    bool Resize(int width, int height);
    HDC Dc() const { return dc_; }
    long long CountColour(COLORREF c) const;       // pixels of that colour
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The primitives that view shows, in the palette's colours; with highlightLayer (layer
    // group * 16 + layer, -1 none) those of every other layer pale. lineWidth in pixels.
    void Paint(const TDisplayList& list, const std::vector<TSlotColour>& palette,
               const TViewTransform& view, int highlightLayer, int lineWidth,
               const UnicodeString& fallbackFont);

private:
    struct TFill {                    // solids of one colour
        std::vector<POINT> points;
        std::vector<INT> counts;
    };
    void Release();
    void Dot(double x, double y, std::uint32_t pixel, int size);
    void Plot(int x, int y, std::uint32_t pixel);
    void Segment(TPaperPoint a, TPaperPoint b, std::uint32_t pixel, const std::vector<char>* mask,
                 size_t* phase);
    void Polyline(const TPaperPoint* pts, size_t n, const TViewTransform& view, std::uint32_t pixel,
                  int dash);
    void AddBaseline(const TDisplayList& list, const TPrim& p, COLORREF colour,
                     const TViewTransform& view);
    void DrawText(const TPaperText& t, COLORREF colour, const TViewTransform& view,
                  const UnicodeString& fallbackFont);
    HFONT Font(const UnicodeString& face, int height, int angleTenths);

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
    int lineWidth_ = 1;

    std::vector<TVisiblePrim> visible_;
    std::vector<TPaperPoint> scratch_;
    std::map<COLORREF, TFill> fills_;
    std::map<std::pair<int, int>, std::vector<char>> masks_;   // dash pattern, line width
    std::map<std::tuple<UnicodeString, int, int>, HFONT> fonts_;
    std::map<UnicodeString, bool> installed_;
};

}  // namespace win
