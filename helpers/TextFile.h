// Whole-file text reading and atomic writing: byte-order-mark detection, CR LF / LF / CR
// line ends, lenient decoding, and replacing a file through a temporary file and a rename.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/MyFunc.h"
#include "helpers/Platform.h"

enum class TTextEnc { Ansi, Utf8, Utf16LE, Utf16BE };

// A text file held in memory whole, walked line by line without a second copy.
struct TTextFile {
    std::string bytes;          // the file as read, mark included
    Platform::TFileMapping mapped;   // or, for a large file, the file mapped in place
    std::string_view Bytes() const { return mapped.Bytes().empty() ? std::string_view(bytes) : mapped.Bytes(); }
    TTextEnc enc = TTextEnc::Ansi;
    bool utf8Bom = false;       // the file began with EF BB BF
    size_t pos = 0;             // next byte to decode
};

// Reads path in one operation and detects its encoding. False when the file cannot be read.
// A large file is mapped in place where the system allows it (f.mapped), any other is read
// into f.bytes.
bool LoadTextFile(const UnicodeString& path, TTextFile& f);
// Same, for bytes already in memory.
void OpenTextBytes(std::string bytes, TTextFile& f);
// Decodes the next line (without its line end) into line; false at the end of the text.
// A text ending in a line break has no empty line after it.
bool NextLine(TTextFile& f, UnicodeString& line);
// Line ends of an 8-bit text (CR and LF bytes never occur inside a character of CP932 or
// UTF-8): the position of the CR or LF that ends the line starting at pos (or the text's
// size), and where the next line starts behind a line end (CR LF is one line end, a lone CR
// or LF one as well).
size_t LineEnd8(std::string_view bytes, size_t pos);
size_t NextLineStart8(std::string_view bytes, size_t lineEnd);

// Reads path whole into lines. False when it cannot be read (lines then untouched).
bool LoadTextLines(const UnicodeString& path, std::vector<UnicodeString>& lines);

// Encoding helpers for 8-bit output (Ansi or Utf8 only).
void EncodeAppend(std::string& out, std::u16string_view s, TTextEnc enc);
void DecodeAppend(UnicodeString& out, std::string_view bytes, TTextEnc enc);

// A file replaced all or nothing: Open creates a temporary file in path's folder, Write appends
// to it, Commit closes it and renames it over path. Until Commit succeeds path stays as it was;
// a failure, Discard or the object going without a Commit deletes the temporary file. After a
// failed Write the following ones do nothing and Commit fails; Platform::LastFileError() then
// says why, whatever happened in between. A read-only path is refused (access denied) before
// anything is written. Creating the temporary file, the rename and deleting the temporary file
// are each tried again for a while when another program holds a file (RetryWhileHeld).
// The temporary file is named "<path>.~t846-<process>-<counter>.tmp".
class TAtomicFile {
public:
    TAtomicFile() = default;
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;
    ~TAtomicFile() { Discard(); }

    bool Open(const UnicodeString& path);
    bool Write(std::string_view bytes);
    // durable: the bytes and the new name are on the disk before it returns (a settings file
    // must survive a crash of the system); otherwise they only stand for every process, which
    // is all that a crash of our own process needs.
    bool Commit(bool durable);
    void Discard();
    bool IsOpen() const { return file_.IsOpen(); }
    const UnicodeString& Target() const { return path_; }

private:
    Platform::TNewFile file_;
    UnicodeString path_, tmp_;
    long long written_ = 0;   // bytes handed to the file so far
    int error_ = 0;           // why a write failed, 0 while none has
};

// Writes the parts one after another to a temporary file in path's folder, flushes it to the
// disk and renames it over path. On failure no temporary file is left, path is as it was
// before the call and Platform::LastFileError() says why. written, when given, is called once
// the parts have been handed to the system, before the flush.
bool SaveBytesAtomic(const UnicodeString& path, std::span<const std::string_view> parts,
                     const std::function<void()>& written = {});
bool SaveBytesAtomic(const UnicodeString& path, std::string_view prefix, std::string_view body);

// Deletes the temporary files that replacing path has left beside it (a run that was killed or
// could not delete them) and that were last written more than a day ago. Nothing else: only
// regular files named as TAtomicFile names them for this very path.
void RemoveStaleTempFiles(const UnicodeString& path);
// Whether name (a file name without folder) is one of the temporary names of target's file name.
bool IsTempFileName(std::u16string_view name, std::u16string_view targetName);

// While an operation of the file layer waits for a file that another program holds, the notice
// in force on this thread is told which file (the one the user knows: the file replaced, also
// when its temporary file is the one held), once per operation. A notice holds for the scope
// of the object that sets it.
class TFileWaitNotice {
public:
    explicit TFileWaitNotice(std::function<void(const UnicodeString& path)> notice);
    ~TFileWaitNotice();
    TFileWaitNotice(const TFileWaitNotice&) = delete;
    TFileWaitNotice& operator=(const TFileWaitNotice&) = delete;

private:
    std::function<void(const UnicodeString&)> previous_;
};

class TRetryClock;

// The steps of the file layer that are tried again while a file is held.
enum class TFileStep { Read, Create, Rename, Remove };

// Test seam for the file layer: make the next writes fail after a number of bytes, or the
// rename fail, or any step fail as a script says; the retries on a clock of the test's. Reset
// to {} after use. Never set outside tests.
struct TFileFaults {
    TFileFaults() = default;
    TFileFaults(long long writeAfter, bool rename) : failWriteAfter(writeAfter), failRename(rename) {}

    long long failWriteAfter = -1;   // >= 0: a write fails once this many bytes are written
    bool failRename = false;
    // Asked before every try of a step with the file the step works on (the temporary file for
    // Create, Rename and Remove): a system error code the try fails with, 0 to try for real.
    std::function<int(TFileStep step, const UnicodeString& path)> script;
    TRetryClock* clock = nullptr;    // the retries' time and sleeps; null: the system's
};
extern TFileFaults g_FileFaults;
