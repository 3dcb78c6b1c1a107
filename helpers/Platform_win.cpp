// The operating-system services on Windows (Win32, wide-character calls). The only place where
// the core's char16_t text meets wchar_t.
#include "helpers/Platform.h"

#include <windows.h>
#include <malloc.h>   // _get_heap_handle

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "helpers/Utf8.h"

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t expected on Windows");

const wchar_t* W(const UnicodeString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
wchar_t* W(char16_t* s) { return reinterpret_cast<wchar_t*>(s); }

constexpr DWORD kChunk = 1u << 30;            // ReadFile/WriteFile take a DWORD length

thread_local DWORD t_lastFileError = 0;

// Records why a read, write or rename failed; always false, for `return Failed(code);`.
bool Failed(DWORD code) {
    t_lastFileError = code;
    return false;
}

// GetLastError(), or the fallback when the system set none.
DWORD LastErrorOr(DWORD fallback) {
    const DWORD e = GetLastError();
    return e != 0 ? e : fallback;
}

// The lead bytes of the ANSI code page, looked up once.
struct TAnsiInfo {
    UINT cp = CP_ACP;
    bool utf8 = false;
    bool lead[256]{};

    TAnsiInfo() {
        cp = GetACP();
        utf8 = cp == CP_UTF8;
        CPINFO info{};
        if (!utf8 && GetCPInfo(CP_ACP, &info)) {
            for (int k = 0; k + 1 < MAX_LEADBYTES && info.LeadByte[k] != 0; k += 2)
                for (unsigned b = info.LeadByte[k]; b <= info.LeadByte[k + 1]; ++b) lead[b] = true;
        }
    }
};

const TAnsiInfo& AnsiInfo() {
    static const TAnsiInfo info;
    return info;
}

// A lead byte takes the next byte as its trail, unless that is a control, a digit or a sign
// below 0x40 or DEL, which no double-byte code page uses as a trail byte: then the lead byte is
// invalid on its own and the next byte keeps its meaning (a line end, a comma).
bool PairAt(const TAnsiInfo& a, const char* p, size_t i, size_t n) {
    if (!a.lead[static_cast<unsigned char>(p[i])] || i + 1 >= n) return false;
    const unsigned t = static_cast<unsigned char>(p[i + 1]);
    return t >= 0x40 && t != 0x7F;
}

// Decodes a run of non-ASCII bytes that does not split a double-byte character.
void DecodeRun(const TAnsiInfo& a, const char* p, int len, UnicodeString& out) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(len));
    int got = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, p, len, W(out.data() + at), len);
    if (got > 0) {
        out.resize(at + static_cast<size_t>(got));
        return;
    }
    // Something in the run is invalid: convert character by character, U+FFFD for each bad one.
    out.resize(at);
    for (int i = 0; i < len;) {
        const int n = PairAt(a, p, static_cast<size_t>(i), static_cast<size_t>(len)) ? 2 : 1;
        wchar_t w[2];
        got = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, p + i, n, w, 2);
        if (got > 0) out.append(reinterpret_cast<const char16_t*>(w), static_cast<size_t>(got));
        else out.push_back(kReplacementChar);
        i += n;
    }
}

}  // namespace

namespace Platform {

bool ReadWholeFile(const UnicodeString& path, std::string& out) {
    if (path.empty()) return Failed(ERROR_PATH_NOT_FOUND);
    HANDLE h = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Failed(LastErrorOr(ERROR_READ_FAULT));
    LARGE_INTEGER size{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > static_cast<size_t>(-1) / 2) {
        CloseHandle(h);
        return Failed(ERROR_INVALID_FUNCTION);
    }
    const size_t bytes = static_cast<size_t>(size.QuadPart);
    std::string data;
    data.resize(bytes);
    size_t got = 0;
    DWORD error = 0;                                        // a locked range gives 33
    while (got < data.size()) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - got, kChunk));
        DWORD n = 0;
        if (!ReadFile(h, data.data() + got, want, &n, nullptr)) {
            error = LastErrorOr(ERROR_READ_FAULT);
            break;
        }
        if (n == 0) break;                                  // the file shrank meanwhile
        got += n;
    }
    CloseHandle(h);
    if (error != 0) return Failed(error);
    data.resize(got);
    out = std::move(data);
    return true;
}

void TFileMapping::Reset() {
    if (at_) UnmapViewOfFile(at_);
    at_ = nullptr;
    size_ = 0;
}

void TFileMapping::ReleaseRange(size_t from, size_t to) const {
    constexpr size_t kPage = 4096;
    from = from / kPage * kPage;
    to = std::min(to, size_) / kPage * kPage;
    if (!at_ || to <= from) return;
    VirtualUnlock(static_cast<char*>(at_) + from, to - from);
}

bool MapWholeFile(const UnicodeString& path, TFileMapping& out, size_t minSize) {
    if (path.empty()) return false;
    HANDLE h = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) || size.QuadPart <= 0 ||
        static_cast<unsigned long long>(size.QuadPart) < minSize ||
        static_cast<unsigned long long>(size.QuadPart) > static_cast<size_t>(-1) / 2) {
        CloseHandle(h);
        return false;
    }
    const size_t bytes = static_cast<size_t>(size.QuadPart);
    HANDLE m = CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    void* at = m ? MapViewOfFile(m, FILE_MAP_READ, 0, 0, bytes) : nullptr;
    if (m) CloseHandle(m);                    // the view keeps the mapping alive
    // A file that changed size meanwhile is left to the reading loop.
    LARGE_INTEGER now{};
    const bool same = at && GetFileSizeEx(h, &now) && now.QuadPart == size.QuadPart;
    CloseHandle(h);
    if (!same) {
        if (at) UnmapViewOfFile(at);
        return false;
    }
    out.Reset();
    out.at_ = at;
    out.size_ = bytes;
    return true;
}

bool TNewFile::Create(const UnicodeString& path, bool temporary) {
    Close(false);
    if (path.empty()) return Failed(ERROR_PATH_NOT_FOUND);
    // FILE_ATTRIBUTE_TEMPORARY: the system may keep the bytes in the cache instead of writing
    // them out at once, as the file is renamed (then flushed where that is asked) or deleted soon.
    HANDLE h = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           temporary ? FILE_ATTRIBUTE_TEMPORARY : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Failed(LastErrorOr(ERROR_GEN_FAILURE));
    handle_ = reinterpret_cast<std::intptr_t>(h);
    temporary_ = temporary;
    return true;
}

// The attributes travel with the file through the rename: the file the host or the next start
// reads must not keep the temporary one. Should clearing it fail, the file is still whole.
void TNewFile::EndTemporary() {
    if (handle_ == -1 || !temporary_) return;
    temporary_ = false;
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info)) return;
    info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_TEMPORARY);
    if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info);
}

bool TNewFile::Write(std::string_view bytes) {
    if (handle_ == -1) return Failed(ERROR_INVALID_HANDLE);
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    while (!bytes.empty()) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), kChunk));
        DWORD n = 0;
        if (!WriteFile(h, bytes.data(), want, &n, nullptr)) return Failed(LastErrorOr(ERROR_WRITE_FAULT));
        if (n == 0) return Failed(ERROR_DISK_FULL);
        bytes.remove_prefix(n);
    }
    return true;
}

bool TNewFile::Close(bool flush) {
    if (handle_ == -1) return true;
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    handle_ = -1;
    DWORD error = 0;
    if (flush && !FlushFileBuffers(h)) error = LastErrorOr(ERROR_WRITE_FAULT);
    if (!CloseHandle(h) && error == 0) error = LastErrorOr(ERROR_WRITE_FAULT);
    return error == 0 || Failed(error);
}

bool RenameOver(const UnicodeString& from, const UnicodeString& to, bool durable) {
    if (from.empty() || to.empty()) return Failed(ERROR_PATH_NOT_FOUND);
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
    if (MoveFileExW(W(from), W(to), flags)) return true;
    return Failed(LastErrorOr(ERROR_ACCESS_DENIED));
}

bool MomentaryFileError(int code, bool reading) {
    switch (code) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return true;
        case ERROR_ACCESS_DENIED: return !reading;
        default: return false;
    }
}

int LastFileError() { return static_cast<int>(t_lastFileError); }
void SetLastFileError(int code) { t_lastFileError = static_cast<DWORD>(code); }

int FailureCode(TFileFailure failure) {
    switch (failure) {
        case TFileFailure::IsFolder: return ERROR_ACCESS_DENIED;   // what writing over a folder gives
        case TFileFailure::DiskFull: return ERROR_DISK_FULL;
        case TFileFailure::AccessDenied: return ERROR_ACCESS_DENIED;
        case TFileFailure::NameTaken: return ERROR_FILE_EXISTS;
        case TFileFailure::OutOfMemory: return ERROR_NOT_ENOUGH_MEMORY;
    }
    return ERROR_GEN_FAILURE;
}

UnicodeString ErrorText(int code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(code), 0,
                                   reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    UnicodeString out;
    if (n > 0 && text) out.assign(reinterpret_cast<const char16_t*>(text), n);
    if (text) LocalFree(text);
    // The system's texts end in CR LF, some have a line break inside.
    for (char16_t& c : out)
        if (c == u'\r' || c == u'\n') c = u' ';
    while (!out.empty() && (out.back() == u' ' || out.back() == u'\t')) out.pop_back();
    if (out.empty()) {
        char buf[16];
        const auto end = std::to_chars(buf, buf + sizeof buf, code).ptr;
        out.assign(buf, end);
    }
    return out;
}

bool IsRegularFile(const UnicodeString& path) {
    if (path.empty()) return false;
    const DWORD a = GetFileAttributesW(W(path));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsDirectory(const UnicodeString& path) {
    if (path.empty()) return false;
    const DWORD a = GetFileAttributesW(W(path));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsReadOnlyFile(const UnicodeString& path) {
    if (path.empty()) return false;
    const DWORD a = GetFileAttributesW(W(path));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (a & FILE_ATTRIBUTE_READONLY) != 0;
}

int RemoveFile(const UnicodeString& path) {
    if (path.empty()) return ERROR_FILE_NOT_FOUND;
    if (DeleteFileW(W(path))) return 0;
    const DWORD e = GetLastError();
    return e == 0 ? ERROR_GEN_FAILURE : static_cast<int>(e);
}

void AnsiDecodeAppend(std::string_view bytes, UnicodeString& out) {
    const TAnsiInfo& a = AnsiInfo();
    if (a.utf8) {
        Utf8DecodeAppend(bytes, out);
        return;
    }
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
            continue;
        }
        // A run of non-ASCII characters; a trail byte may look like ASCII, so it stays with its lead.
        const size_t start = i;
        while (i < n && static_cast<unsigned char>(bytes[i]) >= 0x80 && i - start < kChunk)
            i += PairAt(a, bytes.data(), i, n) ? 2 : 1;
        DecodeRun(a, bytes.data() + start, static_cast<int>(i - start), out);
    }
}

void AnsiEncodeAppend(std::u16string_view text, std::string& out) {
    const TAnsiInfo& a = AnsiInfo();
    if (a.utf8) {
        Utf8EncodeAppend(text, out);
        return;
    }
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (text[i] < 0x80) {
            out.push_back(static_cast<char>(text[i]));
            ++i;
            continue;
        }
        if (text[i] >= 0xD800 && text[i] <= 0xDFFF) {     // outside the code page: one '?' each
            if (text[i] <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
            out.push_back('?');
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < n && text[i] >= 0x80 && (text[i] < 0xD800 || text[i] > 0xDFFF) &&
               i - start < kChunk / 4)
            ++i;
        const int len = static_cast<int>(i - start);
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(len) * 2);
        // No best fit: a character the code page lacks becomes '?', never a look-alike.
        const int got = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, W(text.data() + start), len,
                                            out.data() + at, len * 2, "?", nullptr);
        out.resize(at + static_cast<size_t>(got > 0 ? got : 0));
        if (got <= 0) out.append(static_cast<size_t>(len), '?');
    }
}

bool JapaneseSystem() { return AnsiInfo().cp == 932; }

bool EscapeKeyDown() { return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }

UnicodeString ProgramPath() {
    std::vector<char16_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, W(buf.data()), static_cast<DWORD>(buf.size()));
        if (n == 0) return UnicodeString();
        if (n < buf.size()) return UnicodeString(buf.data(), n);
        if (buf.size() >= 32768) return UnicodeString();
        buf.resize(buf.size() * 2);
    }
}

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*),
              "the slim lock and condition variable are one pointer each");

void TLock::lock() { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }
void TLock::unlock() { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }

void TCondition::wait(std::unique_lock<TLock>& lock) {
    SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&cv_),
                              reinterpret_cast<PSRWLOCK>(&lock.mutex()->srw_), INFINITE, 0);
}
void TCondition::notify_one() { WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&cv_)); }
void TCondition::notify_all() { WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&cv_)); }

void GiveBackFreeMemory() {
    // malloc and new take from the C library's own heap, not from the process heap.
    HeapCompact(reinterpret_cast<HANDLE>(_get_heap_handle()), 0);
    HeapCompact(GetProcessHeap(), 0);
}

int Processors() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int n = 0;
        for (; process != 0; process &= process - 1) ++n;
        return n;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return std::max(1, static_cast<int>(info.dwNumberOfProcessors));
}

}  // namespace Platform
