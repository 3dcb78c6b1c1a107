// The preview's picture: a display list painted with GDI into an off-screen 32-bit bitmap,
// which the preview window copies to the screen and the benchmark times without a window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <thread>
#include <utility>
#include <tuple>
#include <vector>

#include "tool/preview/Preview.h"
#include "tool/preview/Raster.h"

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
    // group * 16 + layer, -1 none) those of every other layer pale. lineWidth in pixels. The
    // geometry is kept as a picture of slot numbers: a paint of the same list, view and size
    // with another palette or highlight only colours it again and draws the texts.
    void Paint(const TDisplayList& list, const std::vector<TSlotColour>& palette,
               const TViewTransform& view, int highlightLayer, int lineWidth,
               const UnicodeString& fallbackFont);

    // Draws the geometry on one thread when threads is 1 (the plain path), else on two.
    // The next Paint then draws the geometry again.
    void SetThreads(int threads) {
        threads_ = threads;
        picture_ = {};
    }

private:
    void Release();
    void Cull(const TDisplayList& list, const TViewTransform& view);
    void DrawGeometry(const TDisplayList& list, std::span<const std::uint32_t> slotPixel,
                      const TViewTransform& view, int lineWidth, std::uint32_t* target);
    void DrawText(const TPaperText& t, COLORREF colour, const TViewTransform& view,
                  const UnicodeString& fallbackFont);
    HFONT Font(const UnicodeString& face, int height, int angleTenths);

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;

    int threads_ = std::thread::hardware_concurrency() > 1 ? 2 : 1;

    // What the picture of slots shows; serial 0 when it holds none.
    struct TPicture {
        std::uint64_t serial{};
        double left{}, top{}, scale{};
        int width{}, height{}, lineWidth{};
        bool operator==(const TPicture&) const = default;
    };
    TPicture picture_;
    std::vector<std::uint32_t> slots_;            // the geometry as slot numbers, kBlank between
    std::vector<std::uint32_t> slotNumbers_;      // 0, 1, 2 ...: the slot pixels of that picture
    std::vector<TVisiblePrim> visible_;
    std::vector<std::pair<double, size_t>> texts_;   // drawn in their font: height, position
    TRasterScratch scratch_[2];                   // of each thread
    std::vector<std::uint32_t> layer_;            // the second thread's strokes
    std::unique_ptr<TDashMasks> masks_;
    int masksWidth_ = 0;
    std::map<std::tuple<UnicodeString, int, int>, HFONT> fonts_;
    std::map<UnicodeString, bool> installed_;
};

}  // namespace win
