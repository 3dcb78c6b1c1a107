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
constexpr char16_t WindowKey[] = u"WINDOW=";

// The numbers after a line's key, separated by blanks; empty when any part is no number.
std::vector<int> PlaceNumbers(const UnicodeString& line, size_t keyLength) {
    std::vector<int> numbers;
    UnicodeString part;
    for (char16_t c : line.substr(keyLength) + u' ') {
        if (c != u' ') {
            part += c;
            continue;
        }
        if (part.empty()) continue;
        const int n = StrToIntDef0(part);
        if (n == 0 && part != u"0") return {};
        numbers.push_back(n);
        part.clear();
    }
    return numbers;
}

// "PREVIEW=<left> <top> <width> <height>": where the preview window was; "WINDOW=<left> <top>
// <width> <height> <maximised>": the main window's size when not maximised, and whether it
// was. A line without its numbers or with a size that is not positive is dropped.
void ReadPlace(const UnicodeString& line, size_t keyLength, size_t count, TForm1::TPlace& place) {
    const std::vector<int> n = PlaceNumbers(line, keyLength);
    if (n.size() != count || n[2] <= 0 || n[3] <= 0) return;
    place = TForm1::TPlace{n[0], n[1], n[2], n[3], true, count > 4 && n[4] != 0};
}

UnicodeString PlaceLine(const char16_t* key, const TForm1::TPlace& p, bool withMaximised) {
    UnicodeString s = key + IntToStrS(p.left) + u" " + IntToStrS(p.top) + u" " + IntToStrS(p.width) +
                      u" " + IntToStrS(p.height);
    if (withMaximised) s += p.maximised ? u" 1" : u" 0";
    return s;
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

    // Lines after the twenty tables: the tables' name rules, the window's and the preview's
    // place, and lines of later versions, kept. A rule line that cannot be taken (unparsable, or
    // beyond a table's 64) is kept as it stands too, so that nothing the file held is lost.
    DatExtraLines.clear();
    for (int t = 1; t <= 20; ++t) LayTbl[t].Rules.clear();
    for (size_t i = FileLines; i < lines.size(); ++i) {
        int table = 0;
        TNameRule rule;
        if (lines[i].starts_with(PreviewKey)) {
            ReadPlace(lines[i], std::size(PreviewKey) - 1, 4, PreviewPlace);
        } else if (lines[i].starts_with(WindowKey)) {
            ReadPlace(lines[i], std::size(WindowKey) - 1, 5, WindowPlace);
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
    // An older version keeps the window's line as it was but writes the position it moved
    // the window to: then the position holds, with the kept size, not maximised.
    if (WindowPlace.known && (WindowPlace.left != Fmx || WindowPlace.top != Fmy)) {
        WindowPlace.left = Fmx;
        WindowPlace.top = Fmy;
        WindowPlace.maximised = false;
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
    if (WindowPlace.known) AppendLine(body, PlaceLine(WindowKey, WindowPlace, true));
    if (PreviewPlace.known) AppendLine(body, PlaceLine(PreviewKey, PreviewPlace, false));
    for (const UnicodeString& line : DatExtraLines) AppendLine(body, line);
    // Replaced through a temporary file: a failed write keeps the previous settings whole.
    const bool saved = SaveBytesAtomic(DatFile, "\xEF\xBB\xBF", body);
    Outcome.DatWriteError = saved ? UnicodeString() : Platform::ErrorText(Platform::LastFileError());
    return saved;
}
