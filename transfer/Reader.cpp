// The transfer-file reader: loads JWC_TEMP.TXT and splits it into lines and tokens for the
// keyword rules (ReadRules.cpp), a large file read ahead on a helper thread.
//
// Pure-ASCII lines of 8-bit files are split straight from the file's bytes (char), every other
// line after decoding (char16_t). Tokens are views into the line; only the texts an entity
// keeps are copied.
#include "JwwGaibu.h"

#include <atomic>
#include <bit>
#include <condition_variable>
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

#include "HelperThread.h"
#include "ReadTokens.h"
#include "TextFile.h"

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

inline int Bits(TBits v) {
    return std::popcount(static_cast<std::uint64_t>(v)) + std::popcount(static_cast<std::uint64_t>(v >> 64));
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
    const int count = Bits(starts) + emptyLast;
    if (count > TTok::Max) {
        if constexpr (!TTok::DropsTheRest) return kNotSplit;
        else return kLongWay;
    }
    const TBits ends = seps | TBits(1) << e;
    int idx = 0;
    for (; starts != 0; starts &= starts - 1) {
        const unsigned s = LowestBit(starts);
        const unsigned end = LowestBit(ends >> s) + s;
        t.t[idx++] = std::string_view(p + s, end - s);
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

void TAheadLine::Take(std::string_view bytes, size_t pos) {
    start = pos;
    parsed = 0;
    next = SplitRawLine(bytes, pos, *this);
    split = next != kNotSplit;
    if (!split) {
        next = NextLineStart8(bytes, LineEnd8(bytes, pos));
        return;
    }
    if (IsKeywordStart(t[0].empty() ? '\0' : t[0][0]) && t[0].size() != 2) return;
    for (int k = 0; k < n && k < Nums; ++k) {
        const char c = t[k].empty() ? '\0' : t[k][0];
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            num[k] = StrToFloatDef0(t[k]);
            parsed |= 1u << k;
        }
    }
}

namespace {

// Reads a large 8-bit file on two threads: a second thread splits the lines and reads their
// numbers into a ring of batches, while the calling thread takes the batches in file order
// and interprets them, so every row is still applied by one thread in the order of the file.
// take(line) interprets a split line; usual(start) reads the line at start the usual way;
// passed(pos) hears, batch by batch, that every byte before pos has been interpreted.
// An exception on the calling thread stops both and is passed on; running out of memory on the
// second is passed on the same way. False, with nothing read, when no second thread is to be had.
class TReadAhead {
public:
    static constexpr int BatchLines = 256;
    static constexpr int Batches = 8;

    template <typename Take, typename Usual, typename Passed>
    static bool Run(std::string_view bytes, size_t from, Take take, Usual usual, Passed passed) {
        TReadAhead r(bytes, from);
        THelperThread splitter;
        if (!splitter.Start([&r] { r.Split(); })) return false;
        // Whatever way Consume ends, the splitter stops before r goes.
        struct TStopOnExit {
            TReadAhead& r;
            THelperThread& t;
            ~TStopOnExit() {
                r.Stop();
                t.Join();
            }
        } stop{r, splitter};
        r.Consume(take, usual, passed);
        return true;
    }

private:
    TReadAhead(std::string_view bytes, size_t from)
        : bytes_(bytes), from_(from), lines_(static_cast<size_t>(BatchLines) * Batches) {}

    TAheadLine* Batch(std::uint64_t b) { return &lines_[(b % Batches) * BatchLines]; }

    // The second thread: fills batch after batch; a batch of fewer than BatchLines lines is
    // the last, one of -1 lines reports a failure.
    void Split() {
        std::uint64_t b = 0;
        size_t pos = from_;
        try {
            for (;; ++b) {
                WaitFor([&] { return stop_.load(std::memory_order_acquire) ||
                                     b < consumed_.load(std::memory_order_acquire) + Batches; });
                if (stop_.load(std::memory_order_acquire)) return;
                TAheadLine* batch = Batch(b);
                int k = 0;
                for (; k < BatchLines && pos < bytes_.size(); ++k) {
                    batch[k].Take(bytes_, pos);
                    pos = batch[k].next;
                }
                Publish(b, k);
                if (k < BatchLines) return;
            }
        } catch (const std::bad_alloc&) {
            Publish(b, -1);                          // out of memory: the reading thread says so
        }
    }

    void Publish(std::uint64_t b, int lines) {
        counts_[b % Batches] = lines;
        Set(produced_, b + 1);
    }

    // Stores v with the lock held, so that a thread about to sleep on the condition sees it
    // either before it sleeps or through the wake-up.
    void Set(std::atomic<std::uint64_t>& a, std::uint64_t v) {
        {
            std::lock_guard lock(mutex_);
            a.store(v, std::memory_order_release);
        }
        changed_.notify_all();
    }

    // Waits until ready() holds: a few microseconds of asking first, since the other thread
    // is mostly about to deliver and going to sleep and being woken costs far more; then
    // asleep on the condition.
    template <typename Ready>
    void WaitFor(Ready ready) {
        for (int spin = 0; spin < 2000; ++spin) {
            if (ready()) return;
            Pause();
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, ready);
    }

    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }

    template <typename Take, typename Usual, typename Passed>
    void Consume(Take& take, Usual& usual, Passed& passed) {
        for (std::uint64_t b = 0;; ++b) {
            WaitFor([&] { return produced_.load(std::memory_order_acquire) > b; });
            const int lines = counts_[b % Batches];
            if (lines < 0) throw std::bad_alloc();
            const TAheadLine* batch = Batch(b);
            for (int k = 0; k < lines; ++k) {
                // The lines were written on the other core: asking for them a few lines ahead
                // hides most of the wait for their bytes to come over.
                if (k + 8 < lines) {
                    const char* ahead = reinterpret_cast<const char*>(&batch[k + 8]);
                    for (size_t at = 0; at < sizeof(TAheadLine); at += 64) __builtin_prefetch(ahead + at);
                }
                if (batch[k].split) take(batch[k]);
                else usual(batch[k].start);
            }
            Set(consumed_, b + 1);
            if (lines > 0) passed(batch[lines - 1].next);
            if (lines < BatchLines) return;
        }
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_.store(true, std::memory_order_release);
        }
        changed_.notify_all();
    }

    std::string_view bytes_;
    size_t from_;
    std::vector<TAheadLine> lines_;
    // The batches pass with the counters: a batch's lines and its count are written before
    // produced_ is stored (release) and read after it is loaded (acquire); consumed_ hands the
    // slot back. They change with mutex_ held, on which a waiting thread sleeps.
    std::mutex mutex_;
    std::condition_variable changed_;
    int counts_[Batches] = {};
    std::atomic<std::uint64_t> produced_{0}, consumed_{0};
    std::atomic<bool> stop_{false};
};

}  // namespace

// ---------------------------------------------------------------------------------------------

bool TJGdata::OpenTempFile(const UnicodeString& fn) {
    MojiCode = false;
    if (!FileExistsS(fn)) return false;
    try {
        TTextFile f;
        if (!LoadTextFile(fn, f)) return false;
        MojiCode = f.utf8Bom;
        ReadTempLines(f);
        return true;
    } catch (const std::bad_alloc&) {
        // Out of memory on a huge file: the file was not read in full, so say so.
        return false;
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

size_t g_ReadAheadFrom = size_t(1) << 20;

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
    size_t released = 0;
    const auto passed = [&](size_t pos) {
        if (pos - released < kReleaseStep) return;
        f.mapped.Release(pos);
        released = pos;
    };

    // The plain way, line by line, is also what a file read ahead falls back to.
    const bool ahead = eightBit && bytes.size() - f.pos >= g_ReadAheadFrom &&
                       TReadAhead::Run(
                           bytes, f.pos, [this](const TAheadLine& l) { ParseTokens(l); },
                           [&](size_t start) {
                               f.pos = start;
                               readLine();
                           },
                           passed);
    if (!ahead) {
        while (readLine()) passed(f.pos);
    }
    ReleaseSunLine();          // a dimension line still waiting at the end stays a line
}

void TJGdata::ParseTempLine(std::u16string_view s) {
    auto tok = std::make_unique<TTokens<char16_t>>();
    tok->Split(s);
    ParseTokens(*tok);
}
