// The preview's picture timed in the Windows build (under Wine on this machine): the first
// picture from a read drawing (display list, palette, paint), then a pan, a zoom and a cell
// edit, each painted again into a bitmap of the preview's size.
//
//   t846previewpaint DIR [RUNS]   DIR holds JWC_TEMP.TXT and t846.dat; prints one line of the
//                                 medians of RUNS rounds (default 5) in ms:
//                                 "list MS palette MS first MS pan MS zoom MS edit MS
//                                 zoom-one-thread MS", the last the zoom's picture drawn with
//                                 the geometry on one thread instead of two
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "tool/Unit1.h"
#include "tool/console/Console.h"
#include "tool/window/PreviewPainter.h"

using bench::Median;
using bench::Now;

namespace {

constexpr int kWidth = 1200, kHeight = 800;   // a preview window on a common screen

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: t846previewpaint DIR [RUNS]\n", stderr);
        return 2;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    std::string dir = argv[1];
    if (dir.back() != '/' && dir.back() != '\\') dir += '\\';

    std::vector<double> list, palette, first, pan, zoom, edit, zoomOne;
    for (int r = 0; r < runs; ++r) {
        ConsoleView view;
        TForm1 form(view, Utf8ToStr(dir + "t846.exe"));
        view.form = &form;
        form.CountSelection = false;
        form.FormShow();
        if (form.Outcome.TempState != TTempState::Read) {
            std::fputs("t846previewpaint: JWC_TEMP.TXT missing or unreadable\n", stderr);
            return 1;
        }
        win::TPreviewCanvas canvas;
        double t = Now();
        const TDisplayList* l = form.PreviewList();
        const double built = Now();
        std::vector<TSlotColour> colours = form.PreviewPalette(false);
        const double coloured = Now();
        if (!l || !canvas.Resize(kWidth, kHeight)) return 1;
        TViewTransform v = TViewTransform::Fit(l->extent, kWidth, kHeight, 12);
        canvas.Paint(*l, colours, v, -1, 1, u"Tahoma");
        const double painted = Now();
        list.push_back(built - t);
        palette.push_back(coloured - built);
        first.push_back(painted - t);

        t = Now();                            // a drag of 100 pixels to the right
        v.left -= 100 / v.scale;
        canvas.Paint(*l, colours, v, -1, 1, u"Tahoma");
        pan.push_back(Now() - t);

        t = Now();                            // one notch of the wheel in the middle, twice
        const double cx = v.left + kWidth / 2.0 / v.scale, cy = v.top - kHeight / 2.0 / v.scale;
        v.scale *= 1.25 * 1.25;
        v.left = cx - kWidth / 2.0 / v.scale;
        v.top = cy + kHeight / 2.0 / v.scale;
        canvas.Paint(*l, colours, v, -1, 1, u"Tahoma");
        zoom.push_back(Now() - t);

        t = Now();                            // a cell edit: the palette again, then the picture
        form.CellEdited(1, 1, form.Shown().cells[0][0].value == 7 ? u"3" : u"7");
        colours = form.PreviewPalette(false);
        canvas.Paint(*l, colours, v, -1, 1, u"Tahoma");
        edit.push_back(Now() - t);

        canvas.SetThreads(1);                   // the zoomed picture again on one thread
        t = Now();
        canvas.Paint(*l, colours, v, -1, 1, u"Tahoma");
        zoomOne.push_back(Now() - t);
        form.Button2Click();
    }
    std::printf("list %.1f palette %.1f first %.1f pan %.1f zoom %.1f edit %.1f zoom-one-thread %.1f\n",
                Median(list), Median(palette), Median(first), Median(pan), Median(zoom), Median(edit),
                Median(zoomOne));
    return 0;
}
