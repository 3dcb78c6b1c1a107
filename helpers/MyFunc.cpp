// Text routines, flags and the keyboard query. Numbers live in Numbers.cpp, paths in Paths.cpp,
// the UTF-8 codec in Utf8.cpp, the case tables in CaseMap.cpp.
#include "helpers/MyFunc.h"

#include <algorithm>
#include <new>

#include "helpers/CaseMap.h"
#include "helpers/Platform.h"

// --- Conversions ---

bool StrToFlg(const UnicodeString& s) {
    // The longest spelling in the table has four units, so longer text is refused before a copy is
    // made.
    if (s.empty() || s.size() > 4) return false;
    static const char16_t* const kTrue[] = {
        u"T", u"TR", u"TRU", u"TRUE", u"1", u"\uFF11", u"\u25CB", u"ON", u"\u771F", u"\u6B63",
    };
    // The table holds capitals only, so the input is folded first. The whole text must match: a
    // blank beside "1" makes it false.
    const UnicodeString up = StrUpper(s);
    return std::any_of(std::begin(kTrue), std::end(kTrue),
                       [&](const char16_t* t) { return up == t; });
}

UnicodeString FlgToStr(bool b) { return b ? u"1" : u"0"; }

// --- Text ---

int StrLength(const UnicodeString& s) { return static_cast<int>(s.size()); }

UnicodeString StrCharAt(const UnicodeString& s, int i) {
    // An index outside the text gives an empty string, which IsHalfWidth answers with false and
    // SurrogateKind with 0.
    if (i < 0 || static_cast<size_t>(i) >= s.size()) return UnicodeString();
    return UnicodeString(1, s[static_cast<size_t>(i)]);
}

UnicodeString StrUpper(const UnicodeString& s) {
    UnicodeString r(s);
    // Each unit is replaced by exactly one, so the length and all positions stay those of s.
    for (char16_t& c : r) c = UpperUnit(c);
    return r;
}

UnicodeString StrLower(const UnicodeString& s) {
    UnicodeString r(s);
    for (char16_t& c : r) c = LowerUnit(c);
    return r;
}

int StrPos0(const UnicodeString& sub, const UnicodeString& s) {
    // find would report an empty sub at 0; here it counts as not found.
    if (sub.empty() || s.empty()) return -1;
    const size_t p = s.find(sub);
    return p == s.npos ? -1 : static_cast<int>(p);
}

UnicodeString StrFrom(const UnicodeString& s, int i) {
    if (i <= 0) return s;
    if (static_cast<size_t>(i) >= s.size()) return UnicodeString();
    return s.substr(static_cast<size_t>(i));
}

UnicodeString StrMid(const UnicodeString& s, int i, int n) {
    if (n <= 0) return UnicodeString();
    // A negative start moves to 0 without shortening n: "ABCD" from -2 for 3 gives "ABC". At the
    // other end substr stops at the text's end.
    if (i < 0) i = 0;
    if (static_cast<size_t>(i) >= s.size()) return UnicodeString();
    return s.substr(static_cast<size_t>(i), static_cast<size_t>(n));
}

UnicodeString StrNoSpace(std::u16string_view s) {
    UnicodeString r;
    r.reserve(s.size());
    for (char16_t c : s)
        if (c > u' ' && c != u'\u3000') r.push_back(c);
    return r;
}

bool IsHalfWidth(const UnicodeString& c) {
    if (c.empty()) return false;
    const char16_t u = c[0];
    // Printable ASCII, or the half-width Katakana block with its punctuation; only the first unit
    // is looked at.
    return (u >= 0x20 && u <= 0x7E) || (u >= 0xFF61 && u <= 0xFF9F);
}

int SurrogateKind(const UnicodeString& c) {
    if (c.empty()) return 0;
    const char16_t u = c[0];
    // 1 is the leading half of a surrogate pair, 2 the trailing half, 0 anything else.
    if (u >= 0xD800 && u <= 0xDBFF) return 1;
    if (u >= 0xDC00 && u <= 0xDFFF) return 2;
    return 0;
}

void StrToWBuf(char16_t* buf, int bufSize, const UnicodeString& s) {
    if (buf == nullptr || bufSize <= 0) return;
    // One entry is held back for the terminator: with bufSize 4, "ABCDE" is stored as "ABC" and
    // U+0000.
    const size_t n = std::min(s.size(), static_cast<size_t>(bufSize - 1));
    std::copy_n(s.data(), n, buf);
    buf[n] = 0;
}

namespace {

// U+0000 is left out, as SplitComma has already cut the text there.
bool IsCommaBlank(char16_t c) { return c >= 1 && c <= 0x20; }

// The comma-text rules: blanks and commas separate items, "..." quotes an item ("" inside stands
// for one quote), a comma as the very last character adds an empty item.
void SplitItems(std::u16string_view s, std::vector<UnicodeString>& list) {
    const size_t n = s.size();
    size_t i = 0;
    const auto skipBlanks = [&] { while (i < n && IsCommaBlank(s[i])) ++i; };
    skipBlanks();
    while (i < n) {
        UnicodeString item;
        if (s[i] == u'"') {
            ++i;
            while (i < n) {
                if (s[i] == u'"') {
                    // Must be tested before the closing quote, or "a""b" would end after a instead
                    // of giving a"b as one item.
                    if (i + 1 < n && s[i + 1] == u'"') {
                        item.push_back(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;                       // the closing quote
                    break;
                }
                item.push_back(s[i++]);        // an unclosed quote runs to the end of the text
            }
        } else {
            // The item is empty when a comma stands here, so ",a" gives an empty item and then
            // "a". The loop still advances, since that comma is consumed below.
            const size_t b = i;
            while (i < n && s[i] != u',' && !IsCommaBlank(s[i])) ++i;
            item.assign(s.substr(b, i - b));
        }
        list.push_back(std::move(item));
        skipBlanks();
        if (i < n && s[i] == u',') {
            // "a," gives two items, but "a, " only one, because there the comma is not the last
            // character.
            if (i + 1 == n) list.emplace_back();
            ++i;
            skipBlanks();
        }
    }
}

}  // namespace

int SplitComma(const UnicodeString& s, std::vector<UnicodeString>& items) {
    std::u16string_view text(s);
    const size_t z = text.find(u'\0');
    if (z != text.npos) text = text.substr(0, z);
    try {
        // Splitting into a local list first leaves items untouched if memory runs out on the way.
        std::vector<UnicodeString> list;
        SplitItems(text, list);
        // When fewer items are found than items has entries, the remaining entries keep their old
        // contents, so callers must go by the returned count.
        const size_t n = std::min(list.size(), items.size());
        for (size_t k = 0; k < n; ++k) items[k] = std::move(list[k]);
        return static_cast<int>(list.size());
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// --- Keyboard ---

bool EscPressed() { return Platform::EscapeKeyDown(); }
