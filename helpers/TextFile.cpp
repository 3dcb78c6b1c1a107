// Whole-file text: byte-order marks, line splitting at CR LF / LF / CR, lenient decoding, and
// atomic replacement of a file through a temporary file in the same folder.
#include "helpers/TextFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "helpers/Platform.h"
#include "helpers/Retry.h"
#include "helpers/Utf8.h"

TFileFaults g_FileFaults;

namespace {

thread_local std::function<void(const UnicodeString&)> t_waitNotice;

// One try after another of a step of reading or replacing a file while another program holds
// it (RetryWhileHeld); shown is the file the user knows, path the one the step works on.
// Returns 0 or the last try's error code.
int TryStep(TFileStep step, const UnicodeString& shown, const UnicodeString& path,
            const std::function<int()>& attempt) {
    const bool reading = step == TFileStep::Read;
    return RetryWhileHeld(
        [&] {
            if (g_FileFaults.script)
                if (const int code = g_FileFaults.script(step, path)) return code;
            return attempt();
        },
        [reading](int code) { return Platform::MomentaryFileError(code, reading); },
        [&shown] { if (t_waitNotice) t_waitNotice(shown); },
        g_FileFaults.clock ? *g_FileFaults.clock : SystemRetryClock());
}

bool Is16(TTextEnc e) { return e == TTextEnc::Utf16LE || e == TTextEnc::Utf16BE; }

char16_t Unit16(std::string_view b, size_t i, bool le) {
    const unsigned lo = static_cast<unsigned char>(b[i + (le ? 0 : 1)]);
    const unsigned hi = static_cast<unsigned char>(b[i + (le ? 1 : 0)]);
    return static_cast<char16_t>(lo | hi << 8);
}

// UTF-16 per code unit (surrogates pass through as they are); an odd last byte gives U+FFFD.
void Decode16Append(UnicodeString& out, std::string_view bytes, bool le) {
    const size_t n = bytes.size();
    size_t i = 0;
    for (; i + 1 < n; i += 2) out.push_back(Unit16(bytes, i, le));
    if (i < n) out.push_back(kReplacementChar);
}

// Splits off the next line of an 8-bit text at pos.
std::string_view NextLine8(TTextFile& f) {
    const std::string_view b = f.Bytes();
    const size_t start = f.pos, end = LineEnd8(b, start);
    f.pos = NextLineStart8(b, end);
    return b.substr(start, end - start);
}

// Splits off and decodes the next line of a UTF-16 text at pos; line ends are whole code units.
void NextLine16(TTextFile& f, UnicodeString& line) {
    const std::string_view b = f.Bytes();
    const bool le = f.enc == TTextEnc::Utf16LE;
    const size_t n = b.size(), start = f.pos;
    size_t i = start;
    char16_t u = 0;
    for (; i + 1 < n; i += 2) {
        u = Unit16(b, i, le);
        if (u == u'\r' || u == u'\n') break;
    }
    if (i + 1 >= n) i = n;                        // the end, an odd last byte included
    Decode16Append(line, b.substr(start, i - start), le);
    if (i == n) f.pos = n;
    else if (u == u'\r' && i + 3 < n && Unit16(b, i + 2, le) == u'\n') f.pos = i + 4;
    else f.pos = i + 2;
}

// The encoding by the mark at the start of the bytes, and the position behind the mark.
void DetectEncoding(TTextFile& f) {
    f.pos = 0;
    f.utf8Bom = false;
    f.enc = TTextEnc::Ansi;
    const std::string_view b = f.Bytes();
    const auto at = [&](size_t k) { return static_cast<unsigned char>(b[k]); };
    if (b.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        f.enc = TTextEnc::Utf8;
        f.utf8Bom = true;
        f.pos = 3;
    } else if (b.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        f.enc = TTextEnc::Utf16LE;
        f.pos = 2;
    } else if (b.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        f.enc = TTextEnc::Utf16BE;
        f.pos = 2;
    }
}

// From this size on a file is mapped rather than read: its bytes are then neither copied nor
// given fresh memory, which for tens of megabytes is about a sixth of the time reading takes.
constexpr size_t kMapFrom = size_t(1) << 20;

}  // namespace

void OpenTextBytes(std::string bytes, TTextFile& f) {
    f.mapped.Reset();
    f.bytes = std::move(bytes);
    DetectEncoding(f);
}

bool LoadTextFile(const UnicodeString& path, TTextFile& f) {
    const int code = TryStep(TFileStep::Read, path, path, [&] {
        if (Platform::MapWholeFile(path, f.mapped, kMapFrom)) {
            f.bytes.clear();
            DetectEncoding(f);
            return 0;
        }
        std::string bytes;
        Platform::SetLastFileError(0);
        if (!Platform::ReadWholeFile(path, bytes)) {
            const int why = Platform::LastFileError();
            return why != 0 ? why : Platform::FailureCode(Platform::TFileFailure::AccessDenied);
        }
        OpenTextBytes(std::move(bytes), f);
        return 0;
    });
    return code == 0;
}

bool NextLine(TTextFile& f, UnicodeString& line) {
    line.clear();
    if (f.pos >= f.Bytes().size()) return false;
    if (Is16(f.enc)) {
        NextLine16(f, line);
        return true;
    }
    DecodeAppend(line, NextLine8(f), f.enc);
    return true;
}

size_t LineEnd8(std::string_view bytes, size_t pos) {
    while (pos < bytes.size() && bytes[pos] != '\r' && bytes[pos] != '\n') ++pos;
    return pos;
}

size_t NextLineStart8(std::string_view bytes, size_t lineEnd) {
    const size_t n = bytes.size();
    if (lineEnd >= n) return n;
    return lineEnd + ((bytes[lineEnd] == '\r' && lineEnd + 1 < n && bytes[lineEnd + 1] == '\n') ? 2 : 1);
}

bool LoadTextLines(const UnicodeString& path, std::vector<UnicodeString>& lines) {
    TTextFile f;
    if (!LoadTextFile(path, f)) return false;
    lines.clear();
    UnicodeString line;
    while (NextLine(f, line)) lines.push_back(line);
    return true;
}

void EncodeAppend(std::string& out, std::u16string_view s, TTextEnc enc) {
    switch (enc) {
        case TTextEnc::Utf8: Utf8EncodeAppend(s, out); break;
        case TTextEnc::Ansi: Platform::AnsiEncodeAppend(s, out); break;
        case TTextEnc::Utf16LE:
        case TTextEnc::Utf16BE:
            for (char16_t u : s) {
                const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
                if (enc == TTextEnc::Utf16LE) { out.push_back(lo); out.push_back(hi); }
                else { out.push_back(hi); out.push_back(lo); }
            }
            break;
    }
}

void DecodeAppend(UnicodeString& out, std::string_view bytes, TTextEnc enc) {
    switch (enc) {
        case TTextEnc::Utf8: Utf8DecodeAppend(bytes, out); break;
        case TTextEnc::Ansi: Platform::AnsiDecodeAppend(bytes, out); break;
        case TTextEnc::Utf16LE: Decode16Append(out, bytes, true); break;
        case TTextEnc::Utf16BE: Decode16Append(out, bytes, false); break;
    }
}

namespace {

// A name beside path that no other file has: path + ".~t846-<process>-<counter>.tmp". The
// target's own name first, so that a left-over file shows what it would have become, and our
// mark, so that it shows who left it (and RemoveStaleTempFiles knows it for ours).
constexpr char16_t kTempMark[] = u".~";
constexpr char16_t kTempTag[] = u"t846-";
constexpr char16_t kTempExt[] = u".tmp";

UnicodeString TempNameFor(const UnicodeString& path) {
    static std::atomic<unsigned> counter{0};
    for (int tries = 0; tries < 1000; ++tries) {
        UnicodeString name = path + kTempMark + kTempTag + IntToStrS(Platform::ProcessId()) + u"-" +
                             IntToStrS(static_cast<int>(counter++ & 0x7FFFFFFF)) + kTempExt;
        if (!Platform::IsRegularFile(name) && !Platform::IsDirectory(name)) return name;
    }
    return UnicodeString();
}

// Skips a run of 1 to 10 decimal digits at the start of s; false when there is none.
bool SkipNumber(std::u16string_view& s) {
    size_t n = 0;
    while (n < s.size() && n < 11 && s[n] >= u'0' && s[n] <= u'9') ++n;
    if (n == 0 || n > 10) return false;
    s.remove_prefix(n);
    return true;
}

bool SkipText(std::u16string_view& s, std::u16string_view text) {
    if (!s.starts_with(text)) return false;
    s.remove_prefix(text.size());
    return true;
}

// Records why a step failed; always false.
bool FailedWith(int code) {
    Platform::SetLastFileError(code);
    return false;
}
// Records a failure found before the system was asked; always false.
bool FailedWith(Platform::TFileFailure failure) { return FailedWith(Platform::FailureCode(failure)); }

}  // namespace

TFileWaitNotice::TFileWaitNotice(std::function<void(const UnicodeString&)> notice)
    : previous_(std::exchange(t_waitNotice, std::move(notice))) {}

TFileWaitNotice::~TFileWaitNotice() { t_waitNotice = std::move(previous_); }

bool IsTempFileName(std::u16string_view name, std::u16string_view targetName) {
    if (targetName.empty() || !SkipText(name, targetName) || !SkipText(name, kTempMark)) return false;
    SkipText(name, kTempTag);   // without it: the names of earlier versions
    return SkipNumber(name) && SkipText(name, u"-") && SkipNumber(name) && name == kTempExt;
}

void RemoveStaleTempFiles(const UnicodeString& path) {
    namespace fs = std::filesystem;
    const UnicodeString folder = PathFolderOf(path), name = PathNameOf(path);
    if (name.empty()) return;
    UnicodeString where = folder.empty() ? UnicodeString(u".") : folder;
    std::replace(where.begin(), where.end(), u'\\', u'/');   // either separator on Windows
    const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    std::error_code ec;
    try {
        for (fs::directory_iterator it(fs::path(where), ec), end; !ec && it != end; it.increment(ec)) {
            try {
                const UnicodeString entry = it->path().filename().u16string();
                if (!IsTempFileName(entry, name)) continue;
                std::error_code e;
                // Only a regular file of its own (a link named so is left alone), last written
                // more than a day ago: a run writing it now is not disturbed.
                if (!fs::is_regular_file(fs::symlink_status(it->path(), e)) || e) continue;
                const auto written = fs::last_write_time(it->path(), e);
                if (e || written > dayAgo) continue;
                Platform::RemoveFile(folder + entry);
            } catch (...) {
                // A name that does not convert is none of ours.
            }
        }
    } catch (...) {
        // The folder cannot be listed: nothing is removed.
    }
}

bool TAtomicFile::Open(const UnicodeString& path) {
    using Platform::TFileFailure;
    Discard();
    if (path.empty()) return FailedWith(TFileFailure::AccessDenied);
    if (Platform::IsDirectory(path)) return FailedWith(TFileFailure::IsFolder);
    // A read-only file is not to be written; replacing it would drop its attribute too.
    if (Platform::IsReadOnlyFile(path)) return FailedWith(TFileFailure::AccessDenied);
    UnicodeString tmp = TempNameFor(path);
    if (tmp.empty()) return FailedWith(TFileFailure::NameTaken);
    const int code = TryStep(TFileStep::Create, path, tmp,
                             [&] { return file_.Create(tmp, true) ? 0 : Platform::LastFileError(); });
    if (code != 0) return FailedWith(code);
    path_ = path;
    tmp_ = std::move(tmp);
    written_ = 0;
    error_ = 0;
    return true;
}

bool TAtomicFile::Write(std::string_view bytes) {
    if (error_ == 0 && !file_.IsOpen()) error_ = Platform::FailureCode(Platform::TFileFailure::AccessDenied);
    if (error_ != 0) return false;
    // The fault seam: with failWriteAfter set, only that many bytes reach the file and the write
    // fails as on a full disk.
    const long long limit = g_FileFaults.failWriteAfter;
    const bool cut = limit >= 0 && written_ + static_cast<long long>(bytes.size()) > limit;
    if (cut) bytes = bytes.substr(0, static_cast<size_t>(std::max(0LL, limit - written_)));
    if (!file_.Write(bytes)) {
        error_ = Platform::LastFileError();
        return false;
    }
    written_ += static_cast<long long>(bytes.size());
    if (cut) {
        error_ = Platform::FailureCode(Platform::TFileFailure::DiskFull);
        return false;
    }
    return true;
}

bool TAtomicFile::Commit(bool durable) {
    // The fault seam's write fails, at the latest, once everything has been written.
    if (error_ == 0 && g_FileFaults.failWriteAfter >= 0) error_ = Platform::FailureCode(Platform::TFileFailure::DiskFull);
    bool ok = error_ == 0 && file_.IsOpen();
    if (!ok && error_ == 0) error_ = Platform::FailureCode(Platform::TFileFailure::AccessDenied);
    if (ok) file_.EndTemporary();
    if (ok && !file_.Close(durable)) ok = false;
    if (ok && g_FileFaults.failRename) ok = FailedWith(Platform::TFileFailure::AccessDenied);
    if (ok) {
        // Once begun, the rename is waited for to its end: Escape is not asked here, so the
        // host's file is the old one or the whole new one.
        const int code = TryStep(TFileStep::Rename, path_, tmp_, [&] {
            return Platform::RenameOver(tmp_, path_, durable) ? 0 : Platform::LastFileError();
        });
        if (code != 0) ok = FailedWith(code);
    }
    if (ok) {
        tmp_.clear();
        return true;
    }
    const int why = error_ != 0 ? error_ : Platform::LastFileError();
    Discard();
    Platform::SetLastFileError(why);
    return false;
}

void TAtomicFile::Discard() {
    file_.Close(false);
    // Leaves the reason of a failure as it was. A file that still cannot be deleted stays,
    // until a start-up a day later (RemoveStaleTempFiles).
    if (!tmp_.empty()) {
        TryStep(TFileStep::Remove, path_, tmp_, [this] {
            const int code = Platform::RemoveFile(tmp_);
            return code == 2 ? 0 : code;   // gone already
        });
    }
    tmp_.clear();
}

bool SaveBytesAtomic(const UnicodeString& path, std::span<const std::string_view> parts,
                     const std::function<void()>& written) {
    TAtomicFile file;
    if (!file.Open(path)) return false;
    for (std::string_view part : parts) file.Write(part);
    if (written) written();
    return file.Commit(true);
}

bool SaveBytesAtomic(const UnicodeString& path, std::string_view prefix, std::string_view body) {
    const std::string_view parts[] = {prefix, body};
    return SaveBytesAtomic(path, parts);
}
