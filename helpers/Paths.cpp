// Path routines with the rules of Windows on every platform: backslash and slash both separate,
// a colon ends a drive name, 260 characters at most, and no control character, '"', '<', '>' or '|'.
#include "helpers/MyFunc.h"

#include "helpers/Platform.h"

namespace {

constexpr size_t kMaxPath = 260;          // a path must be shorter than this
constexpr size_t kMaxDeletePath = 248;    // the delete's own, stricter limit
const UnicodeString kLongPrefix = u"\\\\?\\";

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsForbidden(char16_t c) {
    return c < 0x20 || c == u'"' || c == u'<' || c == u'>' || c == u'|';
}

bool HasForbidden(const UnicodeString& path) {
    for (char16_t c : path)
        if (IsForbidden(c)) return true;
    return false;
}

bool HasLongPrefix(const UnicodeString& path) { return path.rfind(kLongPrefix, 0) == 0; }

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Offset of the drive name "C:" (0, or 4 behind the extended-length prefix); npos when none.
size_t DriveAt(const UnicodeString& path) {
    const size_t at = HasLongPrefix(path) ? kLongPrefix.size() : 0;
    if (path.size() >= at + 2 && IsAsciiLetter(path[at]) && path[at + 1] == u':') return at;
    return UnicodeString::npos;
}

size_t LastSep(const UnicodeString& path) { return path.find_last_of(u"\\/"); }

// The folder part without its trailing separator, except for the root separator of a drive or of
// the whole file system, which stays.
UnicodeString FolderPart(const UnicodeString& path) {
    const size_t sep = LastSep(path);
    const size_t drive = DriveAt(path);
    if (sep == UnicodeString::npos)
        return drive == UnicodeString::npos ? UnicodeString() : path.substr(0, drive + 2);
    if (drive != UnicodeString::npos && sep == drive + 2) return path.substr(0, sep + 1);
    if (sep == 0) return path.substr(0, 1);
    return path.substr(0, sep);
}

}  // namespace

UnicodeString AddPathDelim(const UnicodeString& path) {
    if (!path.empty() && IsSep(path.back())) return path;
    return path + u'\\';
}

UnicodeString FileDirOf(const UnicodeString& path) {
    if (StrNoSpace(path).empty()) return UnicodeString();
    if (path.size() >= kMaxPath && !HasLongPrefix(path)) return UnicodeString();
    if (HasForbidden(path)) return UnicodeString();
    return AddPathDelim(FolderPart(path));
}

UnicodeString FileNameOf(const UnicodeString& path) {
    if (StrNoSpace(path).empty() || HasForbidden(path)) return UnicodeString();
    const size_t p = path.find_last_of(u"\\/:");
    return p == UnicodeString::npos ? path : path.substr(p + 1);
}

// A path with a forbidden character has no extension here rather than raising an error: an
// exception leaving a window procedure would end the process.
UnicodeString FileExtOf(const UnicodeString& path) {
    if (HasForbidden(path)) return UnicodeString();
    const size_t dot = path.rfind(u'.');
    if (dot == UnicodeString::npos) return UnicodeString();
    const size_t sep = LastSep(path);
    if (sep != UnicodeString::npos && sep > dot) return UnicodeString();
    return StrLower(path.substr(dot));
}

UnicodeString PathFolderOf(const UnicodeString& path) {
    for (size_t i = path.size(); i-- > 0;)
        if (IsSep(path[i])) return path.substr(0, i + 1);
    return UnicodeString();
}

UnicodeString PathNameOf(const UnicodeString& path) {
    const size_t sep = LastSep(path);
    return sep == UnicodeString::npos ? path : path.substr(sep + 1);
}

UnicodeString PathWithExt(const UnicodeString& path, const UnicodeString& ext) {
    for (size_t i = path.size(); i-- > 0;) {
        if (IsSep(path[i])) break;
        if (path[i] == u'.') return path.substr(0, i) + ext;
    }
    return path + ext;
}

UnicodeString JoinPath(UnicodeString dir, const UnicodeString& name) {
    if (!dir.empty() && !IsSep(dir.back())) {
#ifdef _WIN32
        dir += u'\\';
#else
        dir += u'/';
#endif
    }
    return dir + name;
}

bool FileExistsS(const UnicodeString& path) {
    if (path.empty() || HasForbidden(path)) return false;
    return Platform::IsRegularFile(path);
}

bool FileDeleteS(const UnicodeString& path) {
    if (path.empty()) return false;
    if (path.size() >= kMaxDeletePath && !HasLongPrefix(path)) return false;
    if (StrNoSpace(path).empty() || HasForbidden(path)) return false;
    const size_t drive = DriveAt(path);
    for (size_t k = 0; k < path.size(); ++k)
        if (path[k] == u':' && !(drive != UnicodeString::npos && k == drive + 1)) return false;
    const UnicodeString folder = FolderPart(path);
    if (!folder.empty() && !Platform::IsDirectory(folder)) return false;
    switch (Platform::RemoveFile(path)) {
        case 2:    // not found
        case 3:    // folder not found
        case 5:    // access denied (also a folder)
        case 32:   // held by another process
            return false;
        default:
            return true;
    }
}
