// Times the name rules on a drawing with names everywhere: t846rulesbench [RUNS]. 256 layer
// names of 12-20 characters (kana, full-width letters), 64 rules of several alternatives with
// '*' runs that all fail late; prints the median milliseconds of the effective table (worked
// out once per edit), of learning rules from an empty table, and of reading a 64-rule table
// file, with a checksum of the results.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "tool/rules/LearnRules.h"
#include "tool/rules/NameRules.h"
#include "tool/rules/TableFile.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::vector<UnicodeString> groups(16), layers(256);
    const UnicodeString pieces[] = {u"壁", u"ｶﾍﾞ", u"ＳＴＲ", u"D-", u"通り芯", u"寸法", u"1F", u" "};
    for (int g = 0; g < 16; ++g) groups[g] = pieces[g % 8] + pieces[(g + 3) % 8] + IntToStrS(g);
    for (int k = 0; k < 256; ++k) {
        UnicodeString s;
        for (int i = 0; s.size() < static_cast<size_t>(12 + k % 9); ++i) s += pieces[(k + i * 5) % 8];
        layers[k] = s + IntToStrS(k);
    }
    std::vector<TNameRule> rules;
    for (int i = 0; i < kMaxRules; ++i)
        rules.push_back({u"*" + pieces[i % 8] + u"*", u"*a*b*c*d*e*, ?*壁*ＳＴＲ*x, " + pieces[(i + 1) % 8] + u"?*z" + IntToStrS(i),
                         1 + i % 9});
    const TLayerNames names{groups, layers};
    int cells[16][16]{};

    long long sum = 0;
    std::vector<double> eff, learn, read;
    TLearnCounts counts;
    for (int k = 0; k < 256; ++k) {
        counts.selected[k] = true;
        counts.colours.push_back({static_cast<std::uint8_t>(k), 1 + k % 9, 10});
        counts.colours.push_back({static_cast<std::uint8_t>(k), 101 + k, 3});
    }
    TTableData table;
    table.rules = rules;
    const std::string file = TableFileBytes(table);
    for (int r = 0; r < runs; ++r) {
        double t0 = bench::Now();
        const TEffectiveTable t = EffectiveTable(cells, rules, names);
        eff.push_back(bench::Now() - t0);
        for (const auto& row : t.rule)
            for (int v : row) sum += v;
        t0 = bench::Now();
        const TLearntRules l = LearnRules({}, counts, names);
        learn.push_back(bench::Now() - t0);
        sum += l.made;
        t0 = bench::Now();
        const TTableFileRead f = ReadTableFileBytes(file);
        read.push_back(bench::Now() - t0);
        sum += static_cast<long long>(f.table.rules.size());
    }
    std::printf("effective table (256 layers x 64 rules): %.3f ms\n", bench::Median(eff));
    std::printf("learning 64 rules from 256 layers:        %.3f ms\n", bench::Median(learn));
    std::printf("reading a 64-rule table file:             %.3f ms\n", bench::Median(read));
    std::printf("checksum %lld\n", sum);
}
