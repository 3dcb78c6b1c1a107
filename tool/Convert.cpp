// Layer-to-colour conversion: recolour the stored entities with the current table, then write
// the transfer file anew for the host.
#include <new>

#include "Platform.h"
#include "Recolour.h"
#include "Unit1.h"

namespace {

// Applies one step to every entry of a list and counts the entries whose colour changed.
template <typename T, typename Step>
int ForEach(TGrowList<T>& list, int count, Step step) {
    int changed = 0;
    for (int i = 0; i < count; ++i) changed += step(list[i]) ? 1 : 0;
    return changed;
}

int TableValue(const TLayerTable& t, const TJwwEntAttr& att) { return LayerValue(t.lay, att.LGrp, att.Lay); }

}  // namespace

void TForm1::ApplyLayCol(TJwwEntAttr& att) {
    if (LayN < 1 || LayN > 20) return;
    att.Col = NewColour(TableValue(LayTbl[LayN], att), att.Col);
}

// A text of type 1-10 keeps its type only when the new colour is that type's colour; otherwise
// it becomes free size (type 0) with its own width, height and spacing and the new colour.
void TForm1::ApplyTextRule(TJwwEntText& t) {
    if (LayN < 1 || LayN > 20) return;
    const TJGdata& jg = *JG;
    const TTextLook look = NewTextLook(TableValue(LayTbl[LayN], t.att), t.att.Col, t.cn,
                                       [&jg](int cn) { return jg.Mojisyu[cn].mc; });
    t.att.Col = look.col;
    t.cn = look.cn;
}

bool TForm1::RunGaibuProc() {
    TempWriteError.clear();
    if (!JG) return false;
    // Writing "hd" over a file that could not be read would make the host erase a selection
    // that was never read; without a file the host asked for nothing, and a file made now
    // would only wait for its next run.
    if (TempState != TTempState::Read) return false;
    view.SetStatus(Form1Text::Busy);
    TJGdata& jg = *JG;
    const double start = TTimings::Now();
    for (int& n : Recoloured) n = 0;

    const TRecolourOptions options = RecolourOptionsOf(view);
    const auto converts = [&options](TRecolourKind kind, int col = 0) { return Converts(kind, col, options); };

    auto plain = [this](auto& e) {
        int before = e.att.Col;
        ApplyLayCol(e.att);
        return e.att.Col != before;
    };
    Recoloured[1] = ForEach(jg.EntLine, jg.EntLineN, plain);
    Recoloured[2] = ForEach(jg.EntCirc, jg.EntCircN, plain);
    Recoloured[3] = ForEach(jg.EntArc, jg.EntArcN, plain);
    if (converts(TRecolourKind::Point)) {
        Recoloured[5] = ForEach(jg.EntPnt, jg.EntPntN, plain);
        Recoloured[6] = ForEach(jg.EntMark, jg.EntMarkN, plain);
    }
    auto text = [this](TJwwEntText& t) {
        int col = t.att.Col, cn = t.cn;
        ApplyTextRule(t);
        return t.att.Col != col || t.cn != cn;
    };
    if (converts(TRecolourKind::Text))
        Recoloured[4] = ForEach(jg.EntText, jg.EntTextN, text);
    if (converts(TRecolourKind::DimLine)) {   // line part and text part, each by its own layer
        Recoloured[7] = ForEach(jg.EntDim, jg.EntDimN, [&](TJwwEntDim& d) {
            bool line = plain(d.lin);
            bool txt = text(d.txt);
            return line || txt;
        });
    }
    if (options.solids) {
        auto solid = [&](auto& s) {
            if (!converts(TRecolourKind::Solid, s.att.Col)) return false;
            return plain(s);
        };
        Recoloured[9] = ForEach(jg.EntSld2, jg.EntSld2N, solid);
        Recoloured[10] = ForEach(jg.EntSld3, jg.EntSld3N, solid);
        Recoloured[11] = ForEach(jg.EntSld4, jg.EntSld4N, solid);
        Recoloured[12] = ForEach(jg.EntSldC, jg.EntSldCN, solid);
        Recoloured[13] = ForEach(jg.EntSldE, jg.EntSldEN, solid);
        Recoloured[14] = ForEach(jg.EntSldO, jg.EntSldON, solid);
        Recoloured[15] = ForEach(jg.EntSldG, jg.EntSldGN, solid);
    }
    // Block references are never converted (and the re-emission never writes them).

    const double converted = TTimings::Now();
    Timings.convert = converted - start;

    bool saved = false;
    try {
        // The output goes into a temporary file as it is produced, instead of growing in memory
        // to the file's size; the save finishes it and renames it over the host's file.
        if (!jg.BeginTempFile(TempFile())) {
            // No temporary file beside the host's (after waiting, should another program hold
            // one): a second try at the end would only make the user wait again.
            TempWriteError = Platform::ErrorText(Platform::LastFileError());
            Timings.write = TTimings::Now() - converted;
            return false;
        }
        jg.SendMem(u"hd");
        // The curve-keeping re-emission: the lines of a curve go back inside "pl" ... "#", so
        // the host keeps them as one curve.
        jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
        view.SetStatus(Form1Text::Writing);
        const double emitted = TTimings::Now();
        saved = jg.SaveTempFile(TempFile());
        Timings.save = TTimings::Now() - emitted;
        if (!saved) TempWriteError = Platform::ErrorText(Platform::LastFileError());
    } catch (const std::bad_alloc&) {
        // Out of memory while the output was built: the file is replaced only as a whole, so
        // the host's file is still as it was and the host changes nothing.
        jg.StopJwwGaibu();   // the temporary file goes, the host's file stays
        saved = false;
        TempWriteError = Platform::ErrorText(Platform::FailureCode(Platform::TFileFailure::OutOfMemory));
    }
    Timings.write = TTimings::Now() - converted;
    return saved;
}
