// The transfer-file reader: loads JWC_TEMP.TXT and splits it into lines and tokens for the
// keyword rules (ReadRules.cpp).
//
// Pure-ASCII lines of 8-bit files are split straight from the file's bytes (char), every other
// line after decoding (char16_t). Tokens are views into the line; only the texts an entity
// keeps are copied.
#include "transfer/JwwGaibu.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "helpers/Parallel.h"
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

// From i to the line's CR or LF (or n) into lineEnd; false when a high byte comes first, unless
// high bytes are ordinary (anyByte).
template <bool anyByte = false>
bool RestOfLine(const char* b, size_t i, size_t n, size_t& lineEnd) {
    for (; i < n; ++i) {
        const TRawClass c = RawClassOf(b[i]);
        if (c == RawLineEnd) break;
        if (c == RawHigh && !anyByte) return false;
    }
    lineEnd = i;
    return true;
}

bool HasHighByte(std::string_view line) {
    for (const char c : line)
        if (RawClassOf(c) == RawHigh) return true;
    return false;
}

// A mapped file's pages go back to the system a megabyte at a time behind the reading, so that
// the file and the store it fills are not in memory whole at the same time.
constexpr size_t kReleaseStep = size_t(1) << 20;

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
// starts; kNotSplit when the line holds a byte above 0x7F (the state pass's tables take those as
// they stand), or more tokens than a table that keeps them all (TTok::DropsTheRest false) can
// hold.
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
        if constexpr (TTok::StatePass)
            while (i < n && RawClassOf(b[i]) == RawHigh) i = TokenEnd(b, i + 1, n);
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
            if (!TTok::DropsTheRest || !RestOfLine<TTok::StatePass>(b, i, n, lineEnd)) return kNotSplit;
            count = TTok::Max;                        // the first 400 tokens count; drop the rest
            break;
        }
        // A quote or an equals sign: the rest of the line belongs to this token.
        if (!RestOfLine<TTok::StatePass>(b, i, n, lineEnd)) return kNotSplit;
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
    const bool eightBit = f.enc == TTextEnc::Ansi || f.enc == TTextEnc::Utf8;
    if (eightBit) {
        if (!ReadSideBySide(f)) ReadLines8<TTokens<char>, TTokens<char16_t>>(f, f.pos, f.Bytes().size(), true);
    } else {                                           // UTF-16: every line decoded first
        auto wide = std::make_unique<TTokens<char16_t>>();
        UnicodeString line;
        for (size_t releasedUpTo = f.pos; NextLine(f, line);) {
            wide->Split(line);
            ParseTokens(*wide);
            if (f.pos - releasedUpTo < kReleaseStep) continue;
            f.mapped.ReleaseRange(releasedUpTo, f.pos);
            releasedUpTo = f.pos;
        }
    }
    ReleaseSunLine();          // a dimension line still waiting at the end stays a line
}

template <typename TNarrow, typename TWide>
void TJGdata::ReadLines8(const TTextFile& f, size_t from, size_t to, bool releaseBehind) {
    // Token tables live once per chunk, not once per line.
    auto narrow = std::make_unique<TNarrow>();
    auto wide = std::make_unique<TWide>();
    const std::string_view bytes = f.Bytes();
    UnicodeString line;
    // One line at pos: ASCII lines from the bytes, all others decoded first.
    auto readLine = [&](size_t pos) -> size_t {
        if (const size_t next = SplitRawLine(bytes, pos, *narrow); next != kNotSplit) {
            // The state pass takes a line beyond ASCII from the bytes only where its values go
            // into a record alone.
            bool raw = true;
            if constexpr (TNarrow::StatePass) {
                narrow->values = ValuesCarried(*narrow);
                raw = !narrow->values || !HasHighByte(bytes.substr(pos, next - pos));
            }
            if (raw) {
                ParseTokens(*narrow);
                return next;
            }
        }
        const size_t end = LineEnd8(bytes, pos);
        line.clear();
        DecodeAppend(line, bytes.substr(pos, end - pos), f.enc);
        wide->Split(line);
        if constexpr (TWide::StatePass) wide->values = ValuesCarried(*wide);
        ParseTokens(*wide);
        return NextLineStart8(bytes, end);
    };

    size_t releasedUpTo = from;
    for (size_t pos = from; pos < to;) {
        pos = readLine(pos);
        if (!releaseBehind || (pos - releasedUpTo < kReleaseStep && pos < to)) continue;
        f.mapped.ReleaseRange(releasedUpTo, pos);
        releasedUpTo = pos;
    }
}

// Reading side by side: the file is cut into chunks at line ends. A state pass runs the rules
// over every line, on a store that only counts its entities and reads only the values that stay
// in the working state, and finds the state at each chunk's end: the attributes in force, the
// open curve or dimension, the current settings, the counts of every list. Each chunk is read,
// as soon as the state pass is through it, by the rules on a store of its own that starts from
// the state before it and writes its entities straight into this store's lists at their final
// places; it must end in the state that the state pass found, and then hands the blocks it
// took to this store. If a chunk does not, nothing of the side-by-side reading is kept and the
// file is read again on one thread.
bool TJGdata::ReadSideBySide(const TTextFile& f) {
    ChunksRead = 0;
    const int threads = Parallel::Threads();
    const std::string_view bytes = f.Bytes();
    const size_t first = f.pos, size = bytes.size() - first;
    if (threads < 2 || size < SpreadBytes || size < 2 || EntN != 0 || sunLineWaiting_) return false;

    // A few chunks per thread, for balance; each starts behind a line end.
    const int wanted = threads * 4;
    std::vector<size_t> starts{first};
    for (int k = 1; k < wanted; ++k) {
        const size_t at = NextLineStart8(bytes, LineEnd8(bytes, first + size * static_cast<size_t>(k) / wanted));
        if (at > starts.back() && at < bytes.size()) starts.push_back(at);
    }
    starts.push_back(bytes.size());
    const int chunks = static_cast<int>(starts.size()) - 1;
    if (chunks < 2) return false;

    struct TPart {
        std::unique_ptr<TJGdata> jg = std::make_unique<TJGdata>();
        TJGstate end;                  // the state the state pass found behind the chunk
    };
    const TJGstate before = *this;
    auto probe = std::make_unique<TJGdata>();
    ForEachOwnList([&](auto list, int TJGstate::*) { (probe.get()->*list).CountOnly(); });
    static_cast<TJGstate&>(*probe) = before;
    std::vector<std::unique_ptr<TPart>> parts(static_cast<size_t>(chunks));
    std::mutex lists;                  // this store's lists: made room in, and handed blocks
    std::atomic<bool> same{true};
    TJGstate last;

    Parallel::Pipeline(chunks, threads, 2 * threads,
        [&](int k) {
            // The state pass through chunk k; room in every list for its entries (the block that
            // holds the next chunk's first entry is made here, as both chunks write into it); and
            // the store that will read it.
            auto part = std::make_unique<TPart>();
            static_cast<TJGstate&>(*part->jg) = *probe;
            probe->ReadLines8<TStateTokens<char>, TStateTokens<char16_t>>(f, starts[k], starts[k + 1], false);
            part->end = *probe;
            std::lock_guard lock(lists);
            ForEachOwnList([&](auto list, int TJGstate::*count) {
                (this->*list).Reserve(part->end.*count);
                (this->*list).MakeBlockOf(part->end.*count);
                (part->jg.get()->*list).ShareBlocks(this->*list, part->end.*count);
            });
            parts[static_cast<size_t>(k)] = std::move(part);
            return true;
        },
        [&](int k, int) {
            std::unique_ptr<TPart> part = std::move(parts[static_cast<size_t>(k)]);
            part->jg->ReadLines8<TTokens<char>, TTokens<char16_t>>(f, starts[k], starts[k + 1], true);
            if (!(static_cast<const TJGstate&>(*part->jg) == part->end)) {
                same = false;
                return;
            }
            std::lock_guard lock(lists);
            ForEachOwnList([&](auto list, int TJGstate::*) { (this->*list).Adopt(part->jg.get()->*list); });
            if (k == chunks - 1) last = std::move(part->end);
        });

    if (!same) {                       // never expected: read it all again on one thread
        ForEachOwnList([&](auto list, int TJGstate::*) { (this->*list).Clear(); });
        static_cast<TJGstate&>(*this) = before;
        return false;
    }
    static_cast<TJGstate&>(*this) = std::move(last);
    ChunksRead = chunks;
    return true;
}

void TJGdata::ParseTempLine(std::u16string_view s) {
    auto tok = std::make_unique<TTokens<char16_t>>();
    tok->Split(s);
    ParseTokens(*tok);
}
