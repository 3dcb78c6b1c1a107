// Text, number, path and file routines shared by the whole tool. None keeps state, none throws.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

using UnicodeString = std::u16string;   // UTF-16 everywhere in the core

// --- Conversions (never fail: a malformed text gives 0, 0.0 or false) ---
bool StrToFlg(const UnicodeString& s);
UnicodeString FlgToStr(bool b);
int StrToIntDef0(std::u16string_view s);
UnicodeString IntToStrS(int v);
double StrToFloatDef0(std::u16string_view s);
UnicodeString FloatToStrS(double x);

// Byte-level forms of the same rules, for the hot paths of the transfer file.
int StrToIntDef0(std::string_view s);
double StrToFloatDef0(std::string_view s);
void AppendIntS(std::string& out, int v);          // IntToStrS, appended as ASCII
void AppendFloatS(std::string& out, double x);     // FloatToStrS, appended as ASCII
// Several values so, each after a blank (the first too when blankFirst).
void AppendFloatsS(std::string& out, std::initializer_list<double> values, bool blankFirst = true);

// --- Numbers ---
// The sixteen digits of a layer group or layer as the host writes them ("0" ... "F").
inline constexpr char HexDigits[] = "0123456789ABCDEF";
double RoundDigits(double x, int digits, int mode);
double PointDist(double x1, double y1, double x2, double y2);
int RGBValue(int r, int g, int b);

// --- Text ---
int StrLength(const UnicodeString& s);
UnicodeString StrCharAt(const UnicodeString& s, int i);
UnicodeString StrUpper(const UnicodeString& s);
UnicodeString StrLower(const UnicodeString& s);
int StrPos0(const UnicodeString& sub, const UnicodeString& s);
UnicodeString StrFrom(const UnicodeString& s, int i);
UnicodeString StrMid(const UnicodeString& s, int i, int n);
UnicodeString StrNoSpace(std::u16string_view s);
bool IsHalfWidth(const UnicodeString& c);
int SurrogateKind(const UnicodeString& c);
// Copies s and a terminating U+0000 into buf, which has room for bufSize entries;
// a text that does not fit is cut so that the terminator always fits.
void StrToWBuf(char16_t* buf, int bufSize, const UnicodeString& s);
// Splits comma text into items[0 ...]; returns the number of items found (-1 on failure).
// Entries beyond items.size() are never written; the count still says how many were found.
int SplitComma(const UnicodeString& s, std::vector<UnicodeString>& items);

// --- Paths and files (Windows path rules on every platform) ---
UnicodeString AddPathDelim(const UnicodeString& path);
UnicodeString FileDirOf(const UnicodeString& path);
UnicodeString FileNameOf(const UnicodeString& path);
UnicodeString FileExtOf(const UnicodeString& path);   // empty for a path with a forbidden character
// The program's own paths as the system gives them: no Windows rules applied (a POSIX path may be
// longer than 260 characters or hold any character but the separators), both separators split.
UnicodeString PathFolderOf(const UnicodeString& path);   // "C:\tools\t846.exe" -> "C:\tools\"
UnicodeString PathNameOf(const UnicodeString& path);     // -> "t846.exe"
// The path with its extension replaced ("t846.exe" -> "t846.dat"; "t846" -> "t846.dat").
UnicodeString PathWithExt(const UnicodeString& path, const UnicodeString& ext);
// dir and name joined with the system's own separator, unless dir ends with one already.
UnicodeString JoinPath(UnicodeString dir, const UnicodeString& name);
bool FileExistsS(const UnicodeString& path);
bool FileDeleteS(const UnicodeString& path);

// --- Keyboard ---
bool EscPressed();

// --- UTF-8 <-> UTF-16 at the edges (command line, POSIX file names) ---
UnicodeString Utf8ToStr(std::string_view s);
std::string StrToUtf8(std::u16string_view s);
