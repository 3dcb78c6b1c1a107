// Times number reading and writing on the number tokens of a transfer file:
// t846numbench FILE [RUNS]. Prints the median nanoseconds per call of StrToFloatDef0 and
// AppendFloatS, and a hash of the bits read and of the text written, so that two builds can be
// checked to give the same results.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/MyFunc.h"

namespace {

// Binary mode keeps CR LF and every other byte as stored. The text is appended to out in pieces of
// up to 64 KiB, so whatever out already holds stays in front.
bool ReadAll(const char* path, std::string& out) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    std::fclose(f);
    return true;
}

// Tokens made of number characters only, with at least one digit.
std::vector<std::string_view> NumberTokens(const std::string& text) {
    // The views point into text and copy nothing, so the caller must keep text alive and unchanged
    // for as long as it uses the tokens.
    std::vector<std::string_view> out;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n')) ++i;
        const size_t b = i;
        bool number = true, digit = false;
        // Runs to the end of the token even after a wrong character, so the rest of "lc10" is not
        // taken up as a token "10". Only the character set is checked, not the grammar: "1-2"
        // passes, while "-" and "e" fail for want of a digit.
        for (; i < n && text[i] != ' ' && text[i] != '\r' && text[i] != '\n'; ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') digit = true;
            else if (c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') number = false;
        }
        if (i > b && number && digit) out.push_back(std::string_view(text).substr(b, i - b));
    }
    return out;
}

// FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^64. The result
// depends on the order of the bytes.
std::uint64_t Fnv(std::uint64_t h, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001B3ull;
    return h;
}

// Takes a copy, so sorting leaves the caller's samples in order. v must not be empty; with an even
// count the upper middle value is taken, index 2 of 4.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: t846numbench FILE [RUNS]\n");
        return 2;
    }
    // atoi gives 0 for text that is no number; raising that to 1 guarantees Median a sample.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::string text;
    if (!ReadAll(argv[1], text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const auto tokens = NumberTokens(text);
    size_t chars = 0;
    for (auto t : tokens) chars += t.size();
    // Sized before the clock starts, so the read loop only stores into memory it already has.
    std::vector<double> values(tokens.size());
    std::string written;
    written.reserve(chars * 2 + 64);

    using Clock = std::chrono::steady_clock;
    std::vector<double> readNs, writeNs;
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        for (size_t i = 0; i < tokens.size(); ++i) values[i] = StrToFloatDef0(tokens[i]);
        auto t1 = Clock::now();
        // clear keeps the capacity, so later rounds reuse the buffer, and written ends up holding
        // the last round's text alone.
        written.clear();
        for (double v : values) {
            AppendFloatS(written, v);
            // The space keeps "1" "23" apart from "12" "3" in the hash; appending it counts
            // towards the write time.
            written += ' ';
        }
        auto t2 = Clock::now();
        readNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / tokens.size());
        writeNs.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / tokens.size());
    }
    // Hashes the doubles as they lie in memory, so even 0.0 and -0.0, which compare equal, give
    // different results.
    const std::uint64_t readHash = Fnv(0xCBF29CE484222325ull, values.data(), values.size() * sizeof(double));
    const std::uint64_t writeHash = Fnv(0xCBF29CE484222325ull, written.data(), written.size());
    std::printf("tokens %zu (%.1f chars each), runs %d\n", tokens.size(),
                tokens.empty() ? 0.0 : double(chars) / tokens.size(), runs);
    std::printf("StrToFloatDef0  median %.2f ns/call  hash %016llx\n", Median(readNs),
                static_cast<unsigned long long>(readHash));
    std::printf("AppendFloatS    median %.2f ns/call  hash %016llx\n", Median(writeNs),
                static_cast<unsigned long long>(writeHash));
    return 0;
}
