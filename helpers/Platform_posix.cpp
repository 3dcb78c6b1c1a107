// The operating-system services on POSIX systems. Paths are UTF-8 with '/' (the core builds them
// with Windows separators); the ANSI code page is CP932, with tables built once from iconv.
#include "helpers/Platform.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sched.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "helpers/Utf8.h"

namespace {

std::string NativePath(const UnicodeString& path) {
    std::string p;
    Utf8EncodeAppend(path, p);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

thread_local int t_lastFileError = 0;

// Records why a write or rename failed; always false, for `return Failed(errno);`.
bool Failed(int code) {
    t_lastFileError = code;
    return false;
}

[[maybe_unused]] const char* ErrorTextOf(const char* gnu, const char*) { return gnu; }
[[maybe_unused]] const char* ErrorTextOf(int xsi, const char* buf) { return xsi == 0 ? buf : nullptr; }

bool StatPath(const UnicodeString& path, struct stat& st) {
    if (path.empty()) return false;
    return ::stat(NativePath(path).c_str(), &st) == 0;
}

// --- Code page 932 ---
//
// Single bytes: ASCII, half-width katakana A1-DF, and 80, A0, FD-FF as Windows maps them.
// Lead bytes 81-9F and E0-FC take a trail byte 40-7E or 80-FC; a trail byte can thus look like
// ASCII (ソ is 83 5C), so a decoder must never split a pair.
constexpr char16_t kNone = 0;            // no character: invalid byte or pair
constexpr char16_t kLead = 0xFFFF;       // marks a lead byte in the single-byte table

bool IsLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
int LeadIndex(unsigned b) { return b <= 0x9F ? static_cast<int>(b - 0x81) : static_cast<int>(b - 0xE0 + 31); }

struct TCp932 {
    char16_t single[256]{};
    char16_t pair[60][256]{};            // [lead index][trail byte]
    unsigned short encode[65536]{};      // 0: not encodable (U+0000 is handled as ASCII)

    TCp932() {
        for (unsigned b = 0; b < 0x80; ++b) single[b] = static_cast<char16_t>(b);
        for (unsigned b = 0xA1; b <= 0xDF; ++b) single[b] = static_cast<char16_t>(0xFF61 + b - 0xA1);
        single[0x80] = 0x0080;
        single[0xA0] = 0xF8F0;
        single[0xFD] = 0xF8F1;
        single[0xFE] = 0xF8F2;
        single[0xFF] = 0xF8F3;
        for (unsigned b = 0x81; b <= 0xFC; ++b)
            if (IsLeadByte(b)) single[b] = kLead;

        iconv_t dec = iconv_open("UTF-16LE", "CP932");
        if (dec != reinterpret_cast<iconv_t>(-1)) {
            for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
                if (!IsLeadByte(lead)) continue;
                for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                    if (trail == 0x7F) continue;
                    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                    unsigned char outBuf[8];
                    char* ip = in;
                    char* op = reinterpret_cast<char*>(outBuf);
                    size_t il = 2, ol = sizeof outBuf;
                    iconv(dec, nullptr, nullptr, nullptr, nullptr);
                    if (iconv(dec, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0 ||
                        ol != sizeof outBuf - 2)
                        continue;
                    pair[LeadIndex(lead)][trail] = static_cast<char16_t>(outBuf[0] | (outBuf[1] << 8));
                }
            }
            iconv_close(dec);
        }

        // Encoding: ask iconv for every character the table decodes, so that a character with
        // several codes (NEC and IBM extensions) gets the preferred one; fall back to the first.
        for (unsigned b = 0x80; b < 0x100; ++b)
            if (single[b] != kNone && single[b] != kLead) encode[single[b]] = static_cast<unsigned short>(b);
        iconv_t enc = iconv_open("CP932", "UTF-16LE");
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLeadByte(lead)) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char16_t u = pair[LeadIndex(lead)][trail];
                if (u == kNone || encode[u] != 0) continue;
                unsigned short code = static_cast<unsigned short>(lead << 8 | trail);
                if (enc != reinterpret_cast<iconv_t>(-1)) {
                    char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
                    unsigned char outBuf[4];
                    char* ip = in;
                    char* op = reinterpret_cast<char*>(outBuf);
                    size_t il = 2, ol = sizeof outBuf;
                    iconv(enc, nullptr, nullptr, nullptr, nullptr);
                    if (iconv(enc, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0 &&
                        ol == sizeof outBuf - 2)
                        code = static_cast<unsigned short>(outBuf[0] << 8 | outBuf[1]);
                }
                encode[u] = code;
            }
        }
        if (enc != reinterpret_cast<iconv_t>(-1)) iconv_close(enc);
    }
};

const TCp932& Cp932() {
    static const TCp932* const table = new TCp932();   // built on first use, kept for the run
    return *table;
}

}  // namespace

namespace Platform {

bool ReadWholeFile(const UnicodeString& path, std::string& out) {
    if (path.empty()) return false;
    // O_NONBLOCK: a FIFO or device in place of the file must not block the open; fstat rejects it.
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    std::string data;
    data.resize(size);
    size_t got = 0;
    for (;;) {
        // The file's size is known, so the end shows in a small read behind it; only a file
        // that grew meanwhile makes the buffer grow.
        char more[4096];
        const bool full = got == data.size();
        const ssize_t r = full ? ::pread(fd, more, sizeof more, static_cast<off_t>(got))
                               : ::pread(fd, data.data() + got, data.size() - got, static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (r == 0) break;
        if (full) data.append(more, static_cast<size_t>(r));
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    data.resize(got);
    out = std::move(data);
    return true;
}

void TFileMapping::Reset() {
    if (at_) ::munmap(at_, size_);
    at_ = nullptr;
    size_ = 0;
}

void TFileMapping::ReleaseRange(size_t from, size_t to) const {
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    from = from / page * page;
    to = std::min(to, size_) / page * page;
    if (!at_ || to <= from) return;
    ::madvise(static_cast<char*>(at_) + from, to - from, MADV_DONTNEED);
}

bool MapWholeFile(const UnicodeString& path, TFileMapping& out, size_t minSize) {
    if (path.empty()) return false;
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<unsigned long long>(st.st_size) < minSize) {
        ::close(fd);
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at != MAP_FAILED) ::madvise(at, size, MADV_SEQUENTIAL);   // read ahead, from the start on
    // A file that changed size meanwhile is left to the reading loop, which follows it.
    struct stat now;
    const bool same = at != MAP_FAILED && ::fstat(fd, &now) == 0 && now.st_size == st.st_size;
    ::close(fd);
    if (!same) {
        if (at != MAP_FAILED) ::munmap(at, size);
        return false;
    }
    out.Reset();
    out.at_ = at;
    out.size_ = size;
    return true;
}

bool TNewFile::Create(const UnicodeString& path, bool temporary) {
    Close(false);
    temporary_ = temporary;   // POSIX has no such attribute: the page cache decides alone
    if (path.empty()) return Failed(ENOENT);
    const int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Failed(errno);
    handle_ = fd;
    return true;
}

bool TNewFile::Write(std::string_view bytes) {
    if (handle_ == -1) return Failed(EBADF);
    // The kernel takes a few megabytes per call, so that a signal or a slow disk stops one short
    // write rather than one of the whole output.
    constexpr size_t Piece = size_t(4) << 20;
    while (!bytes.empty()) {
        const ssize_t w = ::write(static_cast<int>(handle_), bytes.data(), std::min(bytes.size(), Piece));
        if (w < 0) {
            if (errno == EINTR) continue;
            return Failed(errno);
        }
        if (w == 0) return Failed(ENOSPC);
        bytes.remove_prefix(static_cast<size_t>(w));
    }
    return true;
}

void TNewFile::EndTemporary() { temporary_ = false; }

bool TNewFile::Close(bool flush) {
    if (handle_ == -1) return true;
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    int error = 0;
    if (flush && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error == 0 || Failed(error);
}

bool RenameOver(const UnicodeString& from, const UnicodeString& to, bool durable) {
    if (from.empty() || to.empty()) return Failed(ENOENT);
    const std::string target = NativePath(to);
    if (::rename(NativePath(from).c_str(), target.c_str()) != 0) return Failed(errno);
    if (!durable) return true;
    // Make the new directory entry durable as well.
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool MomentaryFileError(int, bool) { return false; }

int LastFileError() { return t_lastFileError; }
void SetLastFileError(int code) { t_lastFileError = code; }

int FailureCode(TFileFailure failure) {
    switch (failure) {
        case TFileFailure::IsFolder: return EISDIR;
        case TFileFailure::DiskFull: return ENOSPC;
        case TFileFailure::AccessDenied: return EACCES;
        case TFileFailure::NameTaken: return EEXIST;
        case TFileFailure::OutOfMemory: return ENOMEM;
    }
    return EIO;
}

UnicodeString ErrorText(int code) {
    char buf[256] = {};
    // strerror_r comes in two shapes (GNU: returns the text; XSI: fills buf, returns 0).
    const char* text = ErrorTextOf(::strerror_r(code, buf, sizeof buf), buf);
    if (!text || !*text) {
        const auto end = std::to_chars(buf, buf + sizeof buf, code).ptr;
        *end = '\0';
        text = buf;
    }
    UnicodeString out;
    Utf8DecodeAppend(text, out);
    return out;
}

bool IsRegularFile(const UnicodeString& path) {
    struct stat st;
    return StatPath(path, st) && S_ISREG(st.st_mode);
}

bool IsDirectory(const UnicodeString& path) {
    struct stat st;
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsReadOnlyFile(const UnicodeString& path) {
    struct stat st;
    if (!StatPath(path, st) || !S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;   // not even for root
    return ::faccessat(AT_FDCWD, NativePath(path).c_str(), W_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EROFS);
}

int RemoveFile(const UnicodeString& path) {
    if (path.empty()) return 2;
    const std::string p = NativePath(path);
    if (::unlink(p.c_str()) == 0) return 0;
    switch (errno) {
        case ENOENT: {
            const size_t slash = p.rfind('/');
            if (slash == std::string::npos || slash == 0) return 2;
            struct stat st;
            return ::stat(p.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 2 : 3;
        }
        case ENOTDIR: return 3;
        case EACCES: case EPERM: case EISDIR: case EROFS: return 5;
        case EBUSY: case ETXTBSY: return 32;
        case ENAMETOOLONG: return 206;
        case EINVAL: return 87;
        default: return 31;                       // a device or other general failure
    }
}

void AnsiDecodeAppend(std::string_view bytes, UnicodeString& out) {
    const size_t n = bytes.size();
    size_t i = 0;
    const TCp932* t = nullptr;
    while (i < n) {
        const unsigned b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
            continue;
        }
        if (t == nullptr) t = &Cp932();
        const char16_t s = t->single[b];
        if (s != kLead) {
            out.push_back(s == kNone ? kReplacementChar : s);
            ++i;
            continue;
        }
        if (i + 1 >= n) {                          // a lead byte at the very end
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        const unsigned trail = static_cast<unsigned char>(bytes[i + 1]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) {
            out.push_back(kReplacementChar);           // lone lead byte; the next byte stands alone
            ++i;
            continue;
        }
        const char16_t u = t->pair[LeadIndex(b)][trail];
        out.push_back(u == kNone ? kReplacementChar : u);
        i += 2;
    }
}

void AnsiEncodeAppend(std::u16string_view text, std::string& out) {
    const size_t n = text.size();
    const TCp932* t = nullptr;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {          // outside the code page: one '?' per character
            if (c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
            out.push_back('?');
            continue;
        }
        if (t == nullptr) t = &Cp932();
        const unsigned short code = t->encode[c];
        if (code == 0) out.push_back('?');
        else if (code < 0x100) out.push_back(static_cast<char>(code));
        else {
            out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        }
    }
}

bool JapaneseSystem() {
    return JapaneseLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

bool EscapeKeyDown() { return false; }

UnicodeString ProgramPath() {
    std::string buf(4096, '\0');
    const ssize_t r = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (r <= 0 || static_cast<size_t>(r) >= buf.size()) return UnicodeString();
    buf.resize(static_cast<size_t>(r));
    UnicodeString out;
    Utf8DecodeAppend(buf, out);
    return out;
}

int ProcessId() { return static_cast<int>(::getpid()); }

void GiveBackFreeMemory() {
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

int Processors() {
#ifdef __linux__
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

}  // namespace Platform
