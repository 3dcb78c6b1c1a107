// Writing and reading a conversion table as a tab-separated text file, and the texts shown for it.
#include "tool/rules/TableFile.h"

#include <string_view>

#include "helpers/Platform.h"
#include "helpers/TextFile.h"
#include "helpers/Utf8.h"

namespace {

// Turns a TTableData into the bytes of a table file and back, and words the messages about it.
// Writing builds the whole file in memory and hands it to a single atomic save. Both ways of
// reading, from bytes or from a path, end in ReadTableText, which checks size, encoding and first
// line before sorting the other lines into comment, cells and rules. Past the first line nothing
// is refused: unusable content is replaced or left out and counted in TTableFileRead, and
// TableReadMessage words those counts. Colour limits and pattern cutting apply in both directions.
constexpr std::u16string_view kMagic = u"t846 table";
constexpr std::u16string_view kCommentKey = u"comment";
constexpr std::u16string_view kRuleKey = u"rule";

// One field of a line: tabs and line breaks become blanks; a field that would read back as a
// quoted one is quoted.
UnicodeString Field(const UnicodeString& s) {
    UnicodeString out = s;
    for (char16_t& c : out)
        if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
    // The same test as in Fields, so exactly the fields that would lose their quotes there are
    // wrapped here: "a" is written as """a""" and reads back as "a". A single quote character
    // alone is too short for either test.
    if (out.size() >= 2 && out.front() == u'"' && out.back() == u'"') {
        UnicodeString q = u"\"";
        for (char16_t c : out) {
            if (c == u'"') q += u'"';
            q += c;
        }
        return q + u"\"";
    }
    return out;
}

void AppendLine(std::string& out, std::u16string_view line) {
    Utf8EncodeAppend(line, out);
    out += "\r\n";
}

// A line's fields, empty ones at the end dropped, quoted ones unquoted.
std::vector<UnicodeString> Fields(std::u16string_view line) {
    std::vector<UnicodeString> f;
    for (;;) {
        // The line is split before quotes are looked at, so a tab inside quotes still separates
        // fields. Field writes no tabs, which keeps the two in step.
        const size_t tab = line.find(u'\t');
        std::u16string_view s = line.substr(0, tab);
        if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"') {
            UnicodeString u;
            s = s.substr(1, s.size() - 2);
            for (size_t i = 0; i < s.size(); ++i) {
                u += s[i];
                // The first quote of a pair was just copied; this skips the second.
                if (s[i] == u'"' && i + 1 < s.size() && s[i + 1] == u'"') ++i;
            }
            f.push_back(std::move(u));
        } else {
            f.emplace_back(s);
        }
        if (tab == std::u16string_view::npos) break;
        line.remove_prefix(tab + 1);
    }
    while (!f.empty() && f.back().empty()) f.pop_back();
    // An empty line, or one of tabs only, gives an empty list.
    return f;
}

// Bytes without a mark are UTF-8 when they are valid UTF-8 (the decoder takes every valid
// sequence and nothing else, so valid bytes come back unchanged).
bool ValidUtf8(std::string_view b) {
    size_t i = 0;
    while (i < b.size() && static_cast<unsigned char>(b[i]) < 0x80) ++i;
    if (i == b.size()) return true;
    std::u16string text;
    Utf8DecodeAppend(b.substr(i), text);
    std::string again;
    Utf8EncodeAppend(text, again);
    // Decoding and encoding again restores only valid input; a sequence that was replaced or
    // dropped makes the bytes differ.
    return again == b.substr(i);
}

int RuleColour(const UnicodeString& s) {
    // 0 stands for a colour no rule may give. Only one to three plain digits pass, so "+5", " 5"
    // and "1000" are refused.
    if (s.empty() || s.size() > 3) return 0;
    for (char16_t c : s)
        if (c < u'0' || c > u'9') return 0;
    const int c = StrToIntDef0(s);
    return RuleColourAllowed(c) ? c : 0;
}

void ReadValues(const std::vector<UnicodeString>& f, int (&row)[16], TTableFileRead& r) {
    for (size_t k = 0; k < f.size(); ++k) {
        if (k >= 16) {
            if (!f[k].empty()) ++r.extraValues;
            continue;
        }
        const int v = ColourRule(StrToIntDef0(f[k]));
        row[k] = v;
        // Compares the text, not only the number: "50" becomes 0 and is counted, and so is "007",
        // which is not how 7 is written. An empty field is not counted.
        if (!f[k].empty() && IntToStrS(v) != f[k]) ++r.valuesChanged;
    }
}

void ReadRule(const std::vector<UnicodeString>& f, TTableFileRead& r) {
    // A missing fourth field counts as a bad colour. This test precedes the limit, so a bad rule
    // past the limit is counted in badRules, not in rulesCut.
    const int colour = f.size() >= 4 ? RuleColour(f[3]) : 0;
    if (colour == 0) {
        ++r.badRules;
        return;
    }
    // Never negative: a colour other than 0 means that at least four fields were there.
    r.extraValues += static_cast<int>(f.size()) - 4;
    if (static_cast<int>(r.table.rules.size()) >= kMaxRules) {
        ++r.rulesCut;
        return;
    }
    r.table.rules.push_back({CutPattern(f[1]), CutPattern(f[2]), colour});
}

TTableFileRead ReadTableText(TTextFile& f) {
    TTableFileRead r;
    if (f.Bytes().size() > kMaxTableFileBytes) {
        r.refusal = TTableFileRefusal::TooLarge;
        return r;
    }
    // Done before the first NextLine, so that every line is read in the encoding settled here.
    if (f.enc == TTextEnc::Ansi && ValidUtf8(f.Bytes())) f.enc = TTextEnc::Utf8;
    UnicodeString line;
    if (!NextLine(f, line)) {
        r.refusal = TTableFileRefusal::NotATable;
        return r;
    }
    {
        const std::vector<UnicodeString> first = Fields(line);
        // Fields has dropped empty fields at the end, so a first line that a spreadsheet padded
        // with tabs still matches.
        if (first.empty() || first[0] != kMagic) {
            r.refusal = TTableFileRefusal::NotATable;
            return r;
        }
    }
    int groups = 0;
    bool inRules = false, firstLine = true;
    while (NextLine(f, line)) {
        const std::vector<UnicodeString> fields = Fields(line);
        // Only the line right after the first can be the comment; further down the same word is
        // read as a line of values.
        const bool asComment = firstLine && !fields.empty() && fields[0] == kCommentKey;
        firstLine = false;
        if (asComment) {
            r.hasComment = true;
            if (fields.size() >= 2) r.table.comment = fields[1];
            if (fields.size() > 2) r.extraValues += static_cast<int>(fields.size()) - 2;
        } else if (!fields.empty() && fields[0] == kRuleKey) {
            // From here on no line fills cells: groups not yet read keep their zeros, and later
            // lines of values count as extra.
            inRules = true;
            ReadRule(fields, r);
        } else if (!inRules && groups < 16) {
            // A blank line here still uses up a group and leaves its row 0, so the rows after it
            // keep their places.
            ReadValues(fields, r.table.lay[groups++], r);
        } else if (!fields.empty()) {
            ++r.extraLines;
        }
    }
    return r;
}

}  // namespace

std::string TableFileBytes(const TTableData& t) {
    std::string out = "\xEF\xBB\xBF";
    AppendLine(out, kMagic);
    AppendLine(out, UnicodeString(kCommentKey) + u"\t" + Field(t.comment));
    for (int g = 0; g < 16; ++g) {
        std::string row;
        for (int l = 0; l < 16; ++l) {
            if (l > 0) row += '\t';
            AppendIntS(row, ColourRule(t.lay[g][l]));
        }
        out += row;
        out += "\r\n";
    }
    int written = 0;
    for (const TNameRule& rule : t.rules) {
        // The limit counts rules written, so a rule with a colour that is not allowed takes no
        // place.
        if (!RuleColourAllowed(rule.colour) || written == kMaxRules) continue;
        AppendLine(out, UnicodeString(kRuleKey) + u"\t" + Field(CutPattern(rule.group)) + u"\t" +
                            Field(CutPattern(rule.layer)) + u"\t" + IntToStrS(rule.colour));
        ++written;
    }
    return out;
}

bool SaveTableFile(const UnicodeString& path, const TTableData& t, UnicodeString* error) {
    const bool saved = SaveBytesAtomic(path, std::string_view(), TableFileBytes(t));
    // The error is fetched right after the save, before another file call can replace it; success
    // clears the caller's text.
    if (error) *error = saved ? UnicodeString() : Platform::ErrorText(Platform::LastFileError());
    return saved;
}

TTableFileRead ReadTableFileBytes(std::string bytes) {
    TTextFile f;
    OpenTextBytes(std::move(bytes), f);
    return ReadTableText(f);
}

TTableFileRead LoadTableFile(const UnicodeString& path) {
    TTextFile f;
    // Clears what an earlier failure may have left, so that a code found after the load belongs to
    // this file.
    Platform::SetLastFileError(0);
    if (!LoadTextFile(path, f)) {
        TTableFileRead r;
        r.refusal = TTableFileRefusal::Unreadable;
        if (Platform::LastFileError() != 0) r.reason = Platform::ErrorText(Platform::LastFileError());
        return r;
    }
    return ReadTableText(f);
}

// --- Texts ---

UnicodeString TableReadMessage(const TTableFileRead& r) {
    switch (r.refusal) {
    case TTableFileRefusal::Unreadable:
        return r.reason.empty() ? UnicodeString(u"表のファイルを読めませんでした")
                                : u"表のファイルを読めませんでした: " + r.reason;
    case TTableFileRefusal::TooLarge:
        return u"表のファイルとしては大きすぎるため、読み込みませんでした";
    case TTableFileRefusal::NotATable:
        return u"表のファイルではないため、読み込みませんでした（1 行目が「t846 table」ではありません）";
    case TTableFileRefusal::None: break;
    }
    UnicodeString s = u"表を読み込みました（規則 " + IntToStrS(static_cast<int>(r.table.rules.size())) + u" 件）";
    const auto note = [&s](int n, std::u16string_view before, std::u16string_view after) {
        // A count of 0 adds nothing, so a file read without changes gets only the first part of
        // the message.
        if (n <= 0) return;
        s += u"、";
        s += before;
        s += IntToStrS(n);
        s += after;
    };
    note(r.valuesChanged, u"使えない値 ", u" 個を直しました");
    note(r.extraValues + r.extraLines, u"余分な値と行 ", u" 個を無視しました");
    note(r.badRules, u"使えない色の規則 ", u" 件を除きました");
    // The 64 is written out here and in RulesLearntMessage; both texts must follow a change of
    // kMaxRules.
    note(r.rulesCut, u"64 件を超える規則 ", u" 件を除きました");
    return s;
}

UnicodeString TableSavedMessage(bool saved, const UnicodeString& error) {
    if (saved) return u"表を書き出しました";
    return error.empty() ? UnicodeString(u"表を書き出せませんでした") : u"表を書き出せませんでした: " + error;
}

UnicodeString RulesLearntMessage(int made, int noRoom) {
    UnicodeString s = made > 0 ? u"規則を " + IntToStrS(made) + u" 件作りました"
                               : UnicodeString(u"新しく作る規則はありませんでした");
    if (noRoom > 0) s += u"（規則は 64 件までのため、" + IntToStrS(noRoom) + u" レイヤの分は作れませんでした）";
    return s;
}

UnicodeString CellsLearntMessage(int cells) {
    return cells > 0 ? u"表の " + IntToStrS(cells) + u" セルに色を入れました"
                     : UnicodeString(u"色を入れるセルはありませんでした");
}

UnicodeString NoNamesMessage() {
    return u"この図面にはレイヤの名前がありません（規則は空の名前に当てはめています）";
}

UnicodeString RuleCellText(const TNameRule& rule) {
    // Without a group pattern the slash is left out too, so the layer pattern stands alone.
    const UnicodeString pattern = rule.group.empty() ? rule.layer : rule.group + u"/" + rule.layer;
    return u"規則 " + pattern + u" → " + IntToStrS(rule.colour);
}
