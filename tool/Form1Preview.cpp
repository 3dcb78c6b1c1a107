// What the preview window asks of the form: the display list of the drawing, made once, and the
// palette of the shown table and options.
#include <new>

#include "tool/Unit1.h"

const TDisplayList* TForm1::PreviewList() {
    if (!previewList_ && JG && Outcome.TempState == TTempState::Read) {
        try {
            previewList_ = std::make_unique<TDisplayList>(TDisplayList::Build(*JG));
        } catch (const std::bad_alloc&) {
            return nullptr;   // no picture, but the tool goes on
        }
    }
    return previewList_.get();
}

std::vector<TSlotColour> TForm1::PreviewPalette(bool before) {
    const TDisplayList* list = PreviewList();
    if (!list) return {};
    if (before) return list->PaletteBefore();
    return list->Palette(ShownEffective().lay, ShownOptions());
}

int TForm1::CurrentLayer() {
    const TGridSelection s = view.Selection();
    const int col = s.anchorCol, row = s.anchorRow;
    if (col < 1 || col > 16 || row < 1 || row > 16) return -1;
    return (row - 1) * 16 + col - 1;
}
