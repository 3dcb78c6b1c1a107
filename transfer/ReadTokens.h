// The reader's token tables: one line of the transfer file split into tokens, the form in which
// the keyword rules (ReadRules.cpp) read every line. The line splitting (Reader.cpp) fills them.
// Internal to transfer/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "helpers/MyFunc.h"

// What the tokeniser does with a code unit in separating mode.
enum TCharClass : unsigned char { Ordinary, Separator, Quote, Equals };

constexpr auto CharClasses = [] {
    struct { TCharClass c[128]; } t{};
    const auto at = [&t](char ch) -> TCharClass& { return t.c[static_cast<unsigned char>(ch)]; };
    at(' ') = at('\t') = Separator;
    at('"') = Quote;
    at('=') = Equals;
    return t;
}();

template <typename CharT>
TCharClass ClassOf(CharT c) {
    using U = std::make_unsigned_t<CharT>;
    const U u = static_cast<U>(c);
    return u < 128 ? CharClasses.c[u] : Ordinary;
}

// The tokens of one line. Tokens at or behind n read as empty.
//
// A line yields at most 400 tokens. When a blank or tab ends the 400th token, the rest of the
// line is dropped and n stays 400: the first 400 tokens count and nothing behind them does, so
// a line of any length costs a fixed table and no token is ever written out of range.
template <typename CharT>
struct TTokens {
    using View = std::basic_string_view<CharT>;
    static constexpr int Max = 400;
    static constexpr bool DropsTheRest = true;

    View t[Max];
    int n = 0;
    bool rest = false;                 // a quote or equals sign made the last token the rest of the line
    std::basic_string<CharT> joined;   // a token that a dropped double quote split in two

    View operator[](int k) const { return k < n ? t[k] : View(); }
    double Num(int k) const { return StrToFloatDef0((*this)[k]); }

    // Separating mode until the first double quote (dropped) or equals sign (kept); the rest
    // of the line then belongs to the current token. Blanks and tabs separate; leading blanks
    // and runs of blanks make no empty token, trailing blanks make one.
    void Split(View s) {
        const size_t len = s.size();
        size_t i = 0;
        int idx = 0;
        rest = false;
        for (;;) {
            while (i < len && ClassOf(s[i]) == Separator) ++i;
            const size_t start = i;
            while (i < len && ClassOf(s[i]) == Ordinary) ++i;
            if (i == len) {
                t[idx] = s.substr(start);
                break;
            }
            const TCharClass c = ClassOf(s[i]);
            if (c == Separator) {
                t[idx] = s.substr(start, i - start);
                if (++idx == Max) {            // the first 400 tokens count; drop the rest
                    n = Max;
                    return;
                }
                continue;
            }
            rest = true;
            if (c == Equals) {
                t[idx] = s.substr(start);
            } else if (i == start) {           // Quote at the start of a token
                t[idx] = s.substr(i + 1);
            } else {                           // Quote inside a token: join both halves
                joined.assign(s.substr(start, i - start));
                joined.append(s.substr(i + 1));
                t[idx] = View(joined);
            }
            break;
        }
        n = idx + 1;
    }
};

// Every keyword begins with a letter or '#'; a line of coordinates never does.
template <typename CharT>
bool IsKeywordStart(CharT c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#';
}

