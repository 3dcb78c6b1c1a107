// The few operating-system services the tool needs. Platform_win.cpp and Platform_posix.cpp
// implement them; CMake builds exactly one. Nothing else includes a system header for these.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

using UnicodeString = std::u16string;

namespace Platform {

// Reads a whole regular file in one operation; false when it is missing, a folder or unreadable
// (on Windows LastFileError then says why).
bool ReadWholeFile(const UnicodeString& path, std::string& out);

// A regular file's bytes mapped read-only into memory, whole; unmapped when it goes.
class TFileMapping {
public:
    TFileMapping() = default;
    TFileMapping(const TFileMapping&) = delete;
    TFileMapping& operator=(const TFileMapping&) = delete;
    TFileMapping(TFileMapping&& other) noexcept { *this = std::move(other); }
    TFileMapping& operator=(TFileMapping&& other) noexcept {
        if (this != &other) {
            Reset();
            std::swap(at_, other.at_);
            std::swap(size_, other.size_);
        }
        return *this;
    }
    ~TFileMapping() { Reset(); }

    std::string_view Bytes() const { return {static_cast<const char*>(at_), size_}; }
    void Reset();
    // Hands the pages from the one that holds byte from to the last one wholly before to back
    // to the system: they leave the process's memory, and should they be read again they come
    // back from the file, unchanged. Safe to call from several threads at once (a page handed
    // back while another reader is on it only comes back from the file).
    void ReleaseRange(size_t from, size_t to) const;

private:
    friend bool MapWholeFile(const UnicodeString& path, TFileMapping& out, size_t minSize);
    void* at_ = nullptr;
    size_t size_ = 0;
};

// Maps a whole regular file of at least minSize bytes in one operation: the file's bytes without
// a copy of them, its pages brought in as they are read. False when the file is smaller, changed while it
// was mapped, or cannot be mapped (out untouched): the caller then reads it.
bool MapWholeFile(const UnicodeString& path, TFileMapping& out, size_t minSize);

// A file being written from the start: created (or emptied) by Create, filled by Write, closed by
// Close or when it goes. Every failure records its reason (LastFileError).
class TNewFile {
public:
    TNewFile() = default;
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;
    ~TNewFile() { Close(false); }

    // temporary: the file is meant to be renamed or deleted soon; on Windows it is created with
    // FILE_ATTRIBUTE_TEMPORARY, so that its bytes may stay in the cache, until EndTemporary.
    bool Create(const UnicodeString& path, bool temporary = false);
    bool Write(std::string_view bytes);    // all of bytes, or false
    // The file is to stay (it is about to be renamed over another): the temporary attribute goes,
    // so that the file it becomes is an ordinary one.
    void EndTemporary();
    // Closes the file, after flushing it to the disk when flush is set. False when either fails.
    bool Close(bool flush);
    bool IsOpen() const { return handle_ != -1; }

private:
    std::intptr_t handle_ = -1;            // a file descriptor or a HANDLE
    bool temporary_ = false;               // created with the temporary attribute
};

// Renames from over to, replacing an existing file of that name. durable: the new name is on
// the disk when it returns; otherwise it is only certain to stand for every process.
bool RenameOver(const UnicodeString& from, const UnicodeString& to, bool durable = true);

// Whether a failure with this code may be over in a moment: another program (a virus scanner,
// an indexer, a sync client) holds the file. On Windows the sharing and lock violations (32, 33)
// and, except for reading, access denied (5), which a rename over a file held without
// FILE_SHARE_DELETE gives; never on POSIX, where an open file stops neither reading nor a rename.
bool MomentaryFileError(int code, bool reading);

// Why the last read, write or rename of this thread failed: the system's own error code (errno on
// POSIX, GetLastError() on Windows), 0 when none has failed. TNewFile and RenameOver set it
// when they fail; the file layer sets it for the failures it finds before asking the system.
int LastFileError();
void SetLastFileError(int code);

// Failures the file layer finds itself, and their codes as the system would give them.
enum class TFileFailure {
    IsFolder,        // a folder stands where the file should be
    DiskFull,        // a write stopped short
    AccessDenied,    // the system refused the file
    NameTaken,       // no free name for a temporary file
    OutOfMemory,     // the bytes to write could not be built
};
int FailureCode(TFileFailure failure);

// The system's description of an error code, in the system's language where it has one, on
// one line without a line end ("Permission denied"); the code in decimal when there is none.
UnicodeString ErrorText(int code);

bool IsRegularFile(const UnicodeString& path);   // follows symbolic links
// A regular file that is not to be written: on Windows it has FILE_ATTRIBUTE_READONLY, on POSIX
// the user has no write permission for it (or, for an administrator, nobody has).
bool IsReadOnlyFile(const UnicodeString& path);
bool IsDirectory(const UnicodeString& path);

// Deletes a file. 0 on success; otherwise a Windows-style system error code:
// 2 not found, 3 folder not found, 5 access denied, 32 in use by another process, other codes as they come.
int RemoveFile(const UnicodeString& path);

// The system's ANSI code page: the platform's own on Windows, code page 932 elsewhere.
// Decoding is lenient (one U+FFFD per invalid sequence); encoding writes '?' for what the
// code page cannot hold.
void AnsiDecodeAppend(std::string_view bytes, UnicodeString& out);
void AnsiEncodeAppend(std::u16string_view text, std::string& out);

// Whether the user's system is set to Japanese: on Windows when its ANSI code page is 932;
// elsewhere when the locale for messages begins with "ja" (JapaneseLocale on the environment).
bool JapaneseSystem();

// The POSIX rule for the language of messages: the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty decides; Japanese when it begins with "ja" ("ja_JP.UTF-8", "ja").
// nullptr stands for a variable that is not set.
inline bool JapaneseLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) return v[0] == 'j' && v[1] == 'a';
    return false;
}

bool EscapeKeyDown();                 // false where there is no keyboard

// The lock and the condition the parallel loop's threads hand work over with. On Windows the
// system's slim lock and condition variable, which wait on the address itself: the C++ library
// there waits on semaphores, and each such wait or wake is a call to the system (under Wine a
// round trip to its server, 137 against 50 microseconds a hand-off). Elsewhere the standard ones.
#ifdef _WIN32
class TLock {
public:
    void lock();
    void unlock();

private:
    friend class TCondition;
    void* srw_ = nullptr;             // the system's lock: one pointer, unlocked when null
};
class TCondition {
public:
    void wait(std::unique_lock<TLock>& lock);
    void notify_one();
    void notify_all();

private:
    void* cv_ = nullptr;              // the system's condition variable: one pointer
};
#else
using TLock = std::mutex;
using TCondition = std::condition_variable;
#endif
UnicodeString ProgramPath();          // full path of the running program file
int ProcessId();
int Processors();                     // processors this process may run on (its affinity), at least 1
// Gives the heap's free memory back to the system where the C library keeps it (the free memory
// of the heaps other threads used above all); nothing where it does not.
void GiveBackFreeMemory();

}  // namespace Platform
