// Layer-to-colour conversion on OK: recolour the stored entities with the current table, then
// write the transfer file anew for the host.
#include "tool/Unit1.h"

#include "helpers/Platform.h"
#include "tool/rules/Recolour.h"

bool TForm1::RunGaibuProc() {
    Outcome.TempWriteError.clear();
    if (!JG) return false;
    // Writing "hd" over a file that could not be read would make the host erase a selection
    // that was never read; without a file the host asked for nothing, and a file made now
    // would only wait for its next run.
    if (Outcome.TempState != TTempState::Read) return false;
    view.SetStatus(Form1Text::Busy);
    const double start = TTimings::Now();
    // The cells and the rules give one table once, before any entity is looked at. OK has just
    // stored the shown table as table LayN: its effective table, worked out at the last edit
    // for the live count, serves when the stored table is indeed the shown one.
    TEffectiveTable stored;
    const TEffectiveTable* table = &stored;
    if (LayN >= 1 && LayN <= 20 && IsShown(LayTbl[LayN])) table = &ShownEffective();
    else stored = EffectiveOf(LayN);
    Outcome.Recoloured = Recolour(*JG, table->lay, ShownOptions());
    const double converted = TTimings::Now();
    Timings.convert = converted - start;

    double emitted = -1;
    const TTempWrite written = JG->WriteTempFile(TempFile(), [&] {
        view.SetStatus(Form1Text::Writing);
        emitted = TTimings::Now();
    });
    if (emitted >= 0) Timings.save = TTimings::Now() - emitted;
    Timings.chunksWritten = JG->ChunksWritten;
    Timings.chunksWrittenAgain = JG->ChunksWrittenAgain;
    if (!written.written) Outcome.TempWriteError = Platform::ErrorText(written.error);
    Timings.write = TTimings::Now() - converted;
    return written.written;
}
