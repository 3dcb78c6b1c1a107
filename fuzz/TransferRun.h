// One conversion pass as the tool runs it, in memory: the transfer file's bytes are read, "hd" and
// every stored entity are written with the curve-keeping re-emission, and the bytes the tool would
// save come back (with the UTF-8 mark when the input had one).
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "transfer/JwwGaibu.h"

// The host's current settings as the transfer file's first attribute lines gave them.
struct TCurrent {
    int lgrp{}, lay{}, col{}, ltp{}, wid{}, mjs{};
    double mjsW{}, mjsH{}, mjsD{};
    int mjsC{};
    UnicodeString font;
};

struct TPass {
    std::string file;                 // the bytes SaveTempFile writes
    int entities = 0;                 // entities read, blocks aside
    int blocks = 0;
    TCurrent cur;                     // the current settings the pass wrote with
};

// keep: the current settings of an earlier pass, for a pass over that pass's output. The host's
// next transfer file would carry its own current settings again, not the first lines of our output.
inline TPass RunPass(std::string_view input, const TCurrent* keep = nullptr) {
    TJGdata jg;
    jg.abort = [] { return false; };
    jg.ReadTempBytes(std::string(input));
    if (keep) {
        jg.CurLGrp = keep->lgrp, jg.CurLay = keep->lay, jg.CurCol = keep->col, jg.CurLtp = keep->ltp;
        jg.CurWid = keep->wid, jg.CurMjs = keep->mjs, jg.CurMjsW = keep->mjsW, jg.CurMjsH = keep->mjsH;
        jg.CurMjsD = keep->mjsD, jg.CurMjsC = keep->mjsC, jg.CurFont = keep->font;
    }
    jg.S_Init();
    jg.SendMem(u"hd");
    jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    FUZZ_CHECK(jg.t_Mem.Utf8() == jg.MojiCode);
    TPass p;
    if (jg.MojiCode) p.file = "\xEF\xBB\xBF";
    p.file += jg.t_Mem.Bytes();
    p.blocks = jg.EntBlkN;
    p.entities = jg.EntN - jg.EntBlkN;
    p.cur = {jg.CurLGrp, jg.CurLay, jg.CurCol, jg.CurLtp, jg.CurWid, jg.CurMjs,
             jg.CurMjsW, jg.CurMjsH, jg.CurMjsD, jg.CurMjsC, jg.CurFont};
    return p;
}

// The lines of an output (every line ends in CR LF; a mark in front is dropped).
inline std::vector<std::string_view> OutputLines(std::string_view file) {
    if (file.substr(0, 3) == "\xEF\xBB\xBF") file.remove_prefix(3);
    std::vector<std::string_view> lines;
    size_t b = 0;
    while (b < file.size()) {
        const size_t e = file.find("\r\n", b);
        FUZZ_CHECK(e != file.npos);
        lines.push_back(file.substr(b, e - b));
        b = e + 2;
    }
    return lines;
}

// Layer-group and layer lines at the end: the closing lines that restore the host's current layer
// group and layer (and attribute lines of a last entity that was too degenerate to write).
inline void DropClosingLines(std::vector<std::string_view>& lines) {
    while (!lines.empty() && lines.back().size() == 3 &&
           (lines.back().substr(0, 2) == "lg" || lines.back().substr(0, 2) == "ly"))
        lines.pop_back();
}

// The attribute lines that apply to an entity line, by its keyword: a line (four bare numbers)
// and "ci" take colour, line type and width; "pt" the point colour and width; texts the text type,
// "cc" and the font; solids the colour (with the value of the arbitrary colour, "sc", when it is
// 10), and the two-point solid and "se" also the width. For all but solids "lc10 <value>" is "lc10".
inline std::vector<const char*> UsedAttributes(std::string_view l) {
    const std::string_view key = l.substr(0, l.find(' '));
    static const char* const texts[] = {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"};
    for (const char* t : texts)
        if (key == t) return {"lg", "ly", "cn", "cc", "font"};
    if (key == "pt") return {"lg", "ly", "pn", "lw"};
    if (key == "sl") {
        const bool twoPoints = std::count(l.begin(), l.end(), ' ') == 4;
        if (twoPoints) return {"lg", "ly", "lc", "sc", "lw"};
        return {"lg", "ly", "lc", "sc"};
    }
    if (key == "se") return {"lg", "ly", "lc", "sc", "lw"};
    if (key == "sc" || key == "so" || key == "sg") return {"lg", "ly", "lc", "sc"};
    return {"lg", "ly", "lc", "lt", "lw"};
}

// What the host draws from an output: every entity line with the attribute lines in force for it
// (the last line of each attribute before it) and its "z" lines; "pl", "#", "msg" and "bz" as they
// stand, an empty curve ("pl" directly followed by "#") left out. Attribute lines that no entity
// uses, such as those of an entity the writer refused or the closing lines, leave no trace.
inline std::vector<std::string> HostView(const std::vector<std::string_view>& lines) {
    std::map<std::string, std::string> state;
    std::string bits;
    std::vector<std::string> seq;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view l = lines[i];
        std::string kind;
        if (l.substr(0, 3) == "cn\"") kind = "font";
        else if (l == "pl" || l == "#" || l == "msg" || l == "bz" || l == "hd") kind = "";
        else if (l.size() >= 2 && (l.substr(0, 2) == "lg" || l.substr(0, 2) == "ly" || l.substr(0, 2) == "lc" ||
                                   l.substr(0, 2) == "lt" || l.substr(0, 2) == "lw" || l.substr(0, 2) == "cc" ||
                                   l.substr(0, 2) == "pn" ||
                                   (l.substr(0, 2) == "cn" && (l.size() == 2 || l[2] != ' '))))
            kind = std::string(l.substr(0, 2));
        if (kind == "lc" && l.substr(0, 5) == "lc10 ") {
            // The arbitrary colour with its value: colour 10 for every entity, the value for solids.
            state["lc"] = "lc10";
            state["sc"] = std::string(l);
        } else if (!kind.empty()) {
            state[kind] = std::string(l);
        } else if (l.size() == 2 && l[0] == 'z') {
            bits += l;
        } else if (l == "pl" || l == "#" || l == "msg" || l == "bz" || l == "hd") {
            if (l == "#" && !seq.empty() && seq.back() == "pl") seq.pop_back();
            else seq.emplace_back(l);
        } else {
            std::string e;
            for (const char* k : UsedAttributes(l)) {
                if (std::string_view(k) == "sc" && state["lc"] != "lc10") continue;
                if (auto it = state.find(k); it != state.end()) e += it->second + ";";
            }
            e += bits + "|" + std::string(l);
            bits.clear();
            seq.push_back(std::move(e));
        }
    }
    return seq;
}
