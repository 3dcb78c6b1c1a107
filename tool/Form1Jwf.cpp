// Import of the layer colours of a host environment file (.jwf) into the shown grid.
#include "tool/Unit1.h"

#include "helpers/Platform.h"
#include "helpers/TextFile.h"

namespace {

constexpr int ValueBuffer = 256;   // items kept per line; only the first 16 are used

bool IsHexDigit(const UnicodeString& g) {
    if (g.size() != 1) return false;
    char16_t c = g[0];
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

}  // namespace

// "JWF読込み"
void TForm1::Button4Click() {
    UnicodeString f = JwfFileName;
    if (f.empty() && !JwfInitialDir.empty() && Platform::IsDirectory(JwfInitialDir))
        f = AddPathDelim(JwfInitialDir);   // first import of the run: the folder of last time
    else if (f.empty() || !FileExistsS(f))
        f = ExeDir;
    JwfInitialDir = FileDirOf(f);
    JwfFileName = FileNameOf(f);

    UnicodeString chosen;
    if (!view.ChooseJwfFile(JwfInitialDir, JwfFileName, chosen)) return;
    JwfFileName = chosen;
    if (FileExtOf(chosen) != u".jwf") return;

    MemoT.clear();
    if (!LoadTextLines(chosen, MemoT)) {           // the grid keeps what it shows
        EditStatus(Form1Text::JwfUnreadable);
        return;
    }
    LoadJwfLayCol();
}

// "LAYCOL_<g>...=<v0>,<v1>,...": the colours of layers 0-F of layer group g. The whole import
// is one step of the table's undo history. A file without a single layer colour (no such line,
// or every value 0) would only empty the table: it is left as it is, and the user told.
void TForm1::LoadJwfLayCol() {
    TGridCell grid[16][16];   // rows the file does not name stay empty
    bool anyColour = false;

    std::vector<UnicodeString> values(ValueBuffer);
    for (const UnicodeString& line : MemoT) {
        if (line.size() < 8 || line.compare(0, 7, u"LAYCOL_") != 0) continue;
        UnicodeString g = StrUpper(StrCharAt(line, 7));
        UnicodeString rest = StrFrom(line, 8);
        int eq = StrPos0(u"=", rest);
        if (eq < 0 || !IsHexDigit(g)) continue;

        for (UnicodeString& v : values) v.clear();
        SplitComma(StrFrom(rest, eq + 1), values);
        int row = StrToIntDef0(u"$" + g);
        for (int j = 0; j < 16; ++j) {
            grid[row][j] = CellAsWritten(values[j]);
            anyColour = anyColour || grid[row][j].value != 0;
        }
    }
    if (!anyColour) {
        EditStatus(Form1Text::JwfNoColours);
        return;
    }
    Commit(ChangeRange(SelectAllCells(), [&](int c, int r) { return grid[r - 1][c - 1]; }));
}
