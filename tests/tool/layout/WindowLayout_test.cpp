// The window's geometry without a window: the controls' places at any size, the fitting size on
// the screens it must fit, the grid cells' boxes, and where windows go on a work area.
#include <gtest/gtest.h>

#include "tool/layout/WindowLayout.h"

using namespace Layout;

namespace {

// Text extents as the window measures them: the system's message font at 12 px per 96 DPI
// (Wine's face), and a taller Japanese face (Yu Gothic UI, 16 px lines), scaled to dpi.
TCellText Texts(int dpi, bool wide = false) {
    auto s = [dpi](int v) { return Scale(v, dpi); };
    return wide ? TCellText{s(21), s(16), s(20), s(12), s(48), s(7)}
                : TCellText{s(24), s(13), s(22), s(10), s(48), s(8)};
}

TGridNeed Need(int dpi, bool wide = false) {
    return TGridNeed{GridFullSize(CellMetrics(Texts(dpi, wide), dpi), 2), std::max(17, Scale(17, dpi))};
}

// The frame of a sizable window with a caption at dpi: the client size plus this is the
// window's size.
TSize Frame(int dpi) { return TSize{2 * Scale(8, dpi), Scale(31, dpi) + Scale(8, dpi)}; }

std::string Show(const TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace

TEST(WindowLayout, ButtonsAndMemoKeepTheirEdgesAndNothingOverlaps) {
    for (int dpi : {96, 144, 192}) {
        for (TSize client : {BaseClientSize(dpi), TSize{Scale(900, dpi), Scale(520, dpi)},
                             FittingClientSize(Need(dpi), dpi), TSize{2500, 1500}}) {
            SCOPED_TRACE(std::to_string(dpi) + " DPI, " + std::to_string(client.width) + "x" +
                         std::to_string(client.height));
            const TForm1Layout l = LayOutForm1(client, Need(dpi), dpi);
            const TRect all{0, 0, client.width, client.height};
            // OK and Cancel stay at the bottom left, Clear and import at the bottom right.
            EXPECT_EQ(l.buttons[ButtonOK].left, Scale(9, dpi));
            EXPECT_LE(l.buttons[ButtonOK].bottom, client.height);
            EXPECT_GE(l.buttons[ButtonOK].bottom, client.height - Scale(2, dpi));
            EXPECT_EQ(l.buttons[ButtonImport].left, client.width - Scale(91, dpi));
            EXPECT_EQ(l.buttons[ButtonClear].left, client.width - Scale(182, dpi));
            EXPECT_EQ(l.memo.right, client.width - Scale(4, dpi));
            EXPECT_EQ(l.memo.top, Scale(8, dpi));
            EXPECT_EQ(l.status.bottom, l.panel2.top - Scale(2, dpi));
            // Every control inside the client area, none over another (the tab control holds
            // the comment and the grid).
            const std::vector<std::pair<const char*, TRect>> parts = {
                {"tab", l.tab}, {"memo", l.memo}, {"cell line", l.cellInfo}, {"status", l.status},
                {"check 1", l.checks[0]}, {"check 5", l.checks[4]}, {"OK", l.buttons[ButtonOK]},
                {"Cancel", l.buttons[ButtonCancel]}, {"preview", l.buttons[ButtonPreview]},
                {"help", l.buttons[ButtonHelp]}, {"Clear", l.buttons[ButtonClear]},
                {"import", l.buttons[ButtonImport]}};
            for (size_t i = 0; i < parts.size(); ++i) {
                EXPECT_TRUE(all.Contains(parts[i].second)) << parts[i].first << " " << Show(parts[i].second);
                for (size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(parts[i].second.Intersects(parts[j].second))
                        << parts[i].first << " " << Show(parts[i].second) << " / " << parts[j].first << " "
                        << Show(parts[j].second);
            }
            for (const TRect& r : {l.edit1, l.grid, l.label1}) EXPECT_TRUE(l.tab.Contains(r)) << Show(r);
            EXPECT_TRUE(l.gridRoom.Contains(l.grid));
        }
    }
}

TEST(WindowLayout, TheGridTakesTheRoomUpToItsWholeSize) {
    const TGridNeed need{TSize{900, 450}, 17};
    struct Case { TSize client; int width, height; };
    // Room: client width - 228 and height - 163 at 96 DPI.
    const Case cases[] = {
        {{2000, 1000}, 900, 450},            // room to spare: the whole grid, no more
        {{1128, 613}, 900, 450},             // exactly the fitting size
        {{1000, 613}, 772, 450 + 17},        // too narrow: a scroll bar below takes height
        {{1128 + 17, 560}, 900 + 17, 397},   // too low: a scroll bar beside takes width
        {{677, 439}, 449, 276},              // the base size: the room, both bars inside
    };
    for (const Case& c : cases) {
        const TForm1Layout l = LayOutForm1(c.client, need, 96);
        EXPECT_EQ(l.grid.Width(), std::min(c.width, l.gridRoom.Width())) << c.client.width << "x" << c.client.height;
        EXPECT_EQ(l.grid.Height(), std::min(c.height, l.gridRoom.Height())) << c.client.width << "x" << c.client.height;
    }
    EXPECT_EQ(FittingClientSize(need, 96), (TSize{1128, 613}));
    // Never below the base size, however small the grid.
    EXPECT_EQ(FittingClientSize(TGridNeed{TSize{10, 10}, 17}, 96), BaseClientSize(96));
}

// The fitting size must fit a 1366 x 768 screen at 96 DPI and a 2560 x 1440 one at 192, less a
// task bar (48 px at 100 %), with the window's frame, for the font as Wine has it and a wider one.
TEST(WindowLayout, FittingSizeFitsTheScreensItMust) {
    struct Screen { int dpi, width, height; };
    for (const Screen& s : {Screen{96, 1366, 768}, Screen{192, 2560, 1440}}) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(std::to_string(s.dpi) + (wide ? " DPI, wide font" : " DPI"));
            const TSize fit = FittingClientSize(Need(s.dpi, wide), s.dpi);
            EXPECT_LE(fit.width + Frame(s.dpi).width, s.width);
            EXPECT_LE(fit.height + Frame(s.dpi).height, s.height - Scale(48, s.dpi));
            const TForm1Layout l = LayOutForm1(fit, Need(s.dpi, wide), s.dpi);
            EXPECT_EQ(l.grid.Width(), Need(s.dpi, wide).full.width);
            EXPECT_EQ(l.grid.Height(), Need(s.dpi, wide).full.height);
        }
    }
}

TEST(WindowLayout, CellBoxesHoldTheirTextsClearOfTheFrameAndOfEachOther) {
    for (int dpi : {96, 120, 144, 192}) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(std::to_string(dpi) + (wide ? " DPI, wide font" : " DPI"));
            const TCellText t = Texts(dpi, wide);
            const TCellMetrics m = CellMetrics(t, dpi);
            const TRect cell = Box(300, 200, m.colWidth, m.rowHeight);
            const TRect inner{cell.left + m.frame + 1, cell.top + m.frame + 1, cell.right - m.frame - 1,
                              cell.bottom - m.frame - 1};
            const TBodyBoxes b = BodyBoxes(cell, m, t);
            for (const TRect& r : {b.swatch, b.value, b.count}) EXPECT_TRUE(inner.Contains(r)) << Show(r);
            EXPECT_GE(b.value.Width(), t.valueWidth);
            EXPECT_GE(b.value.Height(), t.valueHeight);
            EXPECT_GE(b.count.Width(), t.countWidth);
            EXPECT_GE(b.count.Height(), t.countHeight);
            EXPECT_FALSE(b.value.Intersects(b.count));
            EXPECT_FALSE(b.value.Intersects(b.swatch));
            EXPECT_FALSE(b.count.Intersects(b.swatch));
            EXPECT_GT(b.swatch.Height(), 0);
            // Four full-width characters in both headers.
            const THeaderBoxes row = HeaderBoxes(Box(0, 200, m.headerWidth, m.rowHeight), true, m, t);
            const THeaderBoxes col = HeaderBoxes(Box(300, 0, m.colWidth, m.headerHeight), false, m, t);
            EXPECT_GE(row.name.Width(), t.nameWidth);
            EXPECT_GE(col.name.Width(), t.nameWidth);
            EXPECT_GE(col.name.Height(), t.valueHeight);
            EXPECT_GE(col.digit.Height(), t.valueHeight);
            EXPECT_FALSE(col.digit.Intersects(col.name));
            EXPECT_FALSE(row.digit.Intersects(row.name));
        }
    }
}

TEST(WindowLayout, ClampIntoMovesAndShrinksOntoTheWorkArea) {
    const TRect work{0, 0, 1366, 728};
    struct Case { TRect in, out; };
    const Case cases[] = {
        {Box(100, 80, 700, 500), Box(100, 80, 700, 500)},     // already there
        {Box(-5000, -5000, 700, 500), Box(0, 0, 700, 500)},   // a monitor since removed
        {Box(1200, 600, 700, 500), Box(666, 228, 700, 500)},  // half off the right and bottom
        {Box(50, 50, 2000, 900), Box(0, 0, 1366, 728)},       // larger than the screen
    };
    for (const Case& c : cases) EXPECT_EQ(ClampInto(c.in, work), c.out) << Show(c.in);
    // A second monitor left of the first, in negative coordinates.
    EXPECT_EQ(ClampInto(Box(-3000, 10, 500, 400), TRect{-1920, 0, 0, 1040}), Box(-1920, 10, 500, 400));
}

TEST(WindowLayout, PreviewGoesBesideTheWindowElseOverItsSideClearOfGridAndButtons) {
    const TSize want{640, 480}, least{320, 240};
    const TRect work{0, 0, 2560, 1400};
    struct Case { const char* what; TRect main, gridRight, expected; };
    const Case cases[] = {
        {"right of the window", Box(100, 50, 1200, 600), Box(1000, 50, 300, 520), Box(1308, 50, 640, 480)},
        {"left of it, the right full", Box(1800, 50, 700, 500), Box(2300, 50, 200, 420), Box(1152, 50, 640, 480)},
        {"over the memo's side", Box(20, 20, 2500, 1300), Box(1900, 20, 620, 1200), Box(1900, 20, 620, 480)},
        {"near the bottom: moved up", Box(100, 1200, 1200, 190), Box(1000, 1200, 300, 150), Box(1308, 920, 640, 480)},
    };
    for (const Case& c : cases) {
        const TRect got = PlacePreview(TPreviewRoom{c.main, c.gridRight, work}, want, least, 8);
        EXPECT_EQ(got, c.expected) << c.what << ": " << Show(got);
        EXPECT_TRUE(work.Contains(got)) << c.what;
    }
    // The window fills the screen but for narrow strips: the wider strip, narrowed.
    const TRect main = Box(400, 0, 2000, 1400);
    const TRect got = PlacePreview(TPreviewRoom{main, Box(2300, 0, 100, 1300), work}, want, least, 8);
    EXPECT_EQ(got, Box(0, 0, 392, 480));
    EXPECT_FALSE(got.Intersects(main));
    // No strip will do: the side beyond the grid, smaller than wished, over neither grid nor
    // buttons.
    const TRect wide = Box(40, 0, 2500, 1400), side = Box(2180, 0, 360, 1300);
    const TRect over = PlacePreview(TPreviewRoom{wide, side, work}, want, least, 8);
    EXPECT_EQ(over, Box(2180, 0, 360, 480));
    EXPECT_TRUE(side.Contains(over));
}
