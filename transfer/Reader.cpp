// The transfer-file reader: loads JWC_TEMP.TXT and splits it into lines and tokens for the
// keyword rules (ReadRules.cpp).
//
// Pure-ASCII lines of 8-bit files are split straight from the file's bytes (char), every other
// line after decoding (char16_t). Tokens are views into the line; only the texts an entity
// keeps are copied.
#include "transfer/JwwGaibu.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "helpers/TextFile.h"
#include "transfer/ReadTokens.h"

namespace {

// ASCII lines of 8-bit files are split straight from the file's bytes, in one pass that finds
// the line's end and its tokens as TTokens::Split does; a line with a byte above 0x7F is
// decoded first and split as UTF-16.
//
// Token bytes are skipped eight at a time: a word without a blank, tab, line end, control
// character, '"', '=' or high byte holds nothing but token. The lowest flagged byte of the
// word is the first such byte (the borrows of the subtraction only run upwards).
enum TRawClass : unsigned char { RawOrdinary, RawSeparator, RawQuote, RawEquals, RawLineEnd, RawHigh };

constexpr auto RawClasses = [] {
    struct { TRawClass c[256]; } t{};
    const auto at = [&t](char ch) -> TRawClass& { return t.c[static_cast<unsigned char>(ch)]; };
    at(' ') = at('\t') = RawSeparator;
    at('"') = RawQuote;
    at('=') = RawEquals;
    at('\r') = at('\n') = RawLineEnd;
    for (int k = 0x80; k < 256; ++k) t.c[k] = RawHigh;
    return t;
}();

TRawClass RawClassOf(char c) { return RawClasses.c[static_cast<unsigned char>(c)]; }

std::uint64_t Flagged(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    const auto zeroByte = [](std::uint64_t v) { return (v - ones) & ~v & high; };
    return ((w - 0x21 * ones) & ~w & high)            // below 0x21: blanks, tabs, line ends, controls
           | zeroByte(w ^ (0x22 * ones))              // '"'
           | zeroByte(w ^ (0x3D * ones))              // '='
           | (w & high);                              // above 0x7F
}

// The first byte at or after i that ends or splits a token, or n.
size_t TokenEnd(const char* b, size_t i, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        while (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, b + i, 8);
            const std::uint64_t f = Flagged(w);
            if (f == 0) {
                i += 8;
                continue;
            }
            i += static_cast<size_t>(std::countr_zero(f)) / 8;
            if (RawClassOf(b[i]) != RawOrdinary) return i;
            ++i;                                      // a control character belongs to the token
        }
    }
    while (i < n && RawClassOf(b[i]) == RawOrdinary) ++i;
    return i;
}

// From i to the line's CR or LF (or n) into lineEnd; false when a high byte comes first.
bool RestOfLine(const char* b, size_t i, size_t n, size_t& lineEnd) {
    for (; i < n; ++i) {
        const TRawClass c = RawClassOf(b[i]);
        if (c == RawLineEnd) break;
        if (c == RawHigh) return false;
    }
    lineEnd = i;
    return true;
}

constexpr size_t kNotSplit = static_cast<size_t>(-1);
constexpr size_t kLongWay = kNotSplit - 1;

#if defined(__SSE2__) && defined(__SIZEOF_INT128__)
#define T846_SHORT_LINES 1
using TBits = unsigned __int128;

// Sixteen bytes at a time into one bit each: a blank or tab (blanks), and a byte that ends a
// line or calls for the long way (stops: below 0x21, above 0x7F, '"' or '=').
inline void ClassBytes64(const char* p, std::uint64_t& blanks, std::uint64_t& stops) {
    blanks = stops = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                           _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
        // Signed: bytes above 0x7F count as below 0x21.
        const __m128i stop = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x21)),
                                          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                       _mm_cmpeq_epi8(v, _mm_set1_epi8('='))));
        blanks |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(blank))) << (16 * k);
        stops |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(stop))) << (16 * k);
    }
    stops &= ~blanks;
}

inline unsigned LowestBit(TBits v) {            // v != 0
    const auto lo = static_cast<std::uint64_t>(v);
    return lo != 0 ? static_cast<unsigned>(std::countr_zero(lo))
                   : 64 + static_cast<unsigned>(std::countr_zero(static_cast<std::uint64_t>(v >> 64)));
}

// The common line, split from bit masks: one that ends within the 128 bytes at pos, in a CR or
// LF, and holds nothing but token bytes, blanks and tabs before it. Its tokens are the runs
// between the blank bits, found without a loop per byte or a branch per token end. Returns
// kLongWay for every other line, and where the window would reach past the bytes.
template <typename TTok>
size_t SplitShortLine(std::string_view bytes, size_t pos, TTok& t) {
    if (bytes.size() - pos < 128) return kLongWay;
    const char* const p = bytes.data() + pos;
    std::uint64_t blanksLo, stopsLo, blanksHi = 0, stopsHi = 0;
    ClassBytes64(p, blanksLo, stopsLo);
    if (stopsLo == 0) {                          // a coordinate line: the end lies further on
        ClassBytes64(p + 64, blanksHi, stopsHi);
        if (stopsHi == 0) return kLongWay;
    }
    const TBits blanks = TBits(blanksHi) << 64 | blanksLo, stops = TBits(stopsHi) << 64 | stopsLo;
    const unsigned e = LowestBit(stops);
    if (p[e] != '\r' && p[e] != '\n') return kLongWay;
    const TBits line = (TBits(1) << e) - 1;
    const TBits seps = blanks & line, words = ~blanks & line;
    TBits starts = words & ~(words << 1);
    // Blanks before the end make one empty token there, as an empty line does.
    const bool emptyLast = e == 0 || (seps >> (e - 1) & 1u);
    const TBits ends = seps | TBits(1) << e;
    int idx = 0;
    for (; starts != 0 && idx < TTok::Max; starts &= starts - 1) {
        const unsigned s = LowestBit(starts);
        const unsigned end = LowestBit(ends >> s) + s;
        t.t[idx++] = std::string_view(p + s, end - s);
    }
    const int count = idx + emptyLast;
    if (starts != 0 || count > TTok::Max) {      // more tokens than the table holds
        if constexpr (!TTok::DropsTheRest) return kNotSplit;
        else return kLongWay;
    }
    if (emptyLast) t.t[idx] = std::string_view(p + e, 0);
    t.rest = false;
    t.n = count;
    return NextLineStart8(bytes, pos + e);
}
#endif

// Splits the line at pos of an 8-bit file's bytes into t and returns where the next line
// starts; kNotSplit when the line holds a byte above 0x7F, or more tokens than a table that
// keeps them all (TTok::DropsTheRest false) can hold.
template <typename TTok>
size_t SplitRawLine(std::string_view bytes, size_t pos, TTok& t) {
#ifdef T846_SHORT_LINES
    if (const size_t next = SplitShortLine(bytes, pos, t); next != kLongWay) return next;
#endif
    using View = std::string_view;
    const char* b = bytes.data();
    const size_t n = bytes.size();
    size_t i = pos, lineEnd = n;
    int idx = 0, count = 0;
    t.rest = false;
    for (;;) {
        while (i < n && RawClassOf(b[i]) == RawSeparator) ++i;
        const size_t start = i;
        i = TokenEnd(b, i, n);
        const TRawClass c = i < n ? RawClassOf(b[i]) : RawLineEnd;
        if (c == RawHigh) return kNotSplit;
        if (c == RawLineEnd || c == RawSeparator) {
            t.t[idx] = View(b + start, i - start);
            if (c == RawLineEnd) {
                lineEnd = i;
                count = idx + 1;
                break;
            }
            if (++idx < TTok::Max) continue;
            if (!TTok::DropsTheRest || !RestOfLine(b, i, n, lineEnd)) return kNotSplit;
            count = TTok::Max;                        // the first 400 tokens count; drop the rest
            break;
        }
        // A quote or an equals sign: the rest of the line belongs to this token.
        if (!RestOfLine(b, i, n, lineEnd)) return kNotSplit;
        t.rest = true;
        if (c == RawEquals) {
            t.t[idx] = View(b + start, lineEnd - start);
        } else if (i == start) {
            t.t[idx] = View(b + i + 1, lineEnd - i - 1);
        } else {
            t.joined.assign(b + start, i - start);
            t.joined.append(b + i + 1, lineEnd - i - 1);
            t.t[idx] = View(t.joined);
        }
        count = idx + 1;
        break;
    }
    t.n = count;
    return NextLineStart8(bytes, lineEnd);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TTempState TJGdata::ReadTempFile(const UnicodeString& fn) {
    MojiCode = false;
    if (!FileExistsS(fn)) return TTempState::Missing;
    try {
        TTextFile f;
        if (!LoadTextFile(fn, f)) return TTempState::Unreadable;
        MojiCode = f.utf8Bom;
        ReadTempLines(f);
        return TTempState::Read;
    } catch (const std::bad_alloc&) {
        // Out of memory on a huge file: the file was not read in full, so say so.
        return TTempState::Unreadable;
    }
}

void TJGdata::ReadTempBytes(std::string bytes) {
    MojiCode = false;
    try {
        TTextFile f;
        OpenTextBytes(std::move(bytes), f);
        MojiCode = f.utf8Bom;
        ReadTempLines(f);
    } catch (const std::bad_alloc&) {
        // out of memory: the store keeps what was read so far
    }
}

void TJGdata::ReadTempLines(TTextFile& f) {
    // Token tables live once per file, not once per line.
    auto narrow = std::make_unique<TTokens<char>>();
    auto wide = std::make_unique<TTokens<char16_t>>();
    const bool eightBit = f.enc == TTextEnc::Ansi || f.enc == TTextEnc::Utf8;
    const std::string_view bytes = f.Bytes();
    UnicodeString line;
    // One line at f.pos: ASCII lines of 8-bit files from the bytes, all others decoded.
    auto readLine = [&]() -> bool {
        if (f.pos >= bytes.size()) return false;
        if (eightBit) {
            if (const size_t next = SplitRawLine(bytes, f.pos, *narrow); next != kNotSplit) {
                f.pos = next;
                ParseTokens(*narrow);
                return true;
            }
        }
        NextLine(f, line);                             // beyond ASCII, or UTF-16: decoded first
        wide->Split(line);
        ParseTokens(*wide);
        return true;
    };

    // A mapped file's pages go back to the system a megabyte at a time behind the reading, so that
    // the file and the store it fills are not in memory whole at the same time.
    constexpr size_t kReleaseStep = size_t(1) << 20;
    for (size_t releasedUpTo = 0; readLine();) {
        if (f.pos - releasedUpTo < kReleaseStep) continue;
        f.mapped.Release(f.pos);
        releasedUpTo = f.pos;
    }
    ReleaseSunLine();          // a dimension line still waiting at the end stays a line
}

void TJGdata::ParseTempLine(std::u16string_view s) {
    auto tok = std::make_unique<TTokens<char16_t>>();
    tok->Split(s);
    ParseTokens(*tok);
}
