// The transfer-file reader: loads JWC_TEMP.TXT and splits it into lines and tokens for the
// keyword rules (ReadRules.cpp).
//
// Pure-ASCII lines of 8-bit files are split straight from the file's bytes (char), every other
// line after decoding (char16_t). Tokens are views into the line; only the texts an entity
// keeps are copied.
#include "transfer/JwwGaibu.h"

#include <algorithm>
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
#include "helpers/Platform.h"
#include "helpers/TextFile.h"
#include "transfer/EntKinds.h"
#include "transfer/ReadTokens.h"
#include "transfer/TextKeywords.h"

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
    const bool eightBit = f.enc == TTextEnc::Ansi || f.enc == TTextEnc::Utf8;
    if (eightBit) {
        if (!ReadSideBySide(f)) ReadLines8<false>(f, f.pos, f.Bytes().size(), true);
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

namespace {

// Whether a line of an 8-bit file that begins at p (n bytes to the file's end) holds an entity
// whose record alone its values go into: a keyword of two letters that stores an entity.
bool EntityLine8(const char* p, size_t n) {
    if (n < 2 || (n > 2 && RawClassOf(p[2]) != RawSeparator && RawClassOf(p[2]) != RawLineEnd)) return false;
    const std::string_view k(p, 2);
    for (const std::string_view e : {"ci", "pt", "BL", "sl", "sc", "se", "so", "sg"})
        if (k == e) return true;
    for (const std::string_view e : TextKeywords)
        if (k == e) return true;
    return false;
}

}  // namespace

template <bool stateOnly>
void TJGdata::ReadLines8(const TTextFile& f, size_t from, size_t to, bool releaseBehind) {
    // Token tables live once per run of lines, not once per line.
    auto narrow = std::make_unique<TTokens<char>>();
    auto wide = std::make_unique<TTokens<char16_t>>();
    const std::string_view bytes = f.Bytes();
    UnicodeString line;
    // One line at pos: ASCII lines from the bytes, all others decoded first.
    auto readLine = [&](size_t pos) -> size_t {
        if (const size_t next = SplitRawLine(bytes, pos, *narrow); next != kNotSplit) {
            ParseTokens(*narrow);
            return next;
        }
        const size_t end = LineEnd8(bytes, pos);
        line.clear();
        DecodeAppend(line, bytes.substr(pos, end - pos), f.enc);
        wide->Split(line);
        ParseTokens(*wide);
        return NextLineStart8(bytes, end);
    };

    size_t releasedUpTo = from;
    for (size_t pos = from; pos < to;) {
        if constexpr (stateOnly) {
            // Outside a dimension, a bare line and an entity's line leave nothing behind them
            // but counts and one-shot attributes: skipped to the next LF.
            const char* const p = bytes.data() + pos;
            if (!w_DimFl && (!IsKeywordStart(*p) || EntityLine8(p, to - pos))) {
                const void* lf = std::memchr(p, '\n', to - pos);
                pos = lf ? static_cast<size_t>(static_cast<const char*>(lf) - bytes.data()) + 1 : to;
                continue;
            }
        }
        pos = readLine(pos);
        if (!releaseBehind || (pos - releasedUpTo < kReleaseStep && pos < to)) continue;
        f.mapped.ReleaseRange(releasedUpTo, pos);
        releasedUpTo = pos;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading side by side: the file is cut into chunks at line ends. The first, small one (the
// settings, the first attributes and the font are at the top of a file) is read straight into
// this store. Every later chunk is read, side by side with the others, by a store of its own
// from a guess of the state the file is in where the chunk starts: the last state known for
// sure (this store's after the first chunk), brought up to date by running the rules over the
// few kilobytes before the chunk; its counts start from zero, its curve numbers from
// kChunkCurveBase, as they only add up. The chunks are joined in file order, one at a time, each
// by the thread that read it where it can: when the guess is this store's state there, the
// chunk's entities go to the end of this store's lists with this store's counts added, and the
// state after the chunk becomes this store's; when it is not (an attribute or a setting that
// changed further back, a curve or dimension open for longer), that chunk alone is read again,
// from the true state, before it is joined, and the state after it is the one later chunks
// start their guesses from.
//
// The chunks' stores are used again and again, as many as chunks may be in flight, so that the
// memory taken beside the store stays a few blocks per thread.

namespace {

// Curve numbers of a chunk's store count from here, a number no file reaches, so that 0 keeps
// meaning "no curve" and a line of a curve open at the chunk's start has the number kChunkCurveBase.
constexpr int kChunkCurveBase = 1 << 30;

}  // namespace

void TJGdata::StartChunkCounts(TJGstate& s) {
    ForEachOwnList([&s](auto, int TJGstate::*count) { s.*count = 0; });
    s.w_CrvNo = kChunkCurveBase;
    s.IPointN = 0;
}

bool TJGdata::SameStateBesidesCounts(TJGstate& guess) const {
    ForEachOwnList([&](auto, int TJGstate::*count) { guess.*count = this->*count; });
    guess.w_CrvNo = w_CrvNo;
    guess.IPointN = IPointN;
    return guess == *this;
}

namespace {

// What an entry of a chunk's store becomes in the store it is joined to: order entries point
// behind the entities of their kind already there, curve numbers follow the curves already
// counted.
struct TJoinedEntry {
    const TByKind<int>& base;
    int curveBase;
    void operator()(TJwwEntNo& e) const {
        if (e.yn >= KindLine && e.yn <= KindSolidG) e.no += base[static_cast<TEntKind>(e.yn)];
    }
    void operator()(TJwwEntLine& e) const {
        if (e.CrvNo != 0) e.CrvNo = curveBase + (e.CrvNo - kChunkCurveBase);
    }
    template <typename T>
    void operator()(T&) const {}
};

}  // namespace

void TJGdata::JoinChunk(TJGdata& part) {
    TByKind<int> base;
    ForEachList(*this, [&base](TEntKind kind, auto&, int count) { base[kind] = count; });
    const TJoinedEntry joined{base, w_CrvNo};
    ForEachOwnList([&](auto list, int TJGstate::*count) {
        (part.*list).MoveTo(this->*list, this->*count, part.*count, joined);
    });
    // The state after the chunk, with the counts as they now are.
    ForEachOwnList([&](auto, int TJGstate::*count) { part.*count = this->*count; });
    part.w_CrvNo = w_CrvNo + (part.w_CrvNo - kChunkCurveBase);
    part.IPointN += IPointN;
    static_cast<TJGstate&>(*this) = std::move(static_cast<TJGstate&>(part));
}

bool TJGdata::ReadSideBySide(const TTextFile& f) {
    ChunksRead = ChunksReadAgain = 0;
    const int threads = Parallel::Threads();
    const std::string_view bytes = f.Bytes();
    const size_t first = f.pos, end = bytes.size();
    if (threads < 2 || end - first < SpreadBytes || end - first < 2) return false;

    // Chunk k is [starts[k], starts[k + 1]); each starts behind a line end.
    const auto lineStartFrom = [bytes](size_t at) { return NextLineStart8(bytes, LineEnd8(bytes, at)); };
    const size_t chunk = ReadChunk > 0 ? ReadChunk : (size_t(1536) << 10) / static_cast<size_t>(std::min(threads, 4));
    // Chunks in flight hold their records and their pages of the file beside the store. In the
    // last stretch, where the store is nearly whole, that would raise the peak: there the chunks
    // shrink with what is left, and their stores are emptied as each is joined, so that what the
    // chunks in flight hold stays below what the store has still to grow by.
    const size_t lastStretch = 3 * static_cast<size_t>(threads) * chunk;
    std::vector<size_t> starts{first};
    while (starts.back() < end) {
        const size_t left = end - starts.back();
        const size_t size = starts.size() == 1 ? ReadFirstChunk
                            : left < lastStretch ? std::max(left / (3 * static_cast<size_t>(threads)), chunk / 16)
                                                 : chunk;
        starts.push_back(lineStartFrom(std::min(starts.back() + std::max<size_t>(size, 1), end) - 1));
    }
    const int chunks = static_cast<int>(starts.size()) - 1;
    if (chunks < 2) return false;
    // Finding the line ends mapped the pages around every chunk's start; they come back as each
    // chunk is read, and until then would only add to the memory the reading holds.
    f.mapped.ReleaseRange(starts[1], end);

    ReadLines8<false>(f, starts[0], starts[1], true);

    // The last state known for sure, with a chunk's starting counts, and where it holds.
    struct TKnown {
        TJGstate state;
        size_t at;
    };
    std::mutex m;                      // known, and the stores not in use
    auto known = std::make_shared<const TKnown>([this, &starts] {
        TKnown k{*this, starts[1]};
        StartChunkCounts(k.state);
        return k;
    }());
    struct TPart {
        std::unique_ptr<TJGdata> jg = std::make_unique<TJGdata>();
        TJGstate guess;                // the state it was read from
    };
    std::vector<std::unique_ptr<TPart>> idle, parts(static_cast<size_t>(chunks));
    int prepared = 0;                  // chunks given a store
    size_t releasedUpTo = starts[1];

    // Item i is chunk i + 1.
    Parallel::Pipeline(chunks - 1, threads, threads,
        [&](int i) {
            std::lock_guard lock(m);
            std::unique_ptr<TPart>& part = parts[static_cast<size_t>(i + 1)];
            if (idle.empty()) {
                part = std::make_unique<TPart>();
            } else {
                part = std::move(idle.back());
                idle.pop_back();
            }
            ++prepared;
            return true;
        },
        [&](int i, int) {
            const size_t from = starts[static_cast<size_t>(i + 1)], to = starts[static_cast<size_t>(i + 2)];
            TPart& part = *parts[static_cast<size_t>(i + 1)];
            TJGdata& jg = *part.jg;
            std::shared_ptr<const TKnown> base;
            {
                std::lock_guard lock(m);
                base = known;
            }
            static_cast<TJGstate&>(jg) = base->state;   // its counts already from zero
            // A line start at most `back` bytes before the chunk, and not before the state known.
            const auto backFrom = [&](size_t back) {
                const size_t at = from - std::min(from - base->at, back);
                return at > base->at ? lineStartFrom(at - 1) : base->at;
            };
            const size_t near = backFrom(ReadLookBack), far = backFrom(ReadLookBack + ReadKeywordBack);
            if (far < near) jg.ReadLines8<true>(f, far, near, false);
            if (near < from) jg.ReadLines8<false>(f, near, from, false);
            if (far < from) StartChunkCounts(jg);
            part.guess = jg;
            jg.ReadLines8<false>(f, from, to, false);
        },
        [&](int i) {
            const size_t k = static_cast<size_t>(i + 1);
            std::unique_ptr<TPart> part = std::move(parts[k]);
            TJGdata& jg = *part->jg;
            const bool redo = !SameStateBesidesCounts(part->guess);
            if (redo) {
                ++ChunksReadAgain;
                static_cast<TJGstate&>(jg) = *this;
                StartChunkCounts(jg);
                jg.ReadLines8<false>(f, starts[k], starts[k + 1], false);
            }
            JoinChunk(jg);
            // The file's pages go back behind the chunks joined, from one thread at a time (the
            // one joining) and a megabyte or more at a time: each time costs every thread of the
            // process a flush of its address translations.
            if (starts[k + 1] - releasedUpTo >= kReleaseStep || k + 1 == starts.size() - 1) {
                f.mapped.ReleaseRange(releasedUpTo, starts[k + 1]);
                releasedUpTo = starts[k + 1];
            }
            // In the last stretch a store is emptied (the next chunk takes only the memory it
            // needs), and one that no later chunk will take goes.
            if (end - starts[k + 1] < lastStretch) jg.FreeEntities();
            std::lock_guard lock(m);
            if (redo) {
                auto now = std::make_shared<TKnown>(TKnown{*this, starts[k + 1]});
                StartChunkCounts(now->state);
                known = std::move(now);
            }
            if (prepared < chunks - 1) idle.push_back(std::move(part));
        },
        // Joined by the thread that read the chunk, where it can: the records are in its cache.
        /*consumeOnAnyThread=*/true);
    // The chunks' stores go, and the memory the threads took for them goes back, before the
    // writing takes memory of its own.
    idle.clear();
    Platform::GiveBackFreeMemory();
    ChunksRead = chunks;
    return true;
}

void TJGdata::ParseTempLine(std::u16string_view s) {
    auto tok = std::make_unique<TTokens<char16_t>>();
    tok->Split(s);
    ParseTokens(*tok);
}
