// The main window's geometry: the places of its controls from their distances at 96 DPI, the
// fitting size, the grid cells' boxes and the placing of windows on a monitor's work area.
#include "tool/layout/WindowLayout.h"

#include <algorithm>

namespace Layout {

namespace {

// Distances at 96 DPI.
constexpr int ButtonBar = 41;                // the button bar along the bottom
constexpr int StatusHeight = 16, StatusGap = 2;
constexpr int RightColumn = 182;             // memo and options: their left edge from the right
constexpr int RightWidth = 178;
constexpr int CheckPitch = 20, CheckHeight = 18;
constexpr int Margin = 8;
constexpr int CellInfoHeight = 16;
// Inside the tab control: the comment row below the tab strip, then the grid.
constexpr int CommentTop = 24, CommentLeft = 64, CommentHeight = 24;
constexpr int GridLeft = 24, GridTop = 64;

struct TButtonPlace { int left, top, width; bool fromRight; };
// Left edges from the left, or (fromRight) from the right edge: Clear and import stay in the
// bottom right corner whatever the width.
constexpr TButtonPlace kButtons[ButtonCount] = {
    {9, 5, 85, false},   {100, 4, 130, false}, {240, 4, 110, false},
    {356, 4, 35, false}, {182, 4, 87, true},   {91, 4, 87, true},
};
constexpr int ButtonHeight = 35;

}  // namespace

int Scale(int v, int dpi) {
    const long long p = static_cast<long long>(v) * dpi;
    return static_cast<int>(p >= 0 ? (p + 48) / 96 : -((-p + 48) / 96));
}

TForm1Layout LayOutForm1(TSize client, const TGridNeed& grid, int dpi) {
    auto s = [dpi](int v) { return Scale(v, dpi); };
    const int w = client.width, h = client.height;
    TForm1Layout l;
    l.panel2 = TRect{0, h - s(ButtonBar), w, h};
    l.panel1 = TRect{0, 0, w, l.panel2.top};
    for (int i = 0; i < ButtonCount; ++i) {
        const TButtonPlace& b = kButtons[i];
        const int left = b.fromRight ? w - s(b.left) : s(b.left);
        l.buttons[i] = Box(left, l.panel2.top + s(b.top), s(b.width), s(ButtonHeight));
    }
    l.status = TRect{s(1), l.panel2.top - s(StatusHeight + StatusGap), w - s(1), l.panel2.top - s(StatusGap)};

    // The right column: the memo from the top, the options stacked above the status line.
    const int rightLeft = w - s(RightColumn), rightRight = rightLeft + s(RightWidth);
    const int checksBottom = l.status.top - s(4);
    for (int i = 0; i < 5; ++i) {
        const int top = checksBottom - (5 - i) * s(CheckPitch);
        l.checks[i] = TRect{rightLeft + s(2), top, rightRight, top + s(CheckHeight)};
    }
    l.memo = TRect{rightLeft, s(Margin), rightRight, l.checks[0].top - s(6)};

    // The left column: the tab control with the comment and the grid, the cell's line below.
    l.cellInfo = TRect{s(Margin), checksBottom - s(CellInfoHeight), rightLeft - s(6), checksBottom};
    l.tab = TRect{s(Margin), s(Margin), rightLeft - s(6), l.cellInfo.top - s(4)};
    l.label1 = Box(l.tab.left + s(4), l.tab.top + s(CommentTop + 4), s(42), s(16));
    l.edit1 = TRect{l.tab.left + s(CommentLeft), l.tab.top + s(CommentTop), l.tab.right - s(Margin),
                    l.tab.top + s(CommentTop + CommentHeight)};
    l.labelL1 = Box(l.tab.left + s(130), l.tab.top + s(48), 0, 0);
    l.labelL2 = Box(l.tab.left + s(8), l.tab.top + s(96), 0, 0);
    l.gridRoom = TRect{l.tab.left + s(GridLeft), l.tab.top + s(GridTop), l.tab.right - s(Margin),
                       l.tab.bottom - s(Margin)};

    // The grid takes the room up to its whole size; where one direction falls short, its
    // scroll bar takes room from the other.
    const int roomW = std::max(0, l.gridRoom.Width()), roomH = std::max(0, l.gridRoom.Height());
    bool barV = roomH < grid.full.height, barH = roomW < grid.full.width;
    for (int pass = 0; pass < 2; ++pass) {
        barH = roomW < grid.full.width + (barV ? grid.scrollBar : 0);
        barV = roomH < grid.full.height + (barH ? grid.scrollBar : 0);
    }
    const int gridW = std::min(roomW, grid.full.width + (barV ? grid.scrollBar : 0));
    const int gridH = std::min(roomH, grid.full.height + (barH ? grid.scrollBar : 0));
    l.grid = Box(l.gridRoom.left, l.gridRoom.top, gridW, gridH);
    return l;
}

TSize BaseClientSize(int dpi) { return TSize{Scale(BaseWidth, dpi), Scale(BaseHeight, dpi)}; }

TSize FittingClientSize(const TGridNeed& grid, int dpi) {
    // Every distance but the grid's room is fixed: the room grows one for one with the client.
    const TSize base = BaseClientSize(dpi);
    const TForm1Layout l = LayOutForm1(base, grid, dpi);
    return TSize{std::max(base.width, base.width - l.gridRoom.Width() + grid.full.width),
                 std::max(base.height, base.height - l.gridRoom.Height() + grid.full.height)};
}

// --- Grid cells ---

TCellMetrics CellMetrics(const TCellText& t, int dpi) {
    TCellMetrics m;
    m.frame = Scale(2, dpi);
    m.pad = m.frame + Scale(1, dpi);
    m.swatch = Scale(6, dpi);
    m.gap = Scale(2, dpi);
    // The left column holds the count above the swatch; the value stands beside both.
    m.leftColumn = std::max(Scale(16, dpi), t.countWidth);
    m.colWidth = std::max({Scale(40, dpi), m.pad + m.leftColumn + m.gap + t.valueWidth + m.pad,
                           t.nameWidth + 2 * m.gap});
    m.rowHeight = std::max({Scale(24, dpi), m.pad + t.countHeight + Scale(1, dpi) + m.swatch + m.pad,
                            t.valueHeight + 2 * m.pad});
    m.headerWidth = std::max(Scale(96, dpi), 2 * m.pad + t.digitWidth + m.gap + t.nameWidth);
    m.headerHeight = std::max(Scale(34, dpi), 2 * t.valueHeight + 2 * Scale(2, dpi));
    return m;
}

TBodyBoxes BodyBoxes(const TRect& cell, const TCellMetrics& m, const TCellText& t) {
    const TRect in{cell.left + m.pad, cell.top + m.pad, cell.right - m.pad, cell.bottom - m.pad};
    TBodyBoxes b;
    const int left = std::min(in.right, in.left + m.leftColumn);
    b.count = TRect{in.left, in.top, left, std::min(in.bottom, in.top + t.countHeight)};
    b.swatch = TRect{in.left, std::max(in.top, in.bottom - m.swatch), left, in.bottom};
    const int valueTop = std::max(in.top, (cell.top + cell.bottom - t.valueHeight) / 2);
    b.value = TRect{std::min(in.right, left + m.gap), valueTop, in.right,
                    std::min(in.bottom, valueTop + t.valueHeight)};
    return b;
}

THeaderBoxes HeaderBoxes(const TRect& cell, bool rowHeader, const TCellMetrics& m,
                         const TCellText& t) {
    THeaderBoxes b;
    if (rowHeader) {                         // "0 一階平面" on one line
        b.digit = TRect{cell.left + m.pad, cell.top, cell.left + m.pad + t.digitWidth, cell.bottom};
        b.name = TRect{b.digit.right + m.gap, cell.top, cell.right - m.pad, cell.bottom};
    } else {                                 // the digit above the name
        const int mid = (cell.top + cell.bottom) / 2;
        b.digit = TRect{cell.left + m.gap, mid - t.valueHeight, cell.right - m.gap, mid};
        b.name = TRect{cell.left + m.gap, mid, cell.right - m.gap, mid + t.valueHeight};
    }
    return b;
}

TSize GridFullSize(const TCellMetrics& m, int edge) {
    return TSize{2 * edge + m.headerWidth + 1 + 16 * (m.colWidth + 1),
                 2 * edge + m.headerHeight + 1 + 16 * (m.rowHeight + 1)};
}

// --- Windows on monitors ---

TRect ClampInto(const TRect& r, const TRect& work) {
    const int width = std::min(r.Width(), work.Width());
    const int height = std::min(r.Height(), work.Height());
    const int left = std::clamp(r.left, work.left, work.right - width);
    const int top = std::clamp(r.top, work.top, work.bottom - height);
    return Box(left, top, width, height);
}

TRect PlacePreview(const TPreviewRoom& room, TSize want, TSize least, int gap) {
    const TRect& m = room.main;
    const TRect& work = room.work;
    const int height = std::min(want.height, work.Height());
    auto beside = [&](int left, int width) {
        return ClampInto(Box(left, m.top, width, height), work);
    };
    const int freeRight = work.right - (m.right + gap);
    const int freeLeft = (m.left - gap) - work.left;
    if (freeRight >= want.width) return beside(m.right + gap, want.width);
    if (freeLeft >= want.width) return beside(m.left - gap - want.width, want.width);

    // Over the main window's side beyond the grid, above the buttons.
    const TRect side{std::max(room.gridRight.left, work.left), std::max(room.gridRight.top, work.top),
                     std::min(room.gridRight.right, work.right),
                     std::min(room.gridRight.bottom, work.bottom)};
    const int sideW = std::min(want.width, side.Width()), sideH = std::min(want.height, side.Height());
    if (sideW >= least.width && sideH >= least.height && sideW >= std::max(freeRight, freeLeft))
        return Box(side.right - sideW, side.top, sideW, sideH);

    // The wider free strip beside the window, narrower than wished.
    if (std::max(freeRight, freeLeft) >= least.width) {
        if (freeRight >= freeLeft) return beside(m.right + gap, freeRight);
        return beside(work.left, freeLeft);
    }
    // Only the side is left, smaller than wished: it still hides neither grid nor buttons.
    if (sideW > 0 && sideH > 0) return Box(side.right - sideW, side.top, sideW, sideH);
    return beside(m.right + gap, want.width);   // no room anywhere: on the screen at least
}

}  // namespace Layout
