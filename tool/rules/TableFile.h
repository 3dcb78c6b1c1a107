// One conversion table as a file of its own, to share it or to edit it in a spreadsheet:
//   t846 table
//   comment<TAB><the table's comment>
//   16 lines of 16 values: layer group 0 first, its values for layers 0-F
//   rule<TAB><group pattern><TAB><layer pattern><TAB><colour>    (one line per rule, in order)
// Written as UTF-8 with a byte-order mark, CR LF after every line. Read as a spreadsheet may
// have saved it again (see ReadTableFileBytes).
#pragma once

#include <string>
#include <vector>

#include "helpers/MyFunc.h"
#include "tool/rules/NameRules.h"

// What a table file holds: a table's comment, cells and rules.
struct TTableData {
    UnicodeString comment;
    int lay[16][16]{};
    std::vector<TNameRule> rules;
};

// The whole file, mark included. Cells through the colour-value rule; rules beyond 64 and rules
// whose colour no rule may give are not written; tabs and line breaks in the comment and the
// patterns become blanks. A field that begins and ends with '"' is written in quotes (as a
// spreadsheet does), so that it reads back as it was.
std::string TableFileBytes(const TTableData& t);
// Writes the file atomically (a temporary file in the same folder, then a rename). On failure
// the file is as it was, and error (when given) receives the system's reason.
bool SaveTableFile(const UnicodeString& path, const TTableData& t, UnicodeString* error = nullptr);

enum class TTableFileRefusal {
    None,
    Unreadable,     // the file could not be read
    TooLarge,       // far beyond any table (kMaxTableFileBytes)
    NotATable,      // the first line is not "t846 table"
};

inline constexpr size_t kMaxTableFileBytes = size_t(16) << 20;

// A table file read whole. Nothing of it is to be applied unless refusal is None.
struct TTableFileRead {
    TTableFileRefusal refusal = TTableFileRefusal::None;
    UnicodeString reason;          // Unreadable: the system's reason, when it gave one
    TTableData table;
    bool hasComment = false;       // the file had its comment line
    int valuesChanged = 0;         // values that were not written as a colour a cell may hold
    int extraValues = 0;           // values beyond 16 on a line of values, fields beyond a rule's
    int extraLines = 0;            // lines of values beyond 16, other lines after the rules
    int badRules = 0;              // rule lines with a colour no rule may give: left out
    int rulesCut = 0;              // rules beyond 64: left out
    bool Ok() const { return refusal == TTableFileRefusal::None; }
};

// Reads a table file from its bytes: UTF-8 with or without a byte-order mark, UTF-16 with one,
// else the system's ANSI code page; lines end at CR LF, LF or CR; empty fields at the end of a
// line are ignored, a field in double quotes is taken without them ("" inside is one '"').
// After "t846 table" the "comment" line may be missing; the first 16 lines that follow (up to
// the first "rule" line) are the layer groups 0-F, missing values 0; values go through the
// colour-value rule as typed ones do.
TTableFileRead ReadTableFileBytes(std::string bytes);
TTableFileRead LoadTableFile(const UnicodeString& path);

// --- The texts the window and the console show for these files and for the rules ---

// The status line after reading: what was read and what was changed or left out; or why the
// file was refused.
UnicodeString TableReadMessage(const TTableFileRead& r);
// After writing: written, or the system's reason it was not.
UnicodeString TableSavedMessage(bool saved, const UnicodeString& error);
// After "この図面から規則を作る" and "この図面から表を作る".
UnicodeString RulesLearntMessage(int made, int noRoom);
UnicodeString CellsLearntMessage(int cells);
// The shown table has rules but the drawing carries no names.
UnicodeString NoNamesMessage();
// The cell line of a layer whose colour a rule gives: "規則 壁* → 2", the group's pattern in
// front ("規則 1F/壁* → 2") when it has one.
UnicodeString RuleCellText(const TNameRule& rule);
