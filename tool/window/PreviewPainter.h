// The preview's picture: a display list painted with GDI into an off-screen 32-bit bitmap,
// which the preview window copies to the screen and the benchmark times without a window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <tuple>
#include <vector>

#include "Preview.h"
#include "Raster.h"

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

    // Draws the geometry on one thread when threads is 1 (the plain path), else on two.
    void SetThreads(int threads) { threads_ = threads; }

private:
    void Release();
    void DrawGeometry(const TDisplayList& list, const std::vector<std::uint32_t>& pixel,
                      const TViewTransform& view, int lineWidth);
    void DrawText(const TPaperText& t, COLORREF colour, const TViewTransform& view,
                  const UnicodeString& fallbackFont);
    HFONT Font(const UnicodeString& face, int height, int angleTenths);

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;

    int threads_ = std::thread::hardware_concurrency() > 1 ? 2 : 1;
    std::vector<TVisiblePrim> visible_;
    std::vector<std::pair<double, TVisiblePrim*>> texts_;   // drawn in their font: height, text
    TRasterScratch scratch_[2];                   // of each thread
    std::vector<std::uint32_t> layer_;            // the second thread's strokes
    std::unique_ptr<TDashMasks> masks_;
    int masksWidth_ = 0;
    std::map<std::tuple<UnicodeString, int, int>, HFONT> fonts_;
    std::map<UnicodeString, bool> installed_;
};

}  // namespace win
