// Colour and line-type numbering: index -> host number, and the display colour of a number.
#include "transfer/JwwGaibu.h"

namespace {

struct TColorDisp { int col; int r, g, b; };

// The host's standard colours 1-9 and the sixteen predefined SXF colours 101-116.
// 108 is black like 101, as the host shows it. Every other number has no display colour.
const TColorDisp kColorDisp[] = {
    {1, 0, 192, 192},   {2, 0, 0, 0},       {3, 0, 192, 0},     {4, 192, 192, 0},
    {5, 192, 0, 192},   {6, 0, 0, 255},     {7, 0, 128, 128},   {8, 255, 0, 128},
    {9, 255, 128, 255},
    {101, 0, 0, 0},     {102, 255, 0, 0},   {103, 0, 255, 0},   {104, 0, 0, 255},
    {105, 255, 255, 0}, {106, 255, 0, 255}, {107, 0, 255, 255}, {108, 0, 0, 0},
    {109, 192, 0, 128}, {110, 192, 128, 64}, {111, 255, 128, 0}, {112, 128, 192, 128},
    {113, 0, 128, 255}, {114, 128, 64, 255}, {115, 192, 192, 192}, {116, 128, 128, 128},
};

// No upper bound: a huge index wraps like the host's 32-bit arithmetic instead of overflowing.
int Wrap(int a, int add) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(add)); }

}  // namespace

// Colour index: 1-9 the standard colours, 10, 11, ... the SXF colours 101, 102, ...;
// 0 or less the colour the host had in force.
int TJGdata::ColNo(int a) const {
    if (a <= 0) return CurCol;
    if (a <= 9) return a;
    return Wrap(a, 91);
}

// Line-type index without gaps: 1-9, then 10-18 -> 11-19, then 19 -> 31 and up.
int TJGdata::LtpNo(int a) const {
    if (a <= 0) return CurLtp;
    if (a <= 9) return a;
    if (a <= 18) return a + 1;
    return Wrap(a, 12);
}

int ColourDisp(int col) {
    for (const TColorDisp& c : kColorDisp)
        if (c.col == col) return RGBValue(c.r, c.g, c.b);
    return 0;
}

bool HasColourDisp(int col) { return (col >= 1 && col <= 9) || (col >= 101 && col <= 116); }

int TJGdata::GetColorDisp(int col) const { return ColourDisp(col); }
