// Generated transfer files for the tests of the conversion's rule and the counts.
#pragma once

#include <random>
#include <string>

namespace testutil {

// Transfer files with every kind the conversion treats, on random layers, colours and text
// types, and text types whose colours the tables sometimes hit.
class TDrawingGen {
public:
    explicit TDrawingGen(unsigned seed) : rng_(seed) {}

    std::string Make() {
        std::string s = "hq\r\nhcc";
        for (int k = 1; k <= 10; ++k) (s += ' ') += std::to_string(Int(1, 9));
        s += "\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n#\r\n";
        const int n = Int(1, 60);
        for (int i = 0; i < n; ++i) {
            s += Attributes();
            s += Entity();
        }
        return s;
    }

private:
    std::mt19937 rng_;

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Int(1, 100) <= percent; }

    std::string Attributes() {
        static const char Hex[] = "0123456789ABCDEF";
        std::string s;
        // Few layers, so that tables and entities meet often.
        if (Chance(40)) s += std::string("lg") + Hex[Int(0, 2)] + "\r\n";
        if (Chance(50)) s += std::string("ly") + Hex[Int(0, 3)] + "\r\n";
        if (Chance(50)) {
            static const int Colours[] = {1, 2, 3, 5, 9, 101, 356, 0, 500, -3};
            ((s += "lc") += std::to_string(Colours[Int(0, 9)])) += "\r\n";
        }
        if (Chance(30)) ((s += "cn") += std::to_string(Int(0, 11))) += "\r\n";
        return s;
    }

    std::string Entity() {
        switch (Int(0, 10)) {
        case 0: return "ci 5 5 2\r\n";
        case 1: return "ci 5 5 2 0 90 1 0\r\n";
        case 2: return "pt 1 2\r\n";
        case 3: return "pt 1 2 1.5 45 3\r\n";
        case 4: return "ch 1 2 3 0 \"文字\r\n";
        case 5: {
            std::string s = "msg\r\n";
            s += Attributes();
            s += "0 0 30 40\r\n";
            s += Attributes();
            return s + "cs 10 5 1 0 \"30\r\n#\r\n";
        }
        case 6: return "lc10 65280\r\nsl 0 0 10 0 10 10\r\n";
        case 7: return "sl 0 0 10 0 10 10 0 10\r\n";
        case 8: return "BL 0 0 \"block\r\n#\r\n";
        default: {
            std::string s = " 0 0 ";
            return (s += std::to_string(Int(1, 99))) += " 7\r\n";
        }
        }
    }
};

}  // namespace testutil
