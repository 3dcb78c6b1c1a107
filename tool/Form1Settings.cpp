// The settings file beside the program: window position, import folder, options, current
// table and the twenty tables; 5149 lines of UTF-8 with a byte-order mark, CR LF.
#include "tool/Unit1.h"

#include <algorithm>

#include "helpers/Platform.h"
#include "helpers/TextFile.h"

namespace {

constexpr int HeaderLines = 9;
constexpr int TableLines = 257;                      // comment + 256 values
constexpr int FileLines = HeaderLines + 20 * TableLines;   // 5149

void AppendLine(std::string& out, std::u16string_view s) {
    EncodeAppend(out, s, TTextEnc::Utf8);
    out += "\r\n";
}

constexpr char16_t PreviewKey[] = u"PREVIEW=";

// "PREVIEW=<left> <top> <width> <height>": where the preview window was. A line without four
// numbers or with a size that is not positive is dropped.
void ReadPreviewPlace(const UnicodeString& line, TForm1::TPlace& place) {
    std::vector<UnicodeString> parts;
    UnicodeString part;
    for (char16_t c : line.substr(std::size(PreviewKey) - 1) + u' ') {
        if (c != u' ') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    if (parts.size() != 4) return;
    TForm1::TPlace p;
    p.left = StrToIntDef0(parts[0]);
    p.top = StrToIntDef0(parts[1]);
    p.width = StrToIntDef0(parts[2]);
    p.height = StrToIntDef0(parts[3]);
    if (p.width <= 0 || p.height <= 0) return;
    p.known = true;
    place = p;
}

UnicodeString PreviewPlaceLine(const TForm1::TPlace& p) {
    return PreviewKey + IntToStrS(p.left) + u" " + IntToStrS(p.top) + u" " + IntToStrS(p.width) +
           u" " + IntToStrS(p.height);
}

}  // namespace

UnicodeString OneLineComment(const UnicodeString& s) {
    UnicodeString out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        out += (c == u'\r' || c == u'\n') ? u' ' : c;
    }
    return out;
}

bool TForm1::OpenDatFile() {
    Fmx = 50;
    Fmy = 50;
    LayN = 1;
    if (!FileExistsS(DatFile)) return true;
    std::vector<UnicodeString> lines;
    if (!LoadTextLines(DatFile, lines)) return false;

    // Lines after the twenty tables: the tables' name rules, the preview's place, and lines of
    // later versions, kept. A rule line that cannot be taken (unparsable, or beyond a table's 64)
    // is kept as it stands too, so that nothing the file held is lost.
    DatExtraLines.clear();
    for (int t = 1; t <= 20; ++t) LayTbl[t].Rules.clear();
    for (size_t i = FileLines; i < lines.size(); ++i) {
        int table = 0;
        TNameRule rule;
        if (lines[i].starts_with(PreviewKey)) {
            ReadPreviewPlace(lines[i], PreviewPlace);
        } else if (ParseRuleSettingsLine(lines[i], table, rule) &&
                   LayTbl[table].Rules.size() < static_cast<size_t>(kMaxRules)) {
            LayTbl[table].Rules.push_back(std::move(rule));
        } else {
            DatExtraLines.push_back(lines[i]);
        }
    }
    const int n = std::min(static_cast<int>(lines.size()), FileLines);
    for (int i = 0; i < n; ++i) {
        const UnicodeString& s = lines[i];
        if (i == 0) Fmx = StrToIntDef0(s);
        else if (i == 1) Fmy = StrToIntDef0(s);
        else if (i == 2) JwfInitialDir = s;
        else if (i <= 7) SetOption(i - 2, StrToFlg(s));
        else if (i == 8) {
            LayN = StrToIntDef0(s);
            if (LayN < 1 || LayN > 20) LayN = 1;
        } else {
            int t = (i - HeaderLines) / TableLines + 1;
            int k = (i - HeaderLines) % TableLines;
            if (k == 0) LayTbl[t].Comment = s;
            else LayTbl[t].lay[(k - 1) / 16][(k - 1) % 16] = ColourRule(StrToIntDef0(s));
        }
    }
    return true;
}

bool TForm1::SaveDatFile() {
    std::string body;
    body.reserve(FileLines * 5);
    AppendLine(body, IntToStrS(Fmx));
    AppendLine(body, IntToStrS(Fmy));
    AppendLine(body, FileDirOf(JwfFileName));
    for (int n = 1; n <= 5; ++n) AppendLine(body, FlgToStr(shown_.options.Get(n)));
    AppendLine(body, IntToStrS(LayN));
    for (int t = 1; t <= 20; ++t) {
        AppendLine(body, OneLineComment(LayTbl[t].Comment));
        for (int g = 0; g < 16; ++g)
            for (int l = 0; l < 16; ++l) AppendLine(body, IntToStrS(ColourRule(LayTbl[t].lay[g][l])));
    }
    for (int t = 1; t <= 20; ++t) {
        const std::vector<TNameRule>& rules = LayTbl[t].Rules;
        for (size_t i = 0; i < rules.size() && i < static_cast<size_t>(kMaxRules); ++i)
            if (RuleColourAllowed(rules[i].colour)) AppendLine(body, RuleSettingsLine(t, rules[i]));
    }
    if (PreviewPlace.known) AppendLine(body, PreviewPlaceLine(PreviewPlace));
    for (const UnicodeString& line : DatExtraLines) AppendLine(body, line);
    // Replaced through a temporary file: a failed write keeps the previous settings whole.
    const bool saved = SaveBytesAtomic(DatFile, "\xEF\xBB\xBF", body);
    Outcome.DatWriteError = saved ? UnicodeString() : Platform::ErrorText(Platform::LastFileError());
    return saved;
}
