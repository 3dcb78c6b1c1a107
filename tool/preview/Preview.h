// The preview's display list: a drawing's entities on paper as primitives that carry a colour
// slot, and the palettes that give each slot its colour before and after the conversion. No
// window code: the window's painter and the SVG writer both draw from it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tool/rules/Recolour.h"
#include "transfer/JwwGaibu.h"

// A point on paper: millimetres, y upwards.
struct TPaperPoint {
    double x{}, y{};
};

// An axis-parallel box on paper; empty until a point is added.
struct TPaperBox {
    double x1 = 1, y1 = 1, x2 = -1, y2 = -1;

    bool Empty() const { return x1 > x2 || y1 > y2; }
    void Add(double x, double y);
    void Add(const TPaperBox& b);
};

enum class TPrimKind : std::uint8_t {
    Polyline,   // points first ... first + count - 1, joined in order
    Polygon,    // the same, closed and filled (solids)
    Arc,        // arcs[first], an elliptic arc, stroked; flattened when drawn (FlattenArc)
    Dot,        // points[first], a point entity
    Text,       // texts[first]
};

struct TPrim {
    TPrimKind kind{};
    std::uint8_t dash{};   // line pattern (DashPattern), 0 = solid
    int slot{};            // colour slot
    int entity{};          // position of the entity in the file order (EntNo)
    int first{};           // see TPrimKind
    int count{};           // Polyline and Polygon: number of points; else 1
    float box[4]{};        // x1, y1, x2, y2 on paper, rounded outwards
};

// An elliptic arc on paper: the point at angle t is centre + R(tilt) (r cos t, r he sin t),
// for t from start to start + sweep (radians, counter-clockwise; a full ellipse has 2 pi).
struct TPaperArc {
    double cx{}, cy{}, r{}, he{}, tilt{}, start{}, sweep{};

    TPaperPoint At(double t) const;
};

// A text on paper, placed as the host places it: (x, y) is its base point, the point of the
// text's box that the "cc" value names.
struct TPaperText {
    double x{}, y{};           // base point
    double dx = 1, dy = 0;     // unit direction along the text
    double height{}, width{}, spacing{};   // of one character, in mm
    double length{};           // of the whole text along its direction, by its characters
    int anchor{};              // "cc" 0-8: left, centre, right (cc % 3) of bottom, middle, top (cc / 3)
    UnicodeString font;
    UnicodeString text;

    TPaperPoint Origin() const;   // bottom-left corner of the box, where the text starts
    // The point on the baseline under the base point: where an SVG <text> with the anchor's
    // text-anchor stands.
    TPaperPoint BaselineAnchor() const;
};

// What decides an entity's colour after the conversion: its kind, its layer, its colour number
// now, its text type (texts) and its colour value (solids of the arbitrary colour 10).
struct TColourSlot {
    TRecolourKind kind{};
    int lgrp{}, lay{}, col{}, cn{}, rgb{};

    bool operator==(const TColourSlot&) const = default;
};

// One slot's colour: the colour number and the screen colour (r + g * 256 + b * 65536).
struct TSlotColour {
    int col{};
    int rgb{};
};

// Colour numbers without a screen colour of their own (117-356 and anything not a colour).
inline constexpr int kNeutralGrey = 160 + 160 * 256 + 160 * 65536;
inline constexpr int kWhite = 0xFFFFFF;

class TDisplayList {
public:
    // The primitives of every stored entity with finite geometry, in file order. Real-size
    // numbers are divided by their layer group's scale, or taken as they stand after "bz".
    // Throws std::bad_alloc only.
    static TDisplayList Build(const TJGdata& jg);

    std::vector<TPrim> prims;
    std::vector<TPaperPoint> points;
    std::vector<TPaperArc> arcs;
    std::vector<TPaperText> texts;
    std::vector<TColourSlot> slots;
    TPaperBox extent;   // of every primitive; a small box round the origin for an empty drawing
    // Distinct for every list Build makes (and shared by its copies): a painter that keeps a
    // picture of a list tells by it whether the list is still the one it drew.
    std::uint64_t serial{};

    // Every slot's colour after the conversion with a table's values (row = layer group,
    // column = layer; TLayerTable::lay) and these options.
    std::vector<TSlotColour> Palette(const int (&lay)[16][16], const TRecolourOptions& options) const;
    // Every slot's colour as the drawing stands.
    std::vector<TSlotColour> PaletteBefore() const;
    // The screen colour of a colour number; rgb is the value a solid of colour 10 carries.
    int DisplayRgb(int col, int rgb) const;

private:
    int display_[357]{};    // screen colour of colour numbers 0-356
    int typeColour_[11]{};  // colour of text types 1-10
};

// Flattens an arc into points no further than tolerance from it (at least two points, at most
// a few thousand however small the tolerance), appended to out.
void FlattenArc(const TPaperArc& a, double tolerance, std::vector<TPaperPoint>& out);

// The dash pattern of a line pattern: lengths of dash, gap, dash, gap ... in pixels of a one
// pixel wide line; empty for a solid line.
std::span<const float> DashPattern(int dash);
// The line pattern for the host's line-type number.
int DashOf(int ltp);

// How a painter maps paper to pixels: px = (x - left) * scale, py = (top - y) * scale, for a
// bitmap of width x height pixels.
struct TViewTransform {
    double left{}, top{}, scale = 1;
    int width{}, height{};

    double Px(double x) const { return (x - left) * scale; }
    double Py(double y) const { return (top - y) * scale; }
    // The view that shows box whole and centred, with margin pixels round it.
    static TViewTransform Fit(const TPaperBox& box, int width, int height, int margin);
};

// How much of a primitive a view draws.
enum class TDetail : std::uint8_t {
    Full,    // its geometry
    Dot,     // smaller than a pixel: one pixel at its box's centre
    Bar,     // a text too small to read: a line along its baseline
};

struct TVisiblePrim {
    int prim;
    TDetail detail;
    TPrimKind kind;
    // The pixels its box spans, a little widened and held within a short (a view is far
    // smaller): what a painter weighs and clips by without going back to the primitive.
    std::int16_t left, top, right, bottom;
};

// The primitives of list that a view shows, in drawing order, with the detail worth drawing:
// primitives outside the bitmap are left out, those below a pixel become dots, texts below a
// few pixels bars. Only finite pixel values are handed out.
void VisiblePrims(const TDisplayList& list, const TViewTransform& view,
                  std::vector<TVisiblePrim>& out);
