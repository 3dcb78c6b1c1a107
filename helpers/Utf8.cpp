// UTF-8 codec shared by the text routines, the text files and the POSIX platform layer.
#include "helpers/Utf8.h"

#include "helpers/MyFunc.h"

namespace {


// Decodes one multi-byte sequence at s[i] (s[i] >= 0x80). Returns the code point, or -1 for an
// invalid sequence; len receives the bytes consumed (the maximal valid prefix, at least 1).
long DecodeOne(std::string_view s, size_t i, size_t& len) {
    // Every byte is read through unsigned char. Where plain char is signed, a byte such as E3
    // would otherwise compare as a negative number and miss all the ranges below.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c0 = b(i);
    int need;
    unsigned long cp;
    unsigned char lo = 0x80, hi = 0xBF;          // allowed range of the second byte
    // C0 and C1 are left out because they could only encode values below 0x80. They end in the
    // last branch with F5 to FF and with continuation bytes that have no lead byte.
    if (c0 >= 0xC2 && c0 <= 0xDF) { need = 1; cp = c0 & 0x1F; }
    else if (c0 >= 0xE0 && c0 <= 0xEF) {
        need = 2; cp = c0 & 0x0F;
        if (c0 == 0xE0) lo = 0xA0;               // no overlong forms
        if (c0 == 0xED) hi = 0x9F;               // no encoded surrogates
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        need = 3; cp = c0 & 0x07;
        if (c0 == 0xF0) lo = 0x90;
        if (c0 == 0xF4) hi = 0x8F;               // nothing above U+10FFFF
    } else {
        len = 1;
        return -1;
    }
    size_t k = i + 1;
    for (int n = 0; n < need; ++n, ++k) {
        const unsigned char lower = n == 0 ? lo : 0x80, upper = n == 0 ? hi : 0xBF;
        // The byte that breaks the sequence is not consumed, so the caller starts afresh on it: E3
        // 81 41 gives len 2 and one U+FFFD, and then 41 decodes as "A".
        if (k >= s.size() || b(k) < lower || b(k) > upper) {
            len = k - i;
            return -1;
        }
        // Each continuation byte adds six bits. E3 81 82 goes 3, 0xC1, 0x3042.
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    len = k - i;
    return static_cast<long>(cp);
}

}  // namespace

// Each pass consumes at least one byte, even of invalid input, so the loop ends. Text already in
// out is kept.
void Utf8DecodeAppend(std::string_view s, std::u16string& out) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t len = 1;
        const long cp = DecodeOne(s, i, len);
        i += len;
        if (cp < 0) {
            out.push_back(kReplacementChar);
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // Splits the value into two surrogates. U+1F600 gives v = 0xF600, hence D83D and DE00.
            const unsigned long v = static_cast<unsigned long>(cp) - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
}

void Utf8EncodeAppend(std::u16string_view s, std::string& out) {
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned long cp = s[i];
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        // The bound is tested before s[i + 1] is read. A high surrogate at the end of the text
        // therefore falls to the next branch.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacementChar;                   // a lone surrogate has no UTF-8 form
        }
        // U+FFFD set above takes the three-byte branch and comes out as EF BF BD.
        if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

UnicodeString Utf8ToStr(std::string_view s) {
    UnicodeString out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(s.size());
    Utf8DecodeAppend(s, out);
    return out;
}

std::string StrToUtf8(std::u16string_view s) {
    std::string out;
    // Only a lower bound, as a unit from U+0800 up takes three bytes. The string grows when it
    // must.
    out.reserve(s.size());
    Utf8EncodeAppend(s, out);
    return out;
}
