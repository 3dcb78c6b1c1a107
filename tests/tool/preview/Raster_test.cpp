// The preview's pixels: lines, dashes, dots and fills drawn into a buffer, whole, in bands, in
// a window of a larger buffer and on two threads, which must all give the same picture.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tool/preview/Raster.h"

namespace {

constexpr std::uint32_t kPaper = 0xFFFFFF, kInk = 0x102030;

struct TBuffer {
    int width, height;
    std::vector<std::uint32_t> bits;

    TBuffer(int w, int h) : width(w), height(h), bits(static_cast<size_t>(w) * static_cast<size_t>(h), kPaper) {}
    std::uint32_t At(int x, int y) const { return bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    int Count(std::uint32_t pixel) const { return static_cast<int>(std::count(bits.begin(), bits.end(), pixel)); }
    TRaster Raster(int rowFrom, int rowTo, int lineWidth = 1) {
        return TRaster(bits.data(), width, height, rowFrom, rowTo, lineWidth);
    }
};

void DrawLine(TRaster& r, double x0, double y0, double x1, double y1, const TDashMask* mask = nullptr,
              std::uint32_t pixel = kInk) {
    size_t phase = 0;
    r.Line({x0, y0}, {x1, y1}, pixel, mask, phase);
}

}  // namespace

TEST(Raster, LinesSetOnePixelAStepFromEndToEnd) {
    struct Case {
        double x0, y0, x1, y1;
        int pixels;
    };
    const Case cases[] = {
        {2, 3, 12, 3, 11},    // horizontal
        {5, 1, 5, 9, 9},      // vertical
        {1, 1, 8, 8, 8},      // diagonal
        {8, 2, 1, 5, 8},      // right to left, x major
        {3, 9, 5, 0, 10},     // upwards, y major
        {4.4, 4.4, 4.4, 4.4, 1},   // a point
    };
    for (const Case& c : cases) {
        TBuffer b(16, 12);
        TRaster r = b.Raster(0, 12);
        DrawLine(r, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(b.Count(kInk), c.pixels) << c.x0 << "," << c.y0;
        EXPECT_EQ(b.At(static_cast<int>(std::lround(c.x0)), static_cast<int>(std::lround(c.y0))), kInk);
        EXPECT_EQ(b.At(static_cast<int>(std::lround(c.x1)), static_cast<int>(std::lround(c.y1))), kInk);
    }
}

// A line's pixels follow from its ends alone: a band, or a small buffer looking at part of a
// larger one, gets exactly the pixels the whole drawing puts there, dashes and width included.
TEST(Raster, BandsAndWindowsGetExactlyTheWholeDrawingsPixels) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> near(-40, 140), far(-1e7, 1e7);
    const TDashMasks masks1(1), masks2(2);
    for (int round = 0; round < 300; ++round) {
        const int width = round % 2 ? 2 : 1;
        const TDashMasks& masks = width == 1 ? masks1 : masks2;
        const TDashMask* mask = masks.Of(round % 17);
        double x0 = near(rng), y0 = near(rng), x1 = near(rng), y1 = near(rng);
        if (round % 10 == 0) x1 = far(rng), y1 = far(rng);   // from inside to far away
        TBuffer whole(100, 80), banded(100, 80);
        {
            TRaster r = whole.Raster(0, 80, width);
            DrawLine(r, x0, y0, x1, y1, mask);
        }
        for (auto [from, to] : {std::pair{0, 17}, {17, 18}, {18, 61}, {61, 80}}) {
            TRaster r = banded.Raster(from, to, width);
            DrawLine(r, x0, y0, x1, y1, mask);
        }
        ASSERT_EQ(banded.bits, whole.bits) << "round " << round;

        // The same line seen through a 30 x 20 window at (50, 30), whole numbers apart. Far ends
        // are first cut at a margin round the buffer, so this holds for lines that stay within it.
        if (round % 10 == 0) continue;
        TBuffer window(30, 20);
        TRaster r = window.Raster(0, 20, width);
        DrawLine(r, x0 - 50, y0 - 30, x1 - 50, y1 - 30, mask);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) ASSERT_EQ(window.At(x, y), whole.At(x + 50, y + 30)) << "round " << round;
    }
}

TEST(Raster, DashesRunOnOverCornersAndOverWhatIsCutOff) {
    const TDashMasks masks(1);
    const TDashMask* dotted = masks.Of(3);   // one pixel on, two off
    ASSERT_NE(dotted, nullptr);
    ASSERT_EQ(dotted->on.size(), 3u);
    TBuffer b(40, 10);
    TRaster r = b.Raster(0, 10);
    size_t phase = 0;
    r.Line({0, 2}, {10, 2}, kInk, dotted, phase);
    r.Line({10, 2}, {10, 8}, kInk, dotted, phase);   // on from step 10 of the pattern
    std::string row, column;
    for (int x = 0; x <= 10; ++x) row += b.At(x, 2) == kInk ? '#' : '.';
    for (int y = 2; y <= 8; ++y) column += b.At(10, y) == kInk ? '#' : '.';
    EXPECT_EQ(row, "#..#..#..#.");
    EXPECT_EQ(column, "..#..#.");

    // A line starting left of the buffer keeps the phase it would have had from its start.
    TBuffer cut(40, 10);
    TRaster rc = cut.Raster(0, 10);
    DrawLine(rc, -5, 4, 20, 4, dotted);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(cut.At(x, 4) == kInk, (x + 5) % 3 == 0) << x;
    EXPECT_EQ(masks.Of(0), nullptr);
    EXPECT_EQ(masks.Of(99), nullptr);
}

TEST(Raster, FillsByPixelCentresAndTheNonZeroRule) {
    {   // a square from 2 to 6: the pixels 2..5 in both directions
        TBuffer b(10, 10);
        TRaster r = b.Raster(0, 10);
        const TPaperPoint square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
        r.Fill(square, kInk);
        EXPECT_EQ(b.Count(kInk), 16);
        EXPECT_EQ(b.At(2, 2), kInk);
        EXPECT_EQ(b.At(5, 5), kInk);
        EXPECT_EQ(b.At(6, 6), kPaper);
    }
    {   // a ring, outer way round and back along the inner edge: the middle stays empty
        TBuffer b(20, 20);
        TRaster r = b.Raster(0, 20);
        const TPaperPoint ring[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0},
                                    {5, 5}, {5, 15}, {15, 15}, {15, 5}, {5, 5}};
        r.Fill(ring, kInk);
        EXPECT_EQ(b.At(10, 10), kPaper);
        EXPECT_EQ(b.At(2, 10), kInk);
        EXPECT_EQ(b.Count(kInk), 400 - 100);
    }
    {   // two solids of one colour wound opposite ways and overlapping are both whole
        TBuffer b(20, 10);
        TRaster r = b.Raster(0, 10);
        const TPaperPoint left[] = {{0, 0}, {12, 0}, {12, 10}, {0, 10}};
        const TPaperPoint right[] = {{8, 0}, {8, 10}, {20, 10}, {20, 0}};
        r.Fill(left, kInk);
        r.Fill(right, kInk);
        EXPECT_EQ(b.Count(kInk), 200);
    }
    {   // a solid far larger than the buffer covers it; NaN and too few points draw nothing
        TBuffer b(30, 20);
        TRaster r = b.Raster(5, 15);
        const TPaperPoint huge[] = {{-1e15, -1e15}, {1e15, -1e15}, {0, 1e15}};
        r.Fill(huge, kInk);
        EXPECT_EQ(b.Count(kInk), 30 * 10);   // the band's rows only
        const TPaperPoint bad[] = {{0, 0}, {NAN, 5}, {10, 10}};
        r.Fill(bad, 1);
        r.Fill(std::span(huge, 2), 1);
        EXPECT_EQ(b.Count(1), 0);
    }
}

TEST(Raster, DotsAndWideLinesStayInsideTheBuffer) {
    TBuffer b(10, 10);
    TRaster r = b.Raster(0, 10, 3);
    r.Dot(0.2, 0.2, kInk, 3);        // a corner: 2 x 2 of the 3 x 3 square
    EXPECT_EQ(b.Count(kInk), 4);
    r.Dot(1e300, -1e300, 1, 3);
    r.Dot(NAN, 5, 1, 3);
    DrawLine(r, -1e12, 5, 1e12, 5, nullptr, 2);   // a wide line right across: three rows
    EXPECT_EQ(b.Count(1), 0);
    EXPECT_EQ(b.Count(2), 30);
}

namespace {

// A drawing of random lines of every type, circles, arcs, solids, points and texts.
std::string RandomDrawing(std::mt19937& rng, int entities) {
    std::uniform_int_distribution<int> coord(-50, 250), kind(0, 7), small(1, 9);
    std::string s = "\xEF\xBB\xBFhq\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nlg0\r\nly0\r\n";
    const auto c = [&] { return std::to_string(coord(rng)); };
    for (int i = 0; i < entities; ++i) {
        s += "lc" + std::to_string(small(rng)) + "\r\nlt" + std::to_string(small(rng)) + "\r\n";
        switch (kind(rng)) {
        case 0: case 1: case 2: s += c() + " " + c() + " " + c() + " " + c(); break;
        case 3: s += "ci " + c() + " " + c() + " " + std::to_string(small(rng) * 7); break;
        case 4: s += "ci " + c() + " " + c() + " 30 10 200 0.5 30"; break;
        case 5: s += "sl " + c() + " " + c() + " " + c() + " " + c() + " " + c() + " " + c(); break;
        case 6: s += "pt " + c() + " " + c(); break;
        default: s += "ch " + c() + " " + c() + " 1 0 \"text"; break;
        }
        s += "\r\n";
    }
    return s;
}

}  // namespace

// Two threads' drawing (solids and the first strokes, the rest on a layer laid over them) is
// the one-thread picture, wherever the work is split.
TEST(Raster, TwoThreadsGiveTheOneThreadPicture) {
    std::mt19937 rng(11);
    TJGdata jg;
    jg.ReadTempBytes(RandomDrawing(rng, 3000));
    const TDisplayList list = TDisplayList::Build(jg);
    std::vector<std::uint32_t> pixel(list.slots.size());
    for (size_t i = 0; i < pixel.size(); ++i) pixel[i] = static_cast<std::uint32_t>(i * 0x010203 + 1) & 0xFFFFFF;
    for (int width : {1, 2}) {
        const TDashMasks masks(width);
        const TViewTransform view = TViewTransform::Fit(list.extent, 240, 160, 4);
        std::vector<TVisiblePrim> visible;
        VisiblePrims(list, view, visible);
        ASSERT_GT(visible.size(), 2000u);
        TRasterScratch scratch;
        TBuffer one(240, 160);
        TRaster r = one.Raster(0, 160, width);
        PaintGeometry(list, visible, pixel, view, masks, r, scratch);
        ASSERT_GT(one.Count(kPaper), 0);

        for (size_t split : {size_t{0}, StrokeSplit(visible), visible.size() / 3, visible.size()}) {
            TBuffer two(240, 160), layer(240, 160);
            std::fill(layer.bits.begin(), layer.bits.end(), kNoPixel);
            const std::span<const TVisiblePrim> all(visible);
            TRaster first = two.Raster(0, 160, width), second = layer.Raster(0, 160, width);
            PaintSolids(list, all, pixel, view, first, scratch);
            PaintStrokes(list, all.first(split), pixel, view, masks, first, scratch);
            PaintStrokes(list, all.subspan(split), pixel, view, masks, second, scratch);
            Overlay(two.bits, layer.bits);
            ASSERT_EQ(two.bits, one.bits) << "width " << width << " split " << split;
        }
    }
}

// The geometry drawn once as slot numbers and coloured with any palette is the picture drawn in
// that palette's colours; where nothing is drawn the background shows, and a slot the palette
// lacks is grey.
TEST(Raster, APictureOfSlotsColouredIsThePictureDrawnInColours) {
    std::mt19937 rng(5);
    TJGdata jg;
    jg.ReadTempBytes(RandomDrawing(rng, 2000));
    const TDisplayList list = TDisplayList::Build(jg);
    const TViewTransform view = TViewTransform::Fit(list.extent, 200, 150, 4);
    std::vector<TVisiblePrim> visible;
    VisiblePrims(list, view, visible);
    const TDashMasks masks(1);
    TRasterScratch scratch;

    std::vector<std::uint32_t> numbers(list.slots.size());
    for (size_t s = 0; s < numbers.size(); ++s) numbers[s] = static_cast<std::uint32_t>(s);
    TBuffer slots(200, 150);
    std::fill(slots.bits.begin(), slots.bits.end(), kBlank);
    TRaster r = slots.Raster(0, 150);
    PaintGeometry(list, visible, numbers, view, masks, r, scratch);
    ASSERT_GT(slots.Count(kBlank), 0);

    for (std::uint32_t seed : {1u, 77u}) {
        std::vector<std::uint32_t> pixel(list.slots.size());
        for (size_t s = 0; s < pixel.size(); ++s) pixel[s] = static_cast<std::uint32_t>((s + 1) * seed * 0x010305) & 0xFFFFFF;
        TBuffer drawn(200, 150);
        TRaster d = drawn.Raster(0, 150);
        PaintGeometry(list, visible, pixel, view, masks, d, scratch);
        TBuffer coloured(200, 150);
        ColourSlots(slots.bits, pixel, kPaper, coloured.bits);
        ASSERT_EQ(coloured.bits, drawn.bits) << "palette " << seed;
    }
    const std::vector<std::uint32_t> none;   // a palette with no slots: every stroke grey
    TBuffer grey(200, 150);
    ColourSlots(slots.bits, none, kPaper, grey.bits);
    EXPECT_EQ(grey.Count(kNoSlotPixel), static_cast<int>(slots.bits.size()) - slots.Count(kBlank));
}

TEST(Raster, TheSplitSharesOutTheWorkBySize) {
    const auto stroke = [](int length) {
        return TVisiblePrim{0, TDetail::Full, TPrimKind::Polyline, 0, 0, static_cast<std::int16_t>(length), 1};
    };
    const TVisiblePrim solid{0, TDetail::Full, TPrimKind::Polygon, 0, 0, 400, 400};
    std::vector<TVisiblePrim> strokes(100, stroke(20));
    EXPECT_EQ(StrokeSplit(strokes), 50u);
    std::vector<TVisiblePrim> longFirst = strokes;   // the first ten as long as the other ninety
    for (int i = 0; i < 10; ++i) longFirst[static_cast<size_t>(i)] = stroke(9 * 28 - 8);
    EXPECT_EQ(StrokeSplit(longFirst), 10u);
    std::vector<TVisiblePrim> withSolid = strokes;    // a solid that outweighs every stroke
    withSolid.push_back(solid);
    EXPECT_EQ(StrokeSplit(withSolid), 0u);
    EXPECT_EQ(StrokeSplit({}), 0u);
}
