// The preview's display list: building it from the store, its palettes, arc flattening, line
// patterns and the culling a painter does before it draws.
#include "tool/preview/Preview.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "transfer/EntKinds.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

// Paper coordinates beyond a million kilometres are no drawing's: an entity with one (1e300 in
// the file) is left out, so that the fit and the painter's pixel arithmetic stay finite.
constexpr double kPaperLimit = 1e12;

bool Drawable(double v) { return std::isfinite(v) && std::fabs(v) <= kPaperLimit; }

// The nearest floats outside [lo, hi], for boxes that never clip what they bound.
float Below(double v) {
    float f = static_cast<float>(v);
    return static_cast<double>(f) > v ? std::nextafter(f, -INFINITY) : f;
}
float Above(double v) {
    float f = static_cast<float>(v);
    return static_cast<double>(f) < v ? std::nextafter(f, INFINITY) : f;
}

// An angle in radians reduced to [0, 2 pi).
double Turn(double t) {
    double r = std::fmod(t, 2 * kPi);
    return r < 0 ? r + 2 * kPi : r;
}

// Whether angle t lies on the arc from start over sweep (either direction).
bool OnArc(const TPaperArc& a, double t) {
    if (std::fabs(a.sweep) >= 2 * kPi) return true;
    return a.sweep >= 0 ? Turn(t - a.start) <= a.sweep : Turn(a.start - t) <= -a.sweep;
}

// The exact box of an elliptic arc: its ends and the extremes of x and y that lie on it.
TPaperBox ArcBox(const TPaperArc& a) {
    TPaperBox box;
    const auto add = [&](double t) {
        const TPaperPoint p = a.At(t);
        box.Add(p.x, p.y);
    };
    add(a.start);
    add(a.start + a.sweep);
    const double c = std::cos(a.tilt), s = std::sin(a.tilt);
    // x(t) = cx + r c cos t - r he s sin t, y(t) = cy + r s cos t + r he c sin t
    const double tx = std::atan2(-a.r * a.he * s, a.r * c), ty = std::atan2(a.r * a.he * c, a.r * s);
    for (double t : {tx, tx + kPi, ty, ty + kPi})
        if (OnArc(a, t)) add(t);
    // A hair wider than exact, for the last bit of rounding of the points FlattenArc makes.
    const double hair = 1e-12 * (std::fabs(a.r) + std::fabs(a.r * a.he));
    if (!box.Empty()) box = {box.x1 - hair, box.y1 - hair, box.x2 + hair, box.y2 + hair};
    return box;
}

// The length of a text by its characters when the file gives no direction to measure: a
// half-width character takes half a character width.
double EstimatedLength(const UnicodeString& s, double width, double spacing) {
    double units = 0;
    int chars = 0;
    for (char16_t c : s) {
        if (c >= 0xDC00 && c <= 0xDFFF) continue;   // second half of a pair
        ++chars;
        units += c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? 0.5 : 1.0;
    }
    return units * width + (chars > 1 ? (chars - 1) * spacing : 0);
}

struct TSlotHash {
    size_t operator()(const TColourSlot& s) const {
        size_t h = static_cast<size_t>(s.kind);
        for (int v : {s.lgrp, s.lay, s.col, s.cn, s.rgb}) h = h * 1000003u ^ static_cast<unsigned>(v);
        return h;
    }
};

class TBuilder {
public:
    TBuilder(const TJGdata& jg, TDisplayList& list) : jg_(jg), list_(list) {}

    void Entity(int position, const TJwwEntNo& e);

private:
    const TJGdata& jg_;
    TDisplayList& list_;
    std::unordered_map<TColourSlot, int, TSlotHash> slotIndex_;
    TColourSlot lastSlot_{};
    int lastIndex_ = -1;
    int entity_ = 0;
    double scale_ = 1;   // the divisor of the entity being built

    // A layer group's scale; one that is no scale (0, negative, not finite) draws at 1:1.
    double ScaleOf(int lgrp) const {
        if (jg_.Zusun || lgrp < 0 || lgrp > 15) return 1;
        const double s = jg_.LGrpScale[lgrp];
        return std::isfinite(s) && s > 0 ? s : 1;
    }
    bool Paper(double x, double y, TPaperPoint& p) const {
        p = {x / scale_, y / scale_};
        return Drawable(p.x) && Drawable(p.y);
    }
    int Slot(TRecolourKind kind, const TJwwEntAttr& att, int cn = 0, int rgb = 0);
    void Push(TPrimKind kind, int slot, int ltp, int first, int count, const TPaperBox& box);
    void Polyline(TPrimKind kind, int slot, int ltp, std::initializer_list<TPaperPoint> pts);
    bool Points(std::initializer_list<std::pair<double, double>> xy, std::vector<TPaperPoint>& out) const;
    void Line(const TJwwEntLine& l, TRecolourKind kind);
    bool Arc(double cx, double cy, double r, double he, double tiltDeg, double startDeg,
             double sweepDeg, TPaperArc& a) const;
    void Text(const TJwwEntText& t, TRecolourKind kind);
    void Mark(const TJwwEntMark& m);
    void Block(const TJwwEntBlk& b);
    template <typename TSolid> void Solid(const TSolid& s, std::initializer_list<std::pair<double, double>> xy);
    void CircularSolid(const TJwwEntAttr& att, int color, const TPaperArc& outer, double ri, int fl);

    // One record of each kind (the order index says which).
    void Draw(const TJwwEntLine& l) { Line(l, TRecolourKind::Plain); }
    void Draw(const TJwwEntCircle& c);
    void Draw(const TJwwEntArc& c);
    void Draw(const TJwwEntText& t) { Text(t, TRecolourKind::Text); }
    void Draw(const TJwwEntPnt& p);
    void Draw(const TJwwEntMark& m) { Mark(m); }
    void Draw(const TJwwEntDim& d);
    void Draw(const TJwwEntBlk& b) { Block(b); }
    void Draw(const TJwwEntSld2& s) { Solid(s, {{s.x1, s.y1}, {s.x2, s.y2}}); }
    void Draw(const TJwwEntSld3& s) { Solid(s, {{s.x1, s.y1}, {s.x2, s.y2}, {s.x3, s.y3}}); }
    void Draw(const TJwwEntSld4& s) { Solid(s, {{s.x1, s.y1}, {s.x2, s.y2}, {s.x3, s.y3}, {s.x4, s.y4}}); }
    void Draw(const TJwwEntSldC& s);   // "sc", "se"
    void Draw(const TJwwEntSldD& s);   // "so", "sg"
};

int TBuilder::Slot(TRecolourKind kind, const TJwwEntAttr& att, int cn, int rgb) {
    // Solids of a colour other than 10 ignore their colour value; texts other than texts their
    // type: leaving them out keeps the slots few.
    const TColourSlot key{kind, att.LGrp, att.Lay, att.Col, cn, att.Col == 10 ? rgb : 0};
    if (lastIndex_ >= 0 && key == lastSlot_) return lastIndex_;
    auto [it, added] = slotIndex_.try_emplace(key, static_cast<int>(list_.slots.size()));
    if (added) list_.slots.push_back(key);
    lastSlot_ = key;
    lastIndex_ = it->second;
    return lastIndex_;
}

void TBuilder::Push(TPrimKind kind, int slot, int ltp, int first, int count, const TPaperBox& box) {
    TPrim p;
    p.kind = kind;
    p.dash = static_cast<std::uint8_t>(kind == TPrimKind::Polyline || kind == TPrimKind::Arc ? DashOf(ltp) : 0);
    p.slot = slot;
    p.entity = entity_;
    p.first = first;
    p.count = count;
    p.box[0] = Below(box.x1);
    p.box[1] = Below(box.y1);
    p.box[2] = Above(box.x2);
    p.box[3] = Above(box.y2);
    list_.prims.push_back(p);
    list_.extent.Add(box);
}

// Paper points of real-size coordinates; false (out untouched) when one is not drawable.
bool TBuilder::Points(std::initializer_list<std::pair<double, double>> xy, std::vector<TPaperPoint>& out) const {
    const size_t from = out.size();
    for (auto [x, y] : xy) {
        TPaperPoint p;
        if (!Paper(x, y, p)) {
            out.resize(from);
            return false;
        }
        out.push_back(p);
    }
    return true;
}

void TBuilder::Polyline(TPrimKind kind, int slot, int ltp, std::initializer_list<TPaperPoint> pts) {
    TPaperBox box;
    const int first = static_cast<int>(list_.points.size());
    for (const TPaperPoint& p : pts) {
        list_.points.push_back(p);
        box.Add(p.x, p.y);
    }
    Push(kind, slot, ltp, first, static_cast<int>(pts.size()), box);
}

void TBuilder::Line(const TJwwEntLine& l, TRecolourKind kind) {
    TPaperPoint a, b;
    if (!Paper(l.x1, l.y1, a) || !Paper(l.x2, l.y2, b)) return;
    Polyline(TPrimKind::Polyline, Slot(kind, l.att), l.att.Ltp, {a, b});
}

// An arc of real-size numbers and angles in degrees (the start measured from the tilted axis,
// as the host writes them) on paper; false when a value is not drawable.
bool TBuilder::Arc(double cx, double cy, double r, double he, double tiltDeg, double startDeg,
                   double sweepDeg, TPaperArc& a) const {
    TPaperPoint c;
    if (!Paper(cx, cy, c) || !Drawable(r / scale_) || !std::isfinite(he) || std::fabs(he) > kPaperLimit ||
        !std::isfinite(tiltDeg) || !std::isfinite(startDeg) || !std::isfinite(sweepDeg))
        return false;
    a = {c.x, c.y, r / scale_, he, Turn(tiltDeg * kDeg), Turn(startDeg * kDeg), sweepDeg * kDeg};
    return Drawable(a.r * a.he);
}

void TBuilder::Text(const TJwwEntText& t, TRecolourKind kind) {
    TPaperPoint base;
    if (!Paper(t.x1, t.y1, base)) return;
    TPaperText pt;
    pt.x = base.x;
    pt.y = base.y;
    const auto size = [](double v) { return std::isfinite(v) && v > 0 ? std::min(v, 1e6) : 0.0; };
    pt.height = size(t.mh);
    pt.width = size(t.mw);
    pt.spacing = std::isfinite(t.md) ? std::clamp(t.md, -1e6, 1e6) : 0.0;
    // (x2, y2) gives the direction. The host makes it as long as the text, but files made
    // otherwise hold any length, so the characters' widths and spacing measure the text.
    const double len = std::hypot(t.x2, t.y2);
    if (std::isfinite(len) && len > 0) {
        pt.dx = t.x2 / len;
        pt.dy = t.y2 / len;
    }
    pt.length = std::min(EstimatedLength(t.st, pt.width, pt.spacing), kPaperLimit);
    if (!(pt.length >= 0)) pt.length = 0;
    pt.anchor = t.cc >= 0 && t.cc <= 8 ? t.cc : 0;
    pt.font = t.fo;
    pt.text = t.st;

    const TPaperPoint o = pt.Origin();
    TPaperBox box;
    for (double along : {0.0, pt.length})
        for (double up : {0.0, pt.height}) box.Add(o.x + pt.dx * along - pt.dy * up, o.y + pt.dy * along + pt.dx * up);
    if (!Drawable(box.x1) || !Drawable(box.x2) || !Drawable(box.y1) || !Drawable(box.y2)) return;
    const int slot = Slot(kind, t.att, t.cn);
    list_.texts.push_back(std::move(pt));
    Push(TPrimKind::Text, slot, 0, static_cast<int>(list_.texts.size()) - 1, 1, box);
}

// A marker: a small symbol of 2 mm times its size factor, turned by its angle; the code picks
// one of four symbols (plus, cross, square, triangle).
void TBuilder::Mark(const TJwwEntMark& m) {
    TPaperPoint c;
    if (!Paper(m.px, m.py, c) || !std::isfinite(m.ang)) return;
    double h = std::isfinite(m.bai) && m.bai != 0 ? std::fabs(m.bai) : 1.0;
    h = std::min(h, 1e6);
    const double ca = std::cos(m.ang * kDeg) * h, sa = std::sin(m.ang * kDeg) * h;
    const auto at = [&](double u, double v) { return TPaperPoint{c.x + ca * u - sa * v, c.y + sa * u + ca * v}; };
    const int slot = Slot(TRecolourKind::Point, m.att);
    switch (((m.cod % 4) + 4) % 4) {
    case 0:
        Polyline(TPrimKind::Polyline, slot, 1, {at(-1, 0), at(1, 0)});
        Polyline(TPrimKind::Polyline, slot, 1, {at(0, -1), at(0, 1)});
        break;
    case 1:
        Polyline(TPrimKind::Polyline, slot, 1, {at(-1, -1), at(1, 1)});
        Polyline(TPrimKind::Polyline, slot, 1, {at(-1, 1), at(1, -1)});
        break;
    case 2:
        Polyline(TPrimKind::Polyline, slot, 1, {at(-1, -1), at(1, -1), at(1, 1), at(-1, 1), at(-1, -1)});
        break;
    default:
        Polyline(TPrimKind::Polyline, slot, 1, {at(-1, -0.8), at(1, -0.8), at(0, 1), at(-1, -0.8)});
        break;
    }
}

// A block reference: its contents are not handed over, so a 2 mm square with its diagonals at
// the insertion point and the block's name beside it.
void TBuilder::Block(const TJwwEntBlk& b) {
    TPaperPoint c;
    if (!Paper(b.px, b.py, c)) return;
    const int slot = Slot(TRecolourKind::Block, b.att);
    const auto at = [&](double u, double v) { return TPaperPoint{c.x + u, c.y + v}; };
    Polyline(TPrimKind::Polyline, slot, 1,
             {at(-1, -1), at(1, -1), at(1, 1), at(-1, 1), at(-1, -1), at(1, 1), at(-1, 1), at(1, -1)});
    if (b.nam.empty()) return;
    TPaperText t;
    t.x = c.x + 1.5;
    t.y = c.y - 1;
    t.height = 2;
    t.width = 2;
    t.length = EstimatedLength(b.nam, t.width, 0);
    t.text = b.nam;
    TPaperBox box;
    box.Add(t.x, t.y);
    box.Add(t.x + t.length, t.y + t.height);
    list_.texts.push_back(std::move(t));
    Push(TPrimKind::Text, slot, 0, static_cast<int>(list_.texts.size()) - 1, 1, box);
}

// Solids of two, three and four points. A two-point solid has no area: it is drawn as its line.
template <typename TSolid>
void TBuilder::Solid(const TSolid& s, std::initializer_list<std::pair<double, double>> xy) {
    const int first = static_cast<int>(list_.points.size());
    if (!Points(xy, list_.points)) return;
    TPaperBox box;
    for (size_t i = static_cast<size_t>(first); i < list_.points.size(); ++i) box.Add(list_.points[i].x, list_.points[i].y);
    const int count = static_cast<int>(xy.size());
    Push(count == 2 ? TPrimKind::Polyline : TPrimKind::Polygon, Slot(TRecolourKind::Solid, s.att, 0, s.Color), 1,
         first, count, box);
}

// Circular solids, filled: the whole ellipse for code 100, the segment between arc and chord
// for code 5, the sector from the centre otherwise; with an inner radius ri > 0, the ring
// between the two arcs. Flattened here, at 128 segments to the full turn: solids are few.
void TBuilder::CircularSolid(const TJwwEntAttr& att, int color, const TPaperArc& outer, double ri, int fl) {
    TPaperArc a = outer;
    if (fl == 100 || a.sweep == 0 || std::fabs(a.sweep) >= 2 * kPi) a.sweep = 2 * kPi;
    const bool full = std::fabs(a.sweep) >= 2 * kPi;
    const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(a.sweep) / (2 * kPi) * 128)), 8, 128);
    const int first = static_cast<int>(list_.points.size());
    TPaperBox box;
    const auto add = [&](TPaperPoint p) {
        list_.points.push_back(p);
        box.Add(p.x, p.y);
    };
    for (int i = 0; i <= n; ++i) add(a.At(a.start + a.sweep * i / n));
    if (ri > 0) {
        TPaperArc in = a;
        in.r = ri;
        for (int i = n; i >= 0; --i) add(in.At(in.start + in.sweep * i / n));
    } else if (!full && fl != 5) {
        add({a.cx, a.cy});
    }
    Push(TPrimKind::Polygon, Slot(TRecolourKind::Solid, att, 0, color), 1, first,
         static_cast<int>(list_.points.size()) - first, box);
}

// Every record is placed by its own layer group's scale.
void TBuilder::Entity(int position, const TJwwEntNo& e) {
    entity_ = position;
    VisitEntity(jg_, e, [this](TEntKind, const auto& record) {
        scale_ = ScaleOf(record.att.LGrp);
        Draw(record);
    });
}

void TBuilder::Draw(const TJwwEntCircle& c) {
    TPaperArc a;
    if (!Arc(c.cx, c.cy, c.cr, 1, 0, 0, 360, a)) return;
    list_.arcs.push_back(a);
    Push(TPrimKind::Arc, Slot(TRecolourKind::Plain, c.att), c.att.Ltp, static_cast<int>(list_.arcs.size()) - 1, 1, ArcBox(a));
}

// Counter-clockwise from the start to the end angle; an end at or below the start goes round
// through 0, and equal angles make the whole ellipse.
void TBuilder::Draw(const TJwwEntArc& c) {
    double sweep = std::fmod(c.ea - c.sa, 360.0);
    if (sweep <= 0) sweep += 360;
    TPaperArc a;
    if (!Arc(c.cx, c.cy, c.cr, c.he, c.ka, c.sa, sweep, a)) return;
    list_.arcs.push_back(a);
    Push(TPrimKind::Arc, Slot(TRecolourKind::Plain, c.att), c.att.Ltp, static_cast<int>(list_.arcs.size()) - 1, 1, ArcBox(a));
}

void TBuilder::Draw(const TJwwEntPnt& p) {
    TPaperPoint q;
    if (!Paper(p.px, p.py, q)) return;
    const int first = static_cast<int>(list_.points.size());
    list_.points.push_back(q);
    TPaperBox box;
    box.Add(q.x, q.y);
    Push(TPrimKind::Dot, Slot(TRecolourKind::Point, p.att), 1, first, 1, box);
}

// Placed by the dimension's own layer group; coloured by each part's own layer.
void TBuilder::Draw(const TJwwEntDim& d) {
    Line(d.lin, TRecolourKind::DimLine);
    Text(d.txt, TRecolourKind::DimText);
}

void TBuilder::Draw(const TJwwEntSldC& s) {
    TPaperArc a;
    if (Arc(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, a)) CircularSolid(s.att, s.Color, a, 0, s.fl);
}

void TBuilder::Draw(const TJwwEntSldD& s) {
    TPaperArc a;
    const double ri = s.ri / scale_;
    if (Arc(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, a) && Drawable(ri))
        CircularSolid(s.att, s.Color, a, std::fabs(ri) < std::fabs(a.r) ? std::fabs(ri) : 0, 0);
}

}  // namespace

void TPaperBox::Add(double x, double y) {
    if (Empty()) {
        x1 = x2 = x;
        y1 = y2 = y;
        return;
    }
    x1 = std::min(x1, x);
    x2 = std::max(x2, x);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
}

void TPaperBox::Add(const TPaperBox& b) {
    if (b.Empty()) return;
    Add(b.x1, b.y1);
    Add(b.x2, b.y2);
}

TPaperPoint TPaperArc::At(double t) const {
    const double u = r * std::cos(t), v = r * he * std::sin(t);
    const double c = std::cos(tilt), s = std::sin(tilt);
    return {cx + u * c - v * s, cy + u * s + v * c};
}

TPaperPoint TPaperText::Origin() const {
    const double along = length * (anchor % 3) / 2, up = height * (anchor / 3) / 2;
    return {x - dx * along + dy * up, y - dy * along - dx * up};
}

TPaperPoint TPaperText::BaselineAnchor() const {
    const double up = height * (anchor / 3) / 2;
    return {x + dy * up, y - dx * up};
}

TDisplayList TDisplayList::Build(const TJGdata& jg) {
    TDisplayList list;
    for (int c = 0; c <= 356; ++c) list.display_[c] = jg.GetColorDisp(c);
    for (int n = 1; n <= 10; ++n) list.typeColour_[n] = jg.Mojisyu[n].mc;

    list.prims.reserve(static_cast<size_t>(jg.EntN) + static_cast<size_t>(jg.EntDimN) +
                       static_cast<size_t>(jg.EntBlkN) + static_cast<size_t>(jg.EntMarkN));
    list.points.reserve(2 * static_cast<size_t>(jg.EntLineN + jg.EntDimN + jg.EntSld2N) +
                        static_cast<size_t>(jg.EntPntN) + 4 * static_cast<size_t>(jg.EntSld3N + jg.EntSld4N));
    list.arcs.reserve(static_cast<size_t>(jg.EntCircN + jg.EntArcN));
    list.texts.reserve(static_cast<size_t>(jg.EntTextN + jg.EntDimN));

    TBuilder builder(jg, list);
    for (int i = 0; i < jg.EntN; ++i) builder.Entity(i, jg.EntNo[i]);

    if (list.extent.Empty()) list.extent = {-1, -1, 1, 1};
    // A single point or a straight line still needs an area to show it in.
    if (list.extent.x2 - list.extent.x1 < 1e-9) { list.extent.x1 -= 1; list.extent.x2 += 1; }
    if (list.extent.y2 - list.extent.y1 < 1e-9) { list.extent.y1 -= 1; list.extent.y2 += 1; }
    static std::atomic<std::uint64_t> lists{0};
    list.serial = ++lists;
    return list;
}

int TDisplayList::DisplayRgb(int col, int rgb) const {
    if (col == 10) return rgb >= 0 && rgb <= 0xFFFFFF ? rgb : 0;
    if ((col >= 1 && col <= 9) || (col >= 101 && col <= 116)) return display_[col];
    return kNeutralGrey;
}

std::vector<TSlotColour> TDisplayList::Palette(const int (&lay)[16][16], const TRecolourOptions& options) const {
    std::vector<TSlotColour> out;
    out.reserve(slots.size());
    const auto typeColour = [this](int cn) { return typeColour_[cn]; };
    for (const TColourSlot& s : slots) {
        int col = s.col;
        if (Converts(s.kind, s.col, options)) {
            const int v = LayerValue(lay, s.lgrp, s.lay);
            col = s.kind == TRecolourKind::Text || s.kind == TRecolourKind::DimText
                      ? NewTextLook(v, s.col, s.cn, typeColour).col
                      : NewColour(v, s.col);
        }
        out.push_back({col, DisplayRgb(col, s.rgb)});
    }
    return out;
}

std::vector<TSlotColour> TDisplayList::PaletteBefore() const {
    std::vector<TSlotColour> out;
    out.reserve(slots.size());
    for (const TColourSlot& s : slots) out.push_back({s.col, DisplayRgb(s.col, s.rgb)});
    return out;
}

void FlattenArc(const TPaperArc& a, double tolerance, std::vector<TPaperPoint>& out) {
    const double rmax = std::max(std::fabs(a.r), std::fabs(a.r * a.he));
    int n = 1;
    if (std::isfinite(tolerance) && tolerance > 0 && rmax > tolerance) {
        // The chord of a step dt strays at most rmax (1 - cos(dt / 2)) from the curve.
        const double step = 2 * std::acos(1 - tolerance / rmax);
        const double steps = std::ceil(std::fabs(a.sweep) / step);
        n = steps > 4096 ? 4096 : std::max(1, static_cast<int>(steps));
    }
    // The points go round by one fixed turn of (cos d, sin d) at a time, rather than by two
    // cosines and two sines for every point; the last one is the arc's exact end.
    const double d = a.sweep / n, cd = std::cos(d), sd = std::sin(d);
    const double ct = std::cos(a.tilt), st = std::sin(a.tilt);
    const double rx = a.r, ry = a.r * a.he;
    double c = std::cos(a.start), s = std::sin(a.start);
    out.reserve(out.size() + static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        const double u = rx * c, v = ry * s;
        out.push_back({a.cx + u * ct - v * st, a.cy + u * st + v * ct});
        const double next = c * cd - s * sd;
        s = s * cd + c * sd;
        c = next;
    }
    out.push_back(a.At(a.start + a.sweep));
}

// Our own patterns for the host's line types, in pixels of a one-pixel line: 2 dashed, 3 short
// dashes, 4 dotted, 5 chain, 6 long chain, 7 two-dot chain, 8 long two-dot chain, 9 sparse
// dots; 12-19 the same at twice the length. 1, 11 and every other number draw solid.
namespace {
struct TDash {
    float len[6];
    int n;
};
const TDash kDash[] = {
    {{}, 0},
    {{6, 3}, 2},       {{3, 3}, 2},       {{1, 2}, 2},             {{12, 3, 2, 3}, 4},
    {{20, 4, 3, 4}, 4}, {{12, 3, 2, 3, 2, 3}, 6}, {{20, 4, 3, 4, 3, 4}, 6}, {{1, 4}, 2},
    {{12, 6}, 2},      {{6, 6}, 2},       {{2, 4}, 2},             {{24, 6, 4, 6}, 4},
    {{40, 8, 6, 8}, 4}, {{24, 6, 4, 6, 4, 6}, 6}, {{40, 8, 6, 8, 6, 8}, 6}, {{2, 8}, 2},
};
constexpr int kBasePatterns = 8;
}  // namespace

std::span<const float> DashPattern(int dash) {
    if (dash < 1 || dash > 2 * kBasePatterns) return {};
    const TDash& d = kDash[dash];
    return {d.len, static_cast<size_t>(d.n)};
}

int DashOf(int ltp) {
    if (ltp >= 2 && ltp <= 9) return ltp - 1;
    if (ltp >= 12 && ltp <= 19) return ltp - 11 + kBasePatterns;
    return 0;
}

TViewTransform TViewTransform::Fit(const TPaperBox& box, int width, int height, int margin) {
    TViewTransform v;
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);
    if (box.Empty()) return v;
    const double w = std::max(box.x2 - box.x1, 1e-9), h = std::max(box.y2 - box.y1, 1e-9);
    const double availW = std::max(v.width - 2 * margin, 1), availH = std::max(v.height - 2 * margin, 1);
    v.scale = std::min(availW / w, availH / h);
    if (!std::isfinite(v.scale) || v.scale <= 0) v.scale = 1;
    v.left = (box.x1 + box.x2) / 2 - v.width / 2.0 / v.scale;
    v.top = (box.y1 + box.y2) / 2 + v.height / 2.0 / v.scale;
    return v;
}

void VisiblePrims(const TDisplayList& list, const TViewTransform& view, std::vector<TVisiblePrim>& out) {
    out.clear();
    const double w = view.width, h = view.height;
    for (size_t i = 0; i < list.prims.size(); ++i) {
        const TPrim& p = list.prims[i];
        const double x1 = view.Px(p.box[0]), x2 = view.Px(p.box[2]);
        const double y1 = view.Py(p.box[3]), y2 = view.Py(p.box[1]);
        // Written so that NaN fails every test and leaves the primitive out.
        if (!(x2 >= 0 && x1 <= w && y2 >= 0 && y1 <= h)) continue;
        TDetail detail = TDetail::Full;
        if (x2 - x1 < 1 && y2 - y1 < 1) detail = TDetail::Dot;
        else if (p.kind == TPrimKind::Text && list.texts[static_cast<size_t>(p.first)].height * view.scale < 3)
            detail = TDetail::Bar;
        // Truncated one pixel outwards, which never cuts into the box.
        const auto pixel = [](double v) { return static_cast<std::int16_t>(std::clamp(v, -32000.0, 32000.0)); };
        out.push_back({static_cast<int>(i), detail, p.kind, pixel(x1 - 1), pixel(y1 - 1), pixel(x2 + 1), pixel(y2 + 1)});
    }
}
