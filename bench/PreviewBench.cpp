// The preview's steps on one transfer file, timed natively: building the display list, a
// palette (what a cell edit costs), culling for a fitted view, the geometry of that view drawn
// into a 1200 x 800 buffer on one thread, and the SVG text.
//
//   t846previewbench FILE [RUNS]   prints the medians of RUNS rounds (default 5) in ms
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "helpers/MyFunc.h"
#include "tool/preview/Preview.h"
#include "tool/preview/Raster.h"
#include "tool/preview/Svg.h"

using bench::Median;
using bench::Now;

namespace {

std::string Ms(double ms) {
    std::string s;
    AppendFloatS(s, RoundDigits(ms, 1, 2));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: t846previewbench FILE [RUNS]\n", stderr);
        return 2;
    }
    // At least one round is run, so each median below has a sample.
    const int runs = argc == 3 ? std::max(1, StrToIntDef0(std::string_view(argv[2]))) : 5;
    TJGdata jg;
    double t = Now();
    // The file is read once, before the rounds, so the read time is a single measurement and not a
    // median.
    if (!jg.OpenTempFile(Utf8ToStr(argv[1]))) {
        std::fprintf(stderr, "t846previewbench: cannot read %s\n", argv[1]);
        return 1;
    }
    const double read = Now() - t;

    int table[16][16];
    // Spreads the values 1 to 9 so that neighbouring cells differ: g = 3, l = 7 gives 1 + 10 % 9 =
    // 2.
    for (int g = 0; g < 16; ++g)
        for (int l = 0; l < 16; ++l) table[g][l] = 1 + (g + l) % 9;
    const TRecolourOptions options{true, true, true, true, true};
    std::vector<double> build, palette, cull, raster, svg;
    size_t prims = 0, visible = 0, bytes = 0;
    for (int r = 0; r < runs; ++r) {
        t = Now();
        const TDisplayList list = TDisplayList::Build(jg);
        build.push_back(Now() - t);
        t = Now();
        const auto colours = list.Palette(table, options);
        palette.push_back(Now() - t);
        t = Now();
        std::vector<TVisiblePrim> shown;
        // This step has a view of its own, 1600 by 1000, apart from the 1200 by 800 one drawn
        // below; its result is the count printed as shown.
        VisiblePrims(list, TViewTransform::Fit(list.extent, 1600, 1000, 8), shown);
        cull.push_back(Now() - t);
        t = Now();
        {
            // The raster time covers more than PaintGeometry: fitting the view, culling for it,
            // and allocating and filling the buffers. The inner block ends before the clock is
            // read, so freeing them counts too.
            constexpr int kWidth = 1200, kHeight = 800;
            const TViewTransform view = TViewTransform::Fit(list.extent, kWidth, kHeight, 12);
            std::vector<TVisiblePrim> drawn;
            VisiblePrims(list, view, drawn);
            // One colour per slot of the list, and one value per picture point, 960,000 in all,
            // starting as white.
            std::vector<std::uint32_t> pixels(list.slots.size(), 0), bits(kWidth * kHeight, 0xFFFFFF);
            // Palette entries are matched to slots by index, so colours must hold at least as many
            // entries as list.slots.
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(colours[i].rgb);
            TRaster band(bits.data(), kWidth, kHeight, 0, kHeight, 1);
            TRasterScratch scratch;
            PaintGeometry(list, drawn, pixels, view, TDashMasks(1), band, scratch);
        }
        raster.push_back(Now() - t);
        t = Now();
        // Only the length is kept; the text itself is a temporary freed at the end of this
        // statement, so its release is part of the SVG time.
        bytes = SvgOf(list, colours).size();
        svg.push_back(Now() - t);
        prims = list.prims.size();
        visible = shown.size();
    }
    // The shift divides by 1,048,576 and rounds down, so 3,500,000 bytes print as 3. The strings
    // returned by Ms live until the whole call ends, which keeps their c_str pointers valid.
    std::printf("entities %d primitives %zu read %s build %s palette %s cull %s (%zu shown) raster %s svg %s (%zu MB)\n",
                jg.EntN, prims, Ms(read).c_str(), Ms(Median(build)).c_str(), Ms(Median(palette)).c_str(),
                Ms(Median(cull)).c_str(), visible, Ms(Median(raster)).c_str(), Ms(Median(svg)).c_str(), bytes >> 20);
    return 0;
}
