// The drawing data store: one transfer file in memory, with its reader, its command writer,
// the re-emission of stored entities and the appenders that build drawings by program.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "helpers/MyFunc.h"
#include "transfer/OutBuffer.h"

// ---------------------------------------------------------------------------------------------
// Records. Zero-filled by default: the host's defaults (colour 1, line type 1, ...) come from the
// working attributes when an entity is stored, never from the type.

// Common attributes of every entity.
struct TJwwEntAttr {
    int IPNo{};   // indicated point the entity refers to, 0 = none
    int LGrp{};   // layer group 0-15
    int Lay{};    // layer 0-15
    int Col{};    // colour number; 10 = arbitrary colour (solids then use Color)
    int Ltp{};    // line type number
    int Wid{};    // line width
    int Attr{};   // bits 1, 2, 4, 8, 16 for z1 ... z5
    bool operator==(const TJwwEntAttr&) const = default;
};

// The kinds of entity, by the numbers EntNo's yn holds (0 in an entry never filled). yn stays an
// int, as the host's numbering is what tests and tools outside the store compare it with.
enum TEntKind : int {
    KindLine = 1, KindCircle, KindArc, KindText, KindPoint, KindMark, KindDim, KindBlock,
    KindSolid2, KindSolid3, KindSolid4, KindSolidC, KindSolidE, KindSolidO, KindSolidG,
};

struct TJwwEntNo {
    int yn{};     // kind: a TEntKind
    int no{};     // index in that kind's list
    bool operator==(const TJwwEntNo&) const = default;
};

struct TJwwIndPoint {
    bool flg{};
    double x{}, y{};
    int sta{};    // 0-4: which suffix the point line carried
    bool operator==(const TJwwIndPoint&) const = default;
};

struct TJwwMojisyu {   // one text type
    double mw{}, mh{}, md{};
    int mc{};
    bool operator==(const TJwwMojisyu&) const = default;
};

struct TJwwEntLine {
    TJwwEntAttr att;
    int CrvNo{};                  // curve the line belongs to, 0 = none
    double x1{}, y1{}, x2{}, y2{};
    bool operator==(const TJwwEntLine&) const = default;
};

struct TJwwEntCircle {
    TJwwEntAttr att;
    double cx{}, cy{}, cr{};
    bool operator==(const TJwwEntCircle&) const = default;
};

struct TJwwEntArc {
    TJwwEntAttr att;
    double cx{}, cy{}, cr{};
    double sa{}, ea{};            // start and end angle
    double he{};                  // flatness
    double ka{};                  // tilt angle
    bool operator==(const TJwwEntArc&) const = default;
};

struct TJwwEntText {
    TJwwEntAttr att;              // att.Col is the text type's colour
    int no{};                     // keyword: 0 ch, 1 cv, 2 cs, 3 cr, 4 co, 5 cp, 6 ct, 7 ck, 8 cz, 9 c2
    int cc{};                     // the "cc" value in force
    int cn{};                     // text type in force
    double mw{}, mh{}, md{};      // size copied from the text type when read
    double x1{}, y1{}, x2{}, y2{};
    UnicodeString fo;             // font name
    UnicodeString st;             // the text
    bool operator==(const TJwwEntText&) const = default;
};

struct TJwwEntPnt {
    TJwwEntAttr att;
    double px{}, py{};
    bool operator==(const TJwwEntPnt&) const = default;
};

struct TJwwEntMark {
    TJwwEntAttr att;
    double px{}, py{};
    double bai{};                 // size factor
    double ang{};
    int cod{};                    // mark code
    bool operator==(const TJwwEntMark&) const = default;
};

struct TJwwEntDim {
    TJwwEntAttr att;
    TJwwEntLine lin;
    TJwwEntText txt;
    bool operator==(const TJwwEntDim&) const = default;
};

struct TJwwEntBlk {
    TJwwEntAttr att;
    double px{}, py{};
    UnicodeString nam;
    bool operator==(const TJwwEntBlk&) const = default;
};

struct TJwwEntSld2 {
    TJwwEntAttr att;
    int Color{};                  // arbitrary-colour value, used when att.Col is 10
    double x1{}, y1{}, x2{}, y2{};
    bool operator==(const TJwwEntSld2&) const = default;
};

struct TJwwEntSld3 {
    TJwwEntAttr att;
    int Color{};
    double x1{}, y1{}, x2{}, y2{}, x3{}, y3{};
    bool operator==(const TJwwEntSld3&) const = default;
};

struct TJwwEntSld4 {
    TJwwEntAttr att;
    int Color{};
    double x1{}, y1{}, x2{}, y2{}, x3{}, y3{}, x4{}, y4{};
    bool operator==(const TJwwEntSld4&) const = default;
};

struct TJwwEntSldC {              // circular solids "sc" and "se"
    TJwwEntAttr att;
    int Color{};
    double cx{}, cy{}, cr{}, he{}, ka{}, sa{}, da{};
    int fl{};
    bool operator==(const TJwwEntSldC&) const = default;
};

struct TJwwEntSldD {              // circular solids with an inner radius, "so" and "sg"
    TJwwEntAttr att;
    int Color{};
    double cx{}, cy{}, cr{}, he{}, ka{}, sa{}, da{};
    double ri{};
    bool operator==(const TJwwEntSldD&) const = default;
};

struct TJwwPLine {
    double x1{}, y1{}, x2{}, y2{};
};

// ---------------------------------------------------------------------------------------------
// A list that grows in blocks of 1000 entries, each zero-filled when it is appended. Blocks never
// move once allocated, so a reference into the list stays valid while it grows. An entry is made
// only when it is appended, so the memory of a block's entries not yet appended is not touched.
//
// For the writing side by side (Reemit.cpp) a list can also share the blocks of another list
// (ShareBlocks) and read them. For the reading side by side (Reader.cpp) a chunk's list is moved
// to the end of the store's (MoveTo) and then appended again from a count of 0 for the next chunk,
// keeping its blocks and their entries, which are zero-filled again as they are appended again.
template <typename T>
class TGrowList {
public:
    static constexpr int Block = 1000;

    TGrowList() = default;
    TGrowList(const TGrowList&) = delete;
    TGrowList& operator=(const TGrowList&) = delete;
    ~TGrowList() { Clear(); }

    T& operator[](int i) { return ptrs_[static_cast<size_t>(i / Block)][i % Block]; }
    const T& operator[](int i) const { return ptrs_[static_cast<size_t>(i / Block)][i % Block]; }
    int Length() const { return static_cast<int>(ptrs_.size()) * Block; }

    // Appends a zero-filled entry: count + 1, and one more block when the new count
    // leaves the remainder 1 on division by 1000.
    T& Append(int& count) {
        ++count;
        const size_t b = static_cast<size_t>((count - 1) / Block);
        if (count > limit_ || b > ptrs_.size()) return Spare();
        if (b == ptrs_.size()) ptrs_.push_back(nullptr);
        if (!ptrs_[b]) NewBlock(b);
        T& e = ptrs_[b][(count - 1) % Block];
        if (count <= made_) {
            e = T{};
        } else {
            for (int i = made_; i < count - 1; ++i)                   // entries skipped
                if (T* block = ptrs_[static_cast<size_t>(i / Block)]) new (block + i % Block) T{};
            new (&e) T{};
            made_ = count;
        }
        return e;
    }
    void Clear() {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (int i = 0; i < made_; ++i)
                if (T* block = ptrs_[static_cast<size_t>(i / Block)]) block[i % Block].~T();
        made_ = 0;
        ptrs_.clear();
        owned_.clear();
    }

    // Calls f(entry) for the first count entries in order, a block at a time.
    template <typename F>
    void ForEach(int count, F&& f) const {
        for (size_t b = 0; count > 0; ++b, count -= Block) {
            const T* p = ptrs_[b];
            for (const T* end = p + (count < Block ? count : Block); p != end; ++p) f(*p);
        }
    }

    // Reads owner's blocks. Appends go to a spare entry: upTo is 0 (an append into owner's blocks
    // would make again an entry that owner made).
    void ShareBlocks(const TGrowList& owner, int upTo) {
        Clear();
        ptrs_ = owner.ptrs_;
        limit_ = upTo;
    }
    // Moves the first n entries of this list to the end of to, which holds toCount entries, a
    // run at a time: toCount becomes toCount + n, and each moved entry goes through fix.
    template <typename F>
    void MoveTo(TGrowList& to, int& toCount, int n, F&& fix) {
        for (int i = 0; i < n;) {
            const size_t db = static_cast<size_t>(toCount / Block);
            if (db == to.ptrs_.size()) to.ptrs_.push_back(nullptr);
            if (!to.ptrs_[db]) to.NewBlock(db);
            const int run = std::min({n - i, Block - toCount % Block, Block - i % Block});
            T* const d = to.ptrs_[db] + toCount % Block;
            T* const src = ptrs_[static_cast<size_t>(i / Block)] + i % Block;
            const int made = std::clamp(to.made_ - toCount, 0, run);   // entries of d already made
            if constexpr (std::is_trivially_copyable_v<T>) {
                std::memcpy(static_cast<void*>(d), src, sizeof(T) * static_cast<size_t>(run));
            } else {
                std::move(src, src + made, d);
                std::uninitialized_move(src + made, src + run, d + made);
            }
            for (T* e = d; e != d + run; ++e) fix(*e);
            i += run;
            toCount += run;
            to.made_ = std::max(to.made_, toCount);
        }
    }

private:
    // Raw memory: entries are made as they are appended.
    struct TFree {
        void operator()(T* p) const { ::operator delete(static_cast<void*>(p)); }
    };
    void NewBlock(size_t b) {
        owned_.push_back(std::unique_ptr<T, TFree>(static_cast<T*>(::operator new(sizeof(T) * Block))));
        ptrs_[b] = owned_.back().get();
    }
    T& Spare() {
        if (!spare_) spare_ = std::make_unique<T>();
        return *spare_;
    }

    std::vector<T*> ptrs_;                       // block b holds entries b * 1000 ...
    std::vector<std::unique_ptr<T, TFree>> owned_;   // the blocks this list took, in order
    int made_ = 0;                               // entries made in this list's own blocks: 0 ... made_ - 1
    int limit_ = 0x7FFFFFFF;                     // appends beyond this count go to the spare
    std::unique_ptr<T> spare_;
};

// The screen colour (r + g * 256 + b * 65536) of colour number col: the host's standard colours
// 1-9 and the SXF colours 101-116; 0 for every other number, which has none (HasColourDisp).
int ColourDisp(int col);
bool HasColourDisp(int col);

// How reading the transfer file went.
enum class TTempState {
    Missing,      // there is no such file
    Read,         // read in full
    Unreadable,   // it exists but could not be read (locked, unreadable, out of memory)
};

// How writing it went: error is the system's code (Platform::ErrorText) when not written.
struct TTempWrite {
    bool written = false;
    int error = 0;
};

struct TTextFile;                    // helpers/TextFile.h
class TAtomicFile;

// ---------------------------------------------------------------------------------------------
// The working attributes: the values in force while reading, the values last written while
// writing. One aggregate, so that the writing side by side copies them whole.
struct TJGworking {
    bool w_FlgLGrp{}, w_FlgLay{}, w_FlgCol{}, w_FlgLtp{}, w_FlgWid{},
         w_FlgMjs{}, w_FlgMbs{}, w_FlgFont{}, w_FlgPCol{}, w_FlgSCol{};
    int w_IPNo{};
    int w_LGrp{};
    int w_Lay{};
    int w_Col{};
    int w_Ltp{};
    int w_Wid{};
    int w_Mjs{};
    double w_MjsW{}, w_MjsH{}, w_MjsD{};
    int w_MjsC{};
    int w_Mbs{};
    UnicodeString w_Font;
    int w_Attr{};
    int w_CrvNo{};
    bool w_CrvFl{};
    bool w_DimFl{};
    int w_PtCol{};
    int w_SlCol{};

    bool operator==(const TJGworking&) const = default;
};

// Everything of a store but its lists and its output: all that the reader carries from one line
// to the next, and that the writer reads besides the entities. One aggregate, so that the
// reading side by side copies it whole at a chunk's start and compares it whole at its end.
struct TJGstate : TJGworking {
    // Drawing settings.
    bool MojiCode{};
    double Jikukaku{};
    UnicodeString ZumenFile;
    double LGrpScale[16]{};
    double ZumenXsize{}, ZumenYsize{};
    TJwwMojisyu Mojisyu[11]{};        // index = text type 1-10; entry 0 unused
    int RGB[356]{};                   // "hrgb" values, entry 0 = first value
    bool Zusun{};
    double AreaX1{}, AreaY1{}, AreaX2{}, AreaY2{};

    // Current settings: the first value of each attribute in the transfer file.
    int CurLGrp{}, CurLay{}, CurCol{}, CurLtp{}, CurWid{}, CurMjs{};
    double CurMjsW{}, CurMjsH{}, CurMjsD{};
    int CurMjsC{};
    UnicodeString CurFont;

    // Indicated points and layers.
    std::vector<TJwwIndPoint> IPoints;   // 100 entries, entry n = point number n
    int IPointN{};
    bool WidF{};
    std::vector<int> LGrpStat;           // 16
    std::vector<UnicodeString> LGrpName; // 16
    std::vector<int> LayStat;            // 256, index group * 16 + layer
    std::vector<UnicodeString> LayName;  // 256
    // Which states the file gave ("lg<g> <state>", "ly<l> <state>"): a state never given is
    // unknown, not 0 (hidden).
    std::bitset<16> LGrpStatRead;
    std::bitset<256> LayStatRead;

    // Entity counts (the lists are TJGdata's).
    int EntN{};
    int EntLineN{};
    TJwwEntLine EntSunLine;              // line part of the dimension being read
    int EntCircN{}, EntArcN{}, EntTextN{}, EntPntN{}, EntMarkN{}, EntDimN{}, EntBlkN{};
    int EntSld2N{}, EntSld3N{}, EntSld4N{}, EntSldCN{}, EntSldEN{}, EntSldON{}, EntSldGN{};

    bool operator==(const TJGstate&) const = default;

protected:
    bool sunLineWaiting_ = false;        // a bare line is held for a dimension still missing its text
};

// ---------------------------------------------------------------------------------------------
class TJGdata : public TJGstate {
public:
    TJGdata();
    virtual ~TJGdata();
    TJGdata(const TJGdata&) = delete;
    TJGdata& operator=(const TJGdata&) = delete;

    // --- store (defaults and life cycle) ---
    void DataInit();
    void DataFree();
    // Empties the entity lists and gives their memory back (the counts stay as they are, as
    // DataFree leaves them): for a store whose entities have been written for the last time.
    void FreeEntities();
    void SetEntNo(int a_yn, int a_no);   // a_yn: a TEntKind
    void SetEntAttr(TJwwEntAttr& at) const;
    static void CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2);
    // Fills a new text from the text type in force: keyword number no, the "cc" value, the type,
    // and size and colour from the type's table entry (types 1-10) or the free size in force.
    void SetTextType(TJwwEntText& t, int no) const;

    // --- reader ---
    // Reads the transfer file at fn: Read only when the file existed and was read in full.
    TTempState ReadTempFile(const UnicodeString& fn);
    bool OpenTempFile(const UnicodeString& fn) { return ReadTempFile(fn) == TTempState::Read; }
    // Reads transfer-file bytes already in memory (tests, fuzzing); same rules as a file.
    void ReadTempBytes(std::string bytes);

    // --- writer ---
    void S_Init();
    void SendMem(std::u16string_view s);
    void StopJwwGaibu();                 // drops the output, and a temporary file begun
    // Sends the output to a temporary file beside fn from now on, half a megabyte at a time as
    // the re-emission produces it, in the encoding MojiCode gives now. SaveTempFile(fn) then
    // finishes it and puts it in fn's place. False (the output then stays in memory) when the
    // buffer holds lines in another encoding or the file cannot be created: SaveTempFile then
    // tries again and says why.
    bool BeginTempFile(const UnicodeString& fn);
    // Writes the output to fn, replacing it all or nothing: "hq" for an empty output. A streamed
    // output is finished and the buffer emptied; fn must be the name it was begun with.
    bool SaveTempFile(const UnicodeString& fn);
    // The whole output of a conversion in one call: "hd", then every stored entity but block
    // references with the curve-keeping re-emission, saved to fn as SaveTempFile does. emitted
    // runs between the re-emission and the save. Out of memory leaves fn as it was.
    TTempWrite WriteTempFile(const UnicodeString& fn, const std::function<void()>& emitted = {});
    void S_Comment(const UnicodeString& s);
    void S_Area();
    void S_LGrp(int lgrp);
    void S_Lay(int lay);
    void S_Col(int col, int mode);
    void S_Ltp(int ltp, int mode);
    void S_Wid(int wid);
    void S_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
    void S_Mbs(int mbs);
    void S_Font(const UnicodeString& fnt);
    void S_PCol(int col, int mode);
    void S_SCol(int col);
    void S_SColRGB(int r, int g, int b);
    void S_Attr(int att);
    void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
    void S_Attr(int at1, int at2, int at3, int at4, int at5);
    void S_Line(double x1, double y1, double x2, double y2);
    void S_PLineStart();
    void S_PLineEnd();
    void S_PLine();
    void S_PLineReset();
    void S_PLineSet(double px1, double py1, double px2, double py2);
    void S_Ten(double x, double y);
    void S_Mark(double x, double y, double bai, double ang, int cod);
    void S_Circle(double x, double y, double r);
    void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
    void S_Text(int no, double x1, double y1, double x2, double y2, const UnicodeString& m);
    void S_Dim(double lx1, double ly1, double lx2, double ly2,
               double tx1, double ty1, double tx2, double ty2, const UnicodeString& m);
    void S_Solid2(double x1, double y1, double x2, double y2);
    void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
    void S_Solid4(double x1, double y1, double x2, double y2,
                  double x3, double y3, double x4, double y4);
    void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int cod);
    void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int cod);
    void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri);
    void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri);

    // --- re-emission ---
    void S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
    void S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
    // Asked every 100 entities whether the user wants to abort; EscPressed by default.
    std::function<bool()> abort = [] { return EscPressed(); };

    // --- reading and writing side by side (Parallel.h) ---
    // A file from this size on is read in chunks side by side, a drawing from this number of
    // entities on written so; tests lower them to spread small files.
    static inline size_t SpreadBytes = size_t(1) << 20;
    static inline int SpreadEntities = 20000;
    // Entities formatted per hand-off; 0: 8,000 over the threads up to four (2,000 on four or
    // more), so that fewer threads hand off larger chunks with as many lines in flight.
    static inline int WriteChunk = 0;
    // Chunks the last reading and writing went through side by side (0: on one thread).
    int ChunksRead = 0, ChunksWritten = 0;
    // The reading's chunks: the first (read straight into the store) and every later one, in
    // bytes, and how far before a later chunk the rules run to guess the state it starts in: over
    // every line, and further back over the lines that set state for the lines after them.
    // ReadChunk 0: 1.5 MB over the threads up to four (384 KB on four or more), so that fewer
    // threads read larger chunks, with fewer look-backs and as much in flight.
    static inline size_t ReadFirstChunk = size_t(64) << 10;
    static inline size_t ReadChunk = 0;
    static inline size_t ReadLookBack = size_t(8) << 10;     // every line
    static inline size_t ReadKeywordBack = size_t(120) << 10; // and before that the state lines
    // Chunks whose guessed start state was wrong: read again in the last reading, formatted again
    // in the last writing.
    int ChunksReadAgain = 0, ChunksWrittenAgain = 0;

    // --- appenders ---
    void A_LGrp(int lgrp);
    void A_Lay(int lay);
    void A_Col(int col, int mode);
    void A_Ltp(int ltp, int mode);
    void A_Wid(int wid);
    void A_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
    void A_Mbs(int mbs);
    void A_Font(const UnicodeString& fnt);
    void A_PCol(int col, int mode);
    void A_SCol(int col);
    void A_SColRGB(int r, int g, int b);
    void A_Attr(int att);
    void A_Line(double ax1, double ay1, double ax2, double ay2);
    void A_Ten(double ax, double ay);
    void A_Mark(double ax, double ay, double abai, double aang, int acod);
    void A_Circle(double ax, double ay, double ar);
    void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
    void A_Text(int ano, double ax1, double ay1, double ax2, double ay2, const UnicodeString& am);
    void A_Dim(double lx1, double ly1, double lx2, double ly2,
               double tx1, double ty1, double tx2, double ty2, const UnicodeString& m);
    void A_Solid2(double ax1, double ay1, double ax2, double ay2);
    void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
    void A_Solid4(double ax1, double ay1, double ax2, double ay2,
                  double ax3, double ay3, double ax4, double ay4);
    void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada, int acod);
    void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada, int acod);
    void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada, double ari);
    void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada, double ari);
    void A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
    void A_Ten(const TJwwEntAttr& at, double ax, double ay);
    void A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang, int acod);
    void A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar);
    void A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea, double ah, double aka);
    void A_Text(const TJwwEntAttr& at, int ano, double ax1, double ay1, double ax2, double ay2, const UnicodeString& am);
    void A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2,
               double tx1, double ty1, double tx2, double ty2, const UnicodeString& m);
    void A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
    void A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
    void A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                  double ax3, double ay3, double ax4, double ay4);
    void A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka, double asa, double ada, int acod);
    void A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka, double asa, double ada, int acod);
    void A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka, double asa, double ada, double ari);
    void A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka, double asa, double ada, double ari);

    // --- colour codes ---
    int GetColorDisp(int col) const;

    // Entity lists, in file order through EntNo (their counts are in TJGstate).
    TGrowList<TJwwEntNo> EntNo;
    TGrowList<TJwwEntLine> EntLine;
    TGrowList<TJwwEntCircle> EntCirc;
    TGrowList<TJwwEntArc> EntArc;
    TGrowList<TJwwEntText> EntText;
    TGrowList<TJwwEntPnt> EntPnt;
    TGrowList<TJwwEntMark> EntMark;
    TGrowList<TJwwEntDim> EntDim;
    TGrowList<TJwwEntBlk> EntBlk;
    TGrowList<TJwwEntSld2> EntSld2;
    TGrowList<TJwwEntSld3> EntSld3;
    TGrowList<TJwwEntSld4> EntSld4;
    TGrowList<TJwwEntSldC> EntSldC;
    TGrowList<TJwwEntSldC> EntSldE;
    TGrowList<TJwwEntSldD> EntSldO;
    TGrowList<TJwwEntSldD> EntSldG;

    // Writer buffers and display colours.
    TOutBuffer t_Mem;
    const int& t_MemN = t_Mem.Count();
    int t_PLineN{};
    std::vector<TJwwPLine> t_PLine;
    int aCol{}, aSCol{};

private:
    std::unique_ptr<TAtomicFile> tempOut_;   // the temporary file the output streams into

    // Reader: one line of the transfer file.
    void ParseTempLine(std::u16string_view s);
    void ReleaseSunLine();               // stores a held dimension line as an ordinary line
    void ReadTempLines(TTextFile& f);    // every line of a loaded file, then the held line
    // The lines of an 8-bit file in [from, to) (both line starts) through the rules. releaseBehind:
    // a mapped file's pages go back to the system behind the reading. stateOnly: outside a
    // dimension only the keyword lines that store no entity, for a guess of the state at to.
    template <bool stateOnly>
    void ReadLines8(const TTextFile& f, size_t from, size_t to, bool releaseBehind);
    // The reading side by side; false (nothing read) when the file is for one thread.
    bool ReadSideBySide(const TTextFile& f);
    // The counts of a chunk's store (the reading side by side) at the chunk's start: 0, and curve
    // numbers from a base of their own; the rest of the state stays.
    static void StartChunkCounts(TJGstate& s);
    // Whether this store's state is guess, the counts left out (guess's are overwritten).
    bool SameStateBesidesCounts(TJGstate& guess) const;
    // Appends a chunk's store, read from the state this store is in now, to this store: its
    // entries to the end of the lists with this store's counts added, and its state after the
    // chunk. part's lists are left to be appended again from a count of 0.
    void JoinChunk(TJGdata& part);
    // Calls f(list, count) for the order index and every entity list, as members.
    template <typename F> static void ForEachOwnList(F&& f);
    // One tokenised line; TTok is the reader's token table for raw ASCII bytes or UTF-16 text.
    template <typename TTok> void ParseTokens(const TTok& t);
    template <typename TView> bool ReadBracketRow(TView t0);
    template <typename TTok> bool ReadEntityRow(const TTok& t);
    template <typename TTok> void ReadBareLine(const TTok& t);

    // Colour and line-type index mappings.
    int ColNo(int a) const;
    int LtpNo(int a) const;

    using TCurveLines = std::vector<std::pair<int, int>>;   // (curve number, position)
    static void GroupByCurve(TCurveLines& curveLines);
    // The curve-keeping re-emission's items in output order: item u < EntN is the entity at
    // position u (nothing when it is a curve's line), item EntN + k the k-th of curveLines.
    void S_EntItem(const TCurveLines& curveLines, int u, int& crv,
                   int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
    bool AbortBefore(const TCurveLines& curveLines, int u);   // the abort question, where it is asked
    // The items formatted side by side, in chunks from WriteChunks (none: one thread); false
    // (nothing written) for a drawing for one thread.
    std::vector<int> WriteChunks(const TCurveLines& curveLines) const;
    bool S_EntAllpSideBySide(const TCurveLines& curveLines, const std::vector<int>& first, bool& aborted,
                             int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);


    // Re-emission: one emitter per kind.
    void S_EntOne(const TJwwEntNo& e, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);  // by kind
    void S_EntLine(int index, int lgrp, int lay, int col, int ltp, int wid);
    bool S_EntLineCrv(int index, int pos, int& crv, int lgrp, int lay, int col, int ltp, int wid);
    void S_EntCirc(int index, int lgrp, int lay, int col, int ltp, int wid);
    void S_EntArc(int index, int lgrp, int lay, int col, int ltp, int wid);
    void S_EntText(int index, int lgrp, int lay, int tcol, int mbs);
    void S_EntPnt(int index, int lgrp, int lay, int col, int wid);
    void S_EntMark(int index, int lgrp, int lay, int col, int wid);
    void S_EntDim(int index, int lgrp, int lay, int col, int ltp, int wid, int tcol, int mbs);
    void S_EntSld2(int index, int lgrp, int lay, int col, int scol, int wid);
    void S_EntSld3(int index, int lgrp, int lay, int col, int scol);
    void S_EntSld4(int index, int lgrp, int lay, int col, int scol);
    void S_EntSldC(int index, int lgrp, int lay, int col, int scol);
    void S_EntSldE(int index, int lgrp, int lay, int col, int scol, int wid);
    void S_EntSldO(int index, int lgrp, int lay, int col, int scol);
    void S_EntSldG(int index, int lgrp, int lay, int col, int scol);
};

template <typename F>
void TJGdata::ForEachOwnList(F&& f) {
    f(&TJGdata::EntNo, &TJGstate::EntN);
    f(&TJGdata::EntLine, &TJGstate::EntLineN);
    f(&TJGdata::EntCirc, &TJGstate::EntCircN);
    f(&TJGdata::EntArc, &TJGstate::EntArcN);
    f(&TJGdata::EntText, &TJGstate::EntTextN);
    f(&TJGdata::EntPnt, &TJGstate::EntPntN);
    f(&TJGdata::EntMark, &TJGstate::EntMarkN);
    f(&TJGdata::EntDim, &TJGstate::EntDimN);
    f(&TJGdata::EntBlk, &TJGstate::EntBlkN);
    f(&TJGdata::EntSld2, &TJGstate::EntSld2N);
    f(&TJGdata::EntSld3, &TJGstate::EntSld3N);
    f(&TJGdata::EntSld4, &TJGstate::EntSld4N);
    f(&TJGdata::EntSldC, &TJGstate::EntSldCN);
    f(&TJGdata::EntSldE, &TJGstate::EntSldEN);
    f(&TJGdata::EntSldO, &TJGstate::EntSldON);
    f(&TJGdata::EntSldG, &TJGstate::EntSldGN);
}
