// The grid control: cells painted into a back buffer, keyboard and mouse navigation and range
// selection, the keys of the grid's commands, and an in-place edit box that opens on typing, F2
// or a double click and closes on Enter or Escape.
#include "tool/window/CellGrid.h"

#include <commctrl.h>
#include <imm.h>
#include <windowsx.h>

#include <algorithm>

#include "tool/Unit1.h"
#include "tool/window/Controls.h"
#include "tool/window/Dpi.h"
#include "transfer/JwwGaibu.h"

namespace win {

namespace {

const wchar_t kClassName[] = L"T846CellGrid";
constexpr COLORREF kNeutralSwatch = RGB(160, 160, 160); // SXF colours without a screen colour

// The grid's colours: its own tints, or in high contrast the system's colours only (the
// swatches keep theirs, outlined in the text colour).
struct TColours {
    COLORREF back, text, bodyLine, headerLine, header, headerText, quietCell, quietText, shutHatch,
        count, writeMark, focusFrame, range, rangeText, rangeIdle, rangeHeader, rangeHeaderText,
        swatchEdge, outside;
};

TColours GridColours(bool high) {
    auto sys = [](int i) { return GetSysColor(i); };
    if (high)
        return {sys(COLOR_WINDOW), sys(COLOR_WINDOWTEXT), sys(COLOR_WINDOWTEXT), sys(COLOR_BTNTEXT),
                sys(COLOR_BTNFACE), sys(COLOR_BTNTEXT), sys(COLOR_WINDOW), sys(COLOR_GRAYTEXT),
                sys(COLOR_GRAYTEXT), sys(COLOR_WINDOWTEXT), sys(COLOR_HOTLIGHT), sys(COLOR_WINDOWTEXT),
                sys(COLOR_HIGHLIGHT), sys(COLOR_HIGHLIGHTTEXT), sys(COLOR_HIGHLIGHT), sys(COLOR_HIGHLIGHT),
                sys(COLOR_HIGHLIGHTTEXT), sys(COLOR_WINDOWTEXT), sys(COLOR_BTNFACE)};
    return {sys(COLOR_WINDOW), sys(COLOR_WINDOWTEXT), RGB(192, 192, 192), sys(COLOR_BTNSHADOW),
            sys(COLOR_BTNFACE), sys(COLOR_BTNTEXT),
            RGB(242, 242, 242),                  // no selected entity on the layer
            RGB(128, 128, 128),
            RGB(200, 170, 170),                  // the layer cannot hold a selection
            RGB(0, 70, 170), RGB(0, 90, 200), sys(COLOR_WINDOWTEXT),
            RGB(204, 222, 246), sys(COLOR_WINDOWTEXT),   // selected, the grid focused
            RGB(226, 232, 240),                  // selected, the focus elsewhere
            RGB(214, 226, 240), sys(COLOR_BTNTEXT),      // a header of a selected row or column
            RGB(96, 96, 96), sys(COLOR_BTNFACE)};
}
constexpr UINT_PTR kEditSubclass = 1;

// 26 -> "26", 1234 -> "1.2k", 25000 -> "25k", 3400000 -> "3.4M": fits a cell's corner (at most
// four characters; the widest are measured in Measure).
UnicodeString ShortCount(int n) {
    auto scaled = [](int v, int unit, char16_t suffix) {
        const int tenths = static_cast<int>(static_cast<long long>(v) * 10 / unit);
        UnicodeString s = IntToStrS(tenths / 10);
        if (tenths < 100 && tenths % 10) {
            s += u'.';
            s += IntToStrS(tenths % 10);
        }
        return s + suffix;
    };
    if (n < 1000) return IntToStrS(n);
    if (n < 1000000) return scaled(n, 1000, u'k');
    return scaled(n, 1000000, u'M');
}

bool HoldsNone(TLayerUse use) {
    return use != TLayerUse::Unknown && use != TLayerUse::Open;
}

bool KeyDown(int key) { return GetKeyState(key) < 0; }

void Fill(HDC dc, const RECT& r, COLORREF c) {
    SetBkColor(dc, c);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

RECT R(const Layout::TRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
Layout::TRect L(const RECT& r) { return Layout::TRect{r.left, r.top, r.right, r.bottom}; }

// The widest of texts in the font selected into dc.
int Widest(HDC dc, std::initializer_list<const char16_t*> texts) {
    int widest = 0;
    for (const char16_t* t : texts) {
        SIZE z{};
        GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(t),
                              static_cast<int>(std::char_traits<char16_t>::length(t)), &z);
        widest = std::max(widest, static_cast<int>(z.cx));
    }
    return widest;
}

int TextHeight(HDC dc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight;
}

}  // namespace

bool CellGrid::Create(HWND parent, int id, RECT r, HFONT font) {
    if (!RegisterOwnClass(kClassName, ObjectProc<CellGrid>, nullptr, CS_DBLCLKS)) return false;
    font_ = font;
    hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL,
                            r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), this);
    if (!hwnd_) return false;
    edit_ = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | ES_AUTOHSCROLL | ES_CENTER, 0, 0, 0, 0,
                            hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetFont(edit_, font_);
    SetWindowSubclass(edit_, EditProc, kEditSubclass, reinterpret_cast<DWORD_PTR>(this));
    // Cells take colour numbers: no input method, so that digits arrive as ASCII digits even
    // while the user's IME is on (full-width digits would be stored as 0).
    ImmAssociateContextEx(hwnd_, nullptr, 0);
    ImmAssociateContextEx(edit_, nullptr, 0);

    SetDpi(dpi_, font_);

    // One tool over the whole grid; its text is asked for when it shows: a header's whole name.
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    if (tip_) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = hwnd_;
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
        ti.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 600);
    }
    UpdateScrollBars();
    return true;
}

CellGrid::~CellGrid() {
    if (smallFont_) DeleteObject(smallFont_);
    if (italicFont_) DeleteObject(italicFont_);
}

void CellGrid::SetDpi(int dpi, HFONT font) {
    dpi_ = dpi > 0 ? dpi : 96;
    font_ = font;
    LOGFONTW lf{};
    GetObjectW(font_, sizeof lf, &lf);
    lf.lfHeight = lf.lfHeight * 3 / 4;       // the counts: three quarters of the grid's font
    HFONT small = CreateFontIndirectW(&lf);
    if (smallFont_) DeleteObject(smallFont_);
    smallFont_ = small;
    GetObjectW(font_, sizeof lf, &lf);
    lf.lfItalic = TRUE;
    HFONT italic = CreateFontIndirectW(&lf);
    if (italicFont_) DeleteObject(italicFont_);
    italicFont_ = italic;
    Measure();
    if (!hwnd_) return;
    SetFont(edit_, font_);
    if (editing_) {                          // the open edit box follows its cell
        RECT r = CellRect(sel_.anchorCol, sel_.anchorRow);
        MoveWindow(edit_, r.left + 1, r.top + 2, r.right - r.left - 2, r.bottom - r.top - 3, TRUE);
    }
    UpdateScrollBars();
    ScrollTo(leftCol_, topRow_);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

// Every value 0-356 and every count the corner can show, in the fonts the cells use: the
// columns are as wide and the rows as high as the widest of them needs.
void CellGrid::Measure() {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    text_.valueWidth = 0;
    for (int v = 0; v <= 356; ++v) {
        if (ColourRule(v) != v) continue;
        const UnicodeString s = IntToStrS(v);
        text_.valueWidth = std::max(text_.valueWidth, Widest(dc, {s.c_str()}));
    }
    text_.valueHeight = TextHeight(dc);
    // Names of four full-width characters show whole: as wide as four ideographs.
    text_.nameWidth = Widest(dc, {u"国国国国", u"通り芯部", u"下書き線"});
    text_.digitWidth = Widest(dc, {u"0", u"8", u"B", u"D"});
    SelectObject(dc, smallFont_ ? smallFont_ : font_);
    text_.countWidth = Widest(dc, {u"888", u"8.8k", u"88k", u"888k", u"8.8M", u"88M"});
    text_.countHeight = TextHeight(dc);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    m_ = Layout::CellMetrics(text_, dpi_);
}

Layout::TGridNeed CellGrid::Need() const {
    RECT edge{0, 0, 0, 0};
    AdjustWindowRectEx(&edge, WS_CHILD, FALSE, WS_EX_CLIENTEDGE);
    return Layout::TGridNeed{Layout::GridFullSize(m_, static_cast<int>(edge.right)),
                             std::max(GetSystemMetrics(SM_CXVSCROLL), ScaleBy(17, dpi_))};
}

void CellGrid::SetHighContrast(bool on) {
    highContrast_ = on;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void CellGrid::SetRuleColours(const std::array<int, 256>& colours) {
    if (colours == ruleColour_) return;
    ruleColour_ = colours;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void CellGrid::SetInfo(const TLayerInfo& info) {
    info_ = info;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

UnicodeString CellGrid::Cell(int col, int row) const {
    if (col < 0 || col >= Cols || row < 0 || row >= Rows) return {};
    return cells_[row][col];
}

void CellGrid::SetCell(int col, int row, const UnicodeString& s) {
    if (col < 0 || col >= Cols || row < 0 || row >= Rows) return;
    if (editing_ && col == sel_.anchorCol && row == sel_.anchorRow) EndEdit(false);
    cells_[row][col] = s;
    RECT r = CellRect(col, row);
    if (r.right > r.left) InvalidateRect(hwnd_, &r, FALSE);
}

void CellGrid::SetSelection(const TGridSelection& s) { Select(ClampSelection(s)); }

bool CellGrid::OwnsFocus() const {
    HWND f = GetFocus();
    return f && (f == hwnd_ || f == edit_);
}

void CellGrid::EndEdit(bool keep) {
    if (!editing_) return;
    editing_ = false;                        // first: the focus change below must not re-enter
    const UnicodeString typed = keep ? WindowText(edit_) : UnicodeString();
    if (GetFocus() == edit_) SetFocus(hwnd_);
    ShowWindow(edit_, SW_HIDE);
    InvalidateRect(hwnd_, nullptr, FALSE);
    // The owner normalises the value, records it for undo and shows it through SetCell.
    if (keep && onEdited) onEdited(sel_.anchorCol, sel_.anchorRow, typed);
}

void CellGrid::BeginEdit(const UnicodeString& text) {
    if (editing_) return;
    const int col = sel_.anchorCol, row = sel_.anchorRow;
    ScrollInto(col, row);
    RECT r = CellRect(col, row);
    editing_ = true;
    SetWindowTextW(edit_, W(text));
    SetWindowPos(edit_, HWND_TOP, r.left + 1, r.top + 2, r.right - r.left - 2,
                 r.bottom - r.top - 3, SWP_SHOWWINDOW);
    SetFocus(edit_);
    int n = GetWindowTextLengthW(edit_);
    SendMessageW(edit_, EM_SETSEL, n, n);
}

// --- Geometry ---

RECT CellGrid::ShowCell(int col, int row) {
    ScrollInto(col, row);
    return CellRect(col, row);
}

int CellGrid::VisibleCols() const {
    RECT c;
    GetClientRect(hwnd_, &c);
    return std::clamp(static_cast<int>(c.right - HeadPitchX()) / ColPitch(), 1, Cols - 1);
}

int CellGrid::VisibleRows() const {
    RECT c;
    GetClientRect(hwnd_, &c);
    return std::clamp(static_cast<int>(c.bottom - HeadPitchY()) / RowPitch(), 1, Rows - 1);
}

RECT CellGrid::CellRect(int col, int row) const {
    if ((col != 0 && col < leftCol_) || (row != 0 && row < topRow_)) return RECT{0, 0, 0, 0};
    int x = col == 0 ? 0 : HeadPitchX() + ColPitch() * (col - leftCol_);
    int y = row == 0 ? 0 : HeadPitchY() + RowPitch() * (row - topRow_);
    return RECT{x, y, x + (col == 0 ? m_.headerWidth : m_.colWidth),
                y + (row == 0 ? m_.headerHeight : m_.rowHeight)};
}

bool CellGrid::HitTest(int x, int y, int& col, int& row) const {
    if (x < 0 || y < 0) return false;
    col = x < HeadPitchX() ? 0 : leftCol_ + (x - HeadPitchX()) / ColPitch();
    row = y < HeadPitchY() ? 0 : topRow_ + (y - HeadPitchY()) / RowPitch();
    // Only whole cells are shown: the empty strip beyond them is no cell.
    return col < Cols && row < Rows && col < leftCol_ + VisibleCols() && row < topRow_ + VisibleRows();
}

// --- Scrolling and moving ---

// Which bars the grid needs follows from its window's size, not its client area (which the bars
// shown so far make smaller): a bar only where the cells do not fit, counting the other bar.
void CellGrid::UpdateScrollBars() {
    if (updatingBars_) return;               // showing a bar resizes the client: WM_SIZE again
    updatingBars_ = true;
    RECT w, edge{0, 0, 0, 0};
    GetWindowRect(hwnd_, &w);
    AdjustWindowRectEx(&edge, WS_CHILD, FALSE, WS_EX_CLIENTEDGE);
    const Layout::TSize full = Layout::GridFullSize(m_, static_cast<int>(edge.right));
    const int barW = GetSystemMetrics(SM_CXVSCROLL), barH = GetSystemMetrics(SM_CYHSCROLL);
    const int width = w.right - w.left, height = w.bottom - w.top;
    bool horz = width < full.width, vert = height < full.height;
    if (horz && !vert) vert = height - barH < full.height;
    if (vert && !horz) horz = width - barW < full.width;
    ShowScrollBar(hwnd_, SB_HORZ, horz);
    ShowScrollBar(hwnd_, SB_VERT, vert);
    if (!horz) leftCol_ = 1;
    if (!vert) topRow_ = 1;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    si.nMin = 1;
    if (horz) {
        si.nMax = Cols - 1;
        si.nPage = static_cast<UINT>(VisibleCols());
        si.nPos = leftCol_;
        SetScrollInfo(hwnd_, SB_HORZ, &si, TRUE);
    }
    if (vert) {
        si.nMax = Rows - 1;
        si.nPage = static_cast<UINT>(VisibleRows());
        si.nPos = topRow_;
        SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
    }
    updatingBars_ = false;
}

void CellGrid::ScrollTo(int leftCol, int topRow) {
    leftCol = std::clamp(leftCol, 1, Cols - VisibleCols());
    topRow = std::clamp(topRow, 1, Rows - VisibleRows());
    if (leftCol == leftCol_ && topRow == topRow_) return;
    EndEdit(true);
    leftCol_ = leftCol;
    topRow_ = topRow;
    UpdateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void CellGrid::OnScroll(int bar, int code) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(hwnd_, bar, &si);
    int pos = si.nPos;
    int page = static_cast<int>(si.nPage);
    switch (code) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:                      // the view follows the thumb while it is dragged
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
    }
    if (bar == SB_HORZ) ScrollTo(pos, topRow_);
    else ScrollTo(leftCol_, pos);
}

void CellGrid::Select(const TGridSelection& s) {
    if (s != sel_) {
        EndEdit(true);
        const bool moved = s.anchorCol != sel_.anchorCol || s.anchorRow != sel_.anchorRow;
        sel_ = s;
        InvalidateRect(hwnd_, nullptr, FALSE);   // the range, its headers and the layer names
        if (moved) TellCell();
    }
    ScrollInto(sel_.endCol, sel_.endRow);    // the corner that moved last
}

void CellGrid::ScrollInto(int col, int row) {
    int left = leftCol_, top = topRow_;
    if (col < left) left = col;
    if (col >= left + VisibleCols()) left = col - VisibleCols() + 1;
    if (row < top) top = row;
    if (row >= top + VisibleRows()) top = row - VisibleRows() + 1;
    ScrollTo(left, top);
}

// --- Painting ---

// The names of the header cells: a group's beside its row, above a column the layer's of the
// current cell's group.
UnicodeString CellGrid::HeaderName(int col, int row) const {
    if (col == 0 && row > 0) return info_.groupName[row - 1];
    if (row == 0 && col > 0) return info_.layerName[(sel_.anchorRow - 1) * 16 + col - 1];
    return {};
}

// What a cell shows, as one line of text (the window tests read it): "5 壁" for a header;
// "6 [26]" for a body cell with 26 selected entities on its layer, marked "書" for the layer
// the host writes to and "×" for one that cannot hold a selection.
UnicodeString CellGrid::Caption(int col, int row) const {
    if (col < 0 || col >= Cols || row < 0 || row >= Rows) return {};
    if (col == 0 || row == 0) {
        if (col == 0 && row == 0) return {};
        UnicodeString s(1, char16_t(HexDigits[(col == 0 ? row : col) - 1]));
        const UnicodeString name = HeaderName(col, row);
        return name.empty() ? s : s + u" " + name;
    }
    const int layer = (row - 1) * 16 + col - 1;
    UnicodeString s = cells_[row][col];
    if (info_.count[layer] > 0) {
        s += u" [";
        s += IntToStrS(info_.count[layer]);
        s += u']';
    }
    if (layer == info_.writeLayer) s += u" 書";
    if (HoldsNone(info_.use[layer])) s += u" ×";
    return s;
}

void CellGrid::PaintCell(HDC dc, int col, int row, RECT r) {
    const TColours c = GridColours(highContrast_);
    const bool fixed = col == 0 || row == 0;
    RECT lineR{r.left, r.bottom, r.right + Line, r.bottom + Line};
    RECT lineB{r.right, r.top, r.right + Line, r.bottom};
    COLORREF line = fixed ? c.headerLine : c.bodyLine;
    Fill(dc, lineR, line);
    Fill(dc, lineB, line);
    if (!fixed) {
        PaintBody(dc, col, row, r);
        return;
    }
    // The headers of the selected rows and columns stand out, as in a spreadsheet.
    const bool ofRange = (col == 0 && row >= sel_.Top() && row <= sel_.Bottom()) ||
                         (row == 0 && col >= sel_.Left() && col <= sel_.Right());
    Fill(dc, r, ofRange ? c.rangeHeader : c.header);
    RECT e = r;
    DrawEdge(dc, &e, BDR_RAISEDINNER, BF_RECT);
    SetTextColor(dc, ofRange ? c.rangeHeaderText : c.headerText);
    SetBkMode(dc, TRANSPARENT);
    if (col == 0 && row == 0) return;
    const UnicodeString digit(1, char16_t(HexDigits[(col == 0 ? row : col) - 1]));
    const UnicodeString name = HeaderName(col, row);
    const UINT flags = (col == 0 ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    const Layout::THeaderBoxes b = Layout::HeaderBoxes(L(r), col == 0, m_, text_);
    RECT d = R(b.digit), n = R(b.name);
    DrawTextW(dc, W(digit), 1, &d, flags);
    DrawTextW(dc, W(name), static_cast<int>(name.size()), &n, flags | DT_END_ELLIPSIS);
    SetBkMode(dc, OPAQUE);
}

// A body cell: its value beside a swatch of that colour, the number of selected entities on its
// layer above the swatch; quieter without entities, hatched where the layer cannot hold
// a selection, framed for the layer the host writes to. Cells of the range are tinted; the
// current cell has a dark frame while the grid has the focus.
void CellGrid::PaintBody(HDC dc, int col, int row, const RECT& r) {
    const TColours c = GridColours(highContrast_);
    const int layer = (row - 1) * 16 + col - 1;
    const int count = info_.count[layer];
    const bool focused = OwnsFocus();
    const bool current = col == sel_.anchorCol && row == sel_.anchorRow;
    const bool inRange = sel_.Contains(col, row) && (!current || sel_.Cols() * sel_.Rows() > 1);
    const COLORREF back = inRange ? (focused ? c.range : c.rangeIdle) : count > 0 ? c.back : c.quietCell;
    Fill(dc, r, back);
    if (HoldsNone(info_.use[layer])) {
        HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, c.shutHatch);
        SetBkColor(dc, back);
        FillRect(dc, &r, hatch);
        DeleteObject(hatch);
    }
    auto frame = [&](COLORREF colour) {      // two pixels (more at a higher DPI) inside the cell
        HBRUSH b = CreateSolidBrush(colour);
        RECT f = r;
        for (int i = 0; i < m_.frame; ++i) {
            FrameRect(dc, &f, b);
            InflateRect(&f, -1, -1);
        }
        DeleteObject(b);
    };
    if (layer == info_.writeLayer) frame(c.writeMark);
    if (current && focused) frame(c.focusFrame);

    const Layout::TBodyBoxes b = Layout::BodyBoxes(L(r), m_, text_);
    const int typed = ColourRule(StrToIntDef0(cells_[row][col]));
    const int byRule = typed == 0 ? ruleColour_[layer] : 0;
    const UnicodeString s = byRule > 0 ? IntToStrS(byRule) : cells_[row][col];
    const int v = byRule > 0 ? byRule : typed;
    if (v > 0) {                             // the swatch, left, in the colour's screen colour
        RECT sw = R(b.swatch);
        const int rgb = ColourDisp(v);
        Fill(dc, sw, HasColourDisp(v) ? RGB(rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF)
                                      : kNeutralSwatch);
        HBRUSH edge = CreateSolidBrush(c.swatchEdge);
        FrameRect(dc, &sw, edge);
        DeleteObject(edge);
    }
    SetBkMode(dc, TRANSPARENT);
    const bool strong = count > 0 || (inRange && highContrast_);
    SetTextColor(dc, inRange && highContrast_ && focused ? c.rangeText : strong ? c.text : c.quietText);
    RECT t = R(b.value);
    HGDIOBJ oldFont = byRule > 0 && italicFont_ ? SelectObject(dc, italicFont_) : nullptr;
    DrawTextW(dc, W(s), static_cast<int>(s.size()), &t,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (oldFont) SelectObject(dc, oldFont);
    if (byRule > 0) {                        // the rule's mark: a small triangle in the top right
        const int k = std::max(4, m_.rowHeight / 4);
        const POINT corner[] = {{r.right - k, r.top}, {r.right, r.top}, {r.right, r.top + k}};
        HBRUSH mark = CreateSolidBrush(c.count);
        HGDIOBJ oldBrush = SelectObject(dc, mark);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, corner, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(mark);
    }
    if (count > 0) {
        HGDIOBJ old = SelectObject(dc, smallFont_ ? smallFont_ : font_);
        SetTextColor(dc, inRange && highContrast_ && focused ? c.rangeText : c.count);
        const UnicodeString n = ShortCount(count);
        RECT k = R(b.count);
        DrawTextW(dc, W(n), static_cast<int>(n.size()), &k, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    SetBkMode(dc, OPAQUE);
}

// What the window tests measure: a part's rectangle and the text drawn in it.
UnicodeString CellGrid::PartText(int col, int row, int part) const {
    if (col < 0 || col >= Cols || row < 0 || row >= Rows || (col == 0 && row == 0)) return u"0 0 0 0|";
    const RECT cell = CellRect(col, row);
    Layout::TRect box = L(cell);
    UnicodeString text;
    if (col == 0 || row == 0) {
        const Layout::THeaderBoxes b = Layout::HeaderBoxes(box, col == 0, m_, text_);
        if (part == 1) box = b.name, text = HeaderName(col, row);
        if (part == 2) box = b.digit, text = UnicodeString(1, char16_t(HexDigits[(col == 0 ? row : col) - 1]));
    } else {
        const Layout::TBodyBoxes b = Layout::BodyBoxes(box, m_, text_);
        const int count = info_.count[(row - 1) * 16 + col - 1];
        const int layer = (row - 1) * 16 + col - 1;
        const int byRule = ColourRule(StrToIntDef0(cells_[row][col])) == 0 ? ruleColour_[layer] : 0;
        if (part == 1) box = b.value, text = byRule > 0 ? u"規則 " + IntToStrS(byRule) : cells_[row][col];
        if (part == 3 && byRule > 0) text = IntToStrS(byRule);
        if (part == 2) box = b.count, text = count > 0 ? ShortCount(count) : UnicodeString();
        if (part == 3) box = b.swatch;
    }
    if (cell.right <= cell.left) box = Layout::TRect{};
    return IntToStrS(box.left) + u" " + IntToStrS(box.top) + u" " + IntToStrS(box.right) + u" " +
           IntToStrS(box.bottom) + u"|" + text;
}

void CellGrid::Hover(int col, int row) {
    if (col == hoverCol_ && row == hoverRow_) return;
    hoverCol_ = col;
    hoverRow_ = row;
    if (tip_) SendMessageW(tip_, TTM_POP, 0, 0);   // the next tip asks for the new cell's text
    TellCell();
}

void CellGrid::TellCell() {
    if (!onCellInfo) return;
    if (hoverCol_ > 0 && hoverRow_ > 0) onCellInfo(hoverCol_, hoverRow_);
    else onCellInfo(sel_.anchorCol, sel_.anchorRow);
}

// Whole cells only: what lies beyond the last whole row or column is left empty, so that no
// sliver of a cell shows at the edges.
void CellGrid::Paint(HDC dc, const RECT& client) {
    Fill(dc, client, GridColours(highContrast_).outside);
    HGDIOBJ old = SelectObject(dc, font_);
    const int lastCol = leftCol_ + VisibleCols() - 1, lastRow = topRow_ + VisibleRows() - 1;
    auto paintRow = [&](int row) {
        PaintCell(dc, 0, row, CellRect(0, row));
        for (int col = leftCol_; col <= lastCol; ++col) PaintCell(dc, col, row, CellRect(col, row));
    };
    paintRow(0);
    for (int row = topRow_; row <= lastRow; ++row) paintRow(row);
    SelectObject(dc, old);
}

// --- Messages ---

LRESULT CellGrid::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        win::PaintBuffered(hwnd_, [this](HDC dc, const RECT& c) { Paint(dc, c); });
        return 0;
    case WM_SIZE:                            // which cells are whole changes: paint them all
        UpdateScrollBars();
        ScrollTo(leftCol_, topRow_);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        TellCell();
        InvalidateRect(hwnd_, nullptr, FALSE);   // the range's tint and the focus frame
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_HSCROLL:
        OnScroll(SB_HORZ, LOWORD(wp));
        return 0;
    case WM_VSCROLL:
        OnScroll(SB_VERT, LOWORD(wp));
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        if (lines == WHEEL_PAGESCROLL) lines = static_cast<UINT>(VisibleRows());
        wheelRest_ += GET_WHEEL_DELTA_WPARAM(wp);
        int notches = wheelRest_ / WHEEL_DELTA;
        wheelRest_ -= notches * WHEEL_DELTA;
        int step = notches * static_cast<int>(std::max(lines, 1u));
        bool sideways = msg == WM_MOUSEHWHEEL || (GET_KEYSTATE_WPARAM(wp) & MK_SHIFT);
        if (msg == WM_MOUSEHWHEEL) ScrollTo(leftCol_ + step, topRow_);
        else if (sideways) ScrollTo(leftCol_ - step, topRow_);
        else ScrollTo(leftCol_, topRow_ - step);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (drag_ != TDrag::None) OnDrag(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd_, 0};
        TrackMouseEvent(&tme);
        int col, row;
        if (HitTest(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), col, row)) Hover(col, row);
        else Hover(-1, -1);
        return 0;
    }
    case WM_MOUSELEAVE:
        Hover(-1, -1);
        return 0;
    case WM_NOTIFY: {
        auto* n = reinterpret_cast<NMHDR*>(lp);
        if (n->hwndFrom == tip_ && n->code == TTN_GETDISPINFOW) {
            // Headers: the whole name, which the cell may have cut.
            tipText_.clear();
            if ((hoverCol_ == 0) != (hoverRow_ == 0) && !HeaderName(hoverCol_, hoverRow_).empty())
                tipText_ = Caption(hoverCol_, hoverRow_);
            reinterpret_cast<NMTTDISPINFOW*>(lp)->lpszText = const_cast<wchar_t*>(W(tipText_));
        }
        return 0;
    }
    case MsgCellCaption:
        SetWindowTextW(hwnd_, W(Caption(static_cast<int>(wp), static_cast<int>(lp))));
        return 1;
    case MsgCellPart: {
        const int col = static_cast<int>(wp & 0xFF), row = static_cast<int>(wp >> 8 & 0xFF);
        if ((wp & 0x10000) && col > 0 && row > 0) ScrollInto(col, row);
        SetWindowTextW(hwnd_, W(PartText(col, row, static_cast<int>(lp))));
        return 1;
    }
    case MsgView:
        SetWindowTextW(hwnd_, W(IntToStrS(leftCol_) + u" " + IntToStrS(topRow_) + u" " +
                                IntToStrS(VisibleCols()) + u" " + IntToStrS(VisibleRows())));
        return 1;
    case WM_LBUTTONDOWN:
        OnButtonDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), false, (wp & MK_SHIFT) != 0);
        return 0;
    case WM_LBUTTONDBLCLK: {
        SetFocus(hwnd_);
        int col, row;
        if (HitTest(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), col, row) && col > 0 && row > 0) {
            Select(SelectCell(col, row));
            BeginEdit(cells_[row][col]);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (drag_ != TDrag::None) ReleaseCapture();   // WM_CAPTURECHANGED ends the drag
        return 0;
    case WM_CAPTURECHANGED:
        drag_ = TDrag::None;
        return 0;
    case WM_RBUTTONDOWN:
        OnButtonDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), true, false);
        return 0;
    case WM_CONTEXTMENU:                     // right button released, Shift+F10, the menu key
        ContextMenuAt(lp);
        return 0;
    case WM_SYSKEYDOWN:
        if (wp == VK_F10 && KeyDown(VK_SHIFT)) {
            ContextMenuAt(-1);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (OnKey(wp)) return 0;
        break;
    case WM_CHAR:
        if (editing_) return SendMessageW(edit_, WM_CHAR, wp, lp);   // typed ahead of the edit box
        if (wp == VK_BACK) {
            BeginEdit(u"");
        } else if (wp >= 0x20 && wp != 0x7F) {   // control characters (Ctrl+C, ...) are commands
            BeginEdit(u"");                   // typing overwrites the cell
            SendMessageW(edit_, WM_CHAR, wp, lp);
        }
        return 0;
    case WM_DESTROY:
        RemoveWindowSubclass(edit_, EditProc, kEditSubclass);
        break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// Arrows, Page Up/Down, Home and End move the current cell, with Shift the range's end (Ctrl:
// to the grid's edge); Enter moves down and Shift+Enter up, as in a spreadsheet; F2 edits the
// current cell; the menu key opens the context menu; the shortcuts of the grid's commands go to
// the owner.
bool CellGrid::OnKey(WPARAM key) {
    const bool ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT);
    const int step = ctrl ? GridLast : 1;    // Ctrl+arrow runs to the edge
    const int col = shift ? sel_.endCol : sel_.anchorCol, row = shift ? sel_.endRow : sel_.anchorRow;
    switch (key) {
    case VK_LEFT: Select(MoveBy(sel_, -step, 0, shift)); return true;
    case VK_RIGHT: Select(MoveBy(sel_, step, 0, shift)); return true;
    case VK_UP: Select(MoveBy(sel_, 0, -step, shift)); return true;
    case VK_DOWN: Select(MoveBy(sel_, 0, step, shift)); return true;
    case VK_PRIOR: Select(MoveBy(sel_, 0, -VisibleRows(), shift)); return true;
    case VK_NEXT: Select(MoveBy(sel_, 0, VisibleRows(), shift)); return true;
    case VK_HOME: Select(MoveBy(sel_, 1 - col, ctrl ? 1 - row : 0, shift)); return true;
    case VK_END: Select(MoveBy(sel_, GridLast - col, ctrl ? GridLast - row : 0, shift)); return true;
    case VK_RETURN:
        if (ctrl) break;                     // Ctrl+Enter: the Fill command below
        Select(MoveBy(sel_, 0, shift ? -1 : 1, false));
        return true;
    case VK_F2: BeginEdit(cells_[sel_.anchorRow][sel_.anchorCol]); return true;
    case VK_APPS: ContextMenuAt(-1); return true;
    }
    const TGridCommand command = GridShortcut(static_cast<unsigned>(key), ctrl, shift);
    if (command == TGridCommand::None) return false;
    // Ctrl+Enter outside an edit fills the range with the current cell's value.
    if (onCommand) onCommand(command, cells_[sel_.anchorRow][sel_.anchorCol]);
    return true;
}

// A left click selects a cell, a header's row or column, or (the corner) everything; with Shift
// the range grows to there, and holding the button drags the range. A right click outside the
// range selects the cell under it first, as the menu acts on the range.
void CellGrid::OnButtonDown(int x, int y, bool right, bool extend) {
    SetFocus(hwnd_);                         // closes an open edit, keeping its text
    int col, row;
    if (!HitTest(x, y, col, row)) return;
    if (right) {
        const bool inRange = col == 0 ? row >= sel_.Top() && row <= sel_.Bottom() && sel_.Cols() == GridLast
                           : row == 0 ? col >= sel_.Left() && col <= sel_.Right() && sel_.Rows() == GridLast
                                      : sel_.Contains(col, row);
        if (!inRange && (col > 0 || row > 0)) Select(ClickAt(sel_, col, row, false));
        return;
    }
    Select(ClickAt(sel_, col, row, extend));
    if (col == 0 && row == 0) return;
    drag_ = col == 0 ? TDrag::Rows : row == 0 ? TDrag::Cols : TDrag::Cells;
    SetCapture(hwnd_);
}

// Dragging: the range's end follows the mouse, one cell beyond the visible ones at most, so
// that the grid scrolls a step at a time when the mouse leaves it.
void CellGrid::OnDrag(int x, int y) {
    auto index = [](int pos, int head, int pitch, int first, int visible) {
        const int i = pos < head ? first - 1 : first + (pos - head) / pitch;
        return std::clamp(i, first - 1, first + visible);
    };
    int col = index(x, HeadPitchX(), ColPitch(), leftCol_, VisibleCols());
    int row = index(y, HeadPitchY(), RowPitch(), topRow_, VisibleRows());
    if (col < GridFirst) col = -1;           // beyond the body, not the header: clamped
    if (row < GridFirst) row = -1;
    if (drag_ == TDrag::Rows) col = 0;
    if (drag_ == TDrag::Cols) row = 0;
    Select(ClickAt(sel_, col, row, true));
}

// lp: the mouse's screen position, or -1 from the keyboard: then under the current cell.
void CellGrid::ContextMenuAt(LPARAM lp) {
    if (!onContextMenu) return;
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (lp == -1) {
        ScrollInto(sel_.anchorCol, sel_.anchorRow);
        RECT r = CellRect(sel_.anchorCol, sel_.anchorRow);
        p = POINT{(r.left + r.right) / 2, r.bottom};
        ClientToScreen(hwnd_, &p);
    }
    onContextMenu(p);
}

LRESULT CALLBACK CellGrid::EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                    DWORD_PTR self) {
    return reinterpret_cast<CellGrid*>(self)->HandleEditKey(hwnd, msg, wp, lp);
}

LRESULT CellGrid::HandleEditKey(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_GETDLGCODE: {
        LRESULT code = DefSubclassProc(edit, msg, wp, lp);
        auto* m = reinterpret_cast<MSG*>(lp);
        if (m && m->message == WM_KEYDOWN &&
            (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTALLKEYS;        // Enter and Escape end the edit, not the window
        return code;
    }
    case WM_KEYDOWN:
        switch (wp) {
        case VK_RETURN:
            if (KeyDown(VK_CONTROL)) {       // Ctrl+Enter: the typed text fills the range
                const UnicodeString typed = WindowText(edit_);
                EndEdit(false);
                if (onCommand) onCommand(TGridCommand::Fill, typed);
            } else {                         // committed, and on to the next row (Shift: above)
                const bool up = KeyDown(VK_SHIFT);
                EndEdit(true);
                Select(MoveBy(sel_, 0, up ? -1 : 1, false));
            }
            return 0;
        case VK_ESCAPE: EndEdit(false); return 0;
        case VK_UP: EndEdit(true); Select(MoveBy(sel_, 0, -1, false)); return 0;
        case VK_DOWN: EndEdit(true); Select(MoveBy(sel_, 0, 1, false)); return 0;
        }
        break;
    case WM_CHAR:
        if (wp == '\r' || wp == '\n' || wp == 0x1B) return 0;   // no beep for the keys above
        break;
    case WM_KILLFOCUS: {
        LRESULT r = DefSubclassProc(edit, msg, wp, lp);
        EndEdit(true);                       // clicking elsewhere keeps what was typed
        return r;
    }
    }
    return DefSubclassProc(edit, msg, wp, lp);
}

}  // namespace win
