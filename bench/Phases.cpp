// The console front end's flow (settings, read, convert, write) in a folder, with the time of
// each step: what t846 --dir DIR does, measured from inside; the selection is counted as the
// window counts it at start-up.
//
//   t846phases DIR [TABLE]
//                      prints "entities N settings MS read MS count MS live MS convert MS
//                      write MS save MS rules N chunks N redone N" (live: one update of the
//                      window's live count, what every cell edit costs; the save is part of the
//                      write; chunks: the chunks written side by side, redone: those formatted
//                      again as their guessed start was wrong), and on systems whose clock()
//                      counts the processor time of every thread "okcpu MS": that of OK
//                      (conversion, writing, saving). With TABLE, a table file, its cells and
//                      name rules take the shown table's place first, and live is that edit: the
//                      effective table worked out again, the count.
#include <cstdio>
#include <ctime>
#include <string>

#include "helpers/MyFunc.h"
#include "tool/Unit1.h"
#include "tool/console/Console.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: t846phases DIR [TABLE]\n", stderr);
        return 2;
    }
    TTableFileRead table;
    if (argc == 3) {
        table = LoadTableFile(Utf8ToStr(argv[2]));
        if (!table.Ok()) {
            std::fputs("t846phases: the table file cannot be read\n", stderr);
            return 2;
        }
    }
    std::string dir = argv[1];
    if (dir.back() != '/') dir += '/';
    ConsoleView view;
    TForm1 form(view, Utf8ToStr(dir + "t846"));
    view.form = &form;
    form.WriteDatFileOnOK = false;
    form.CountSelection = true;
    form.FormShow();
    if (form.Outcome.TempState != TTempState::Read) {
        std::fputs("t846phases: JWC_TEMP.TXT missing or unreadable\n", stderr);
        return 1;
    }
    const int entities = form.JG->EntN;
    double live = TForm1::TTimings::Now();
    if (argc == 3) form.ApplyTableData(table.table);   // shows the live count after the edit
    const int changed = form.Counts->Changed(form.ShownEffective().lay, form.ShownOptions());
    live = TForm1::TTimings::Now() - live;
    const int rules = static_cast<int>(form.Shown().rules.size());
    const std::clock_t cpu = std::clock();
    form.Button1Click();
    const std::clock_t okCpu = std::clock() - cpu;
    if (!form.Outcome.TempWritten) {
        std::fputs("t846phases: JWC_TEMP.TXT not written\n", stderr);
        return 1;
    }
    const TForm1::TTimings& t = form.Timings;
    if (changed != [&form] {
            int n = 0;
            for (int k : form.Outcome.Recoloured) n += k;
            return n;
        }()) {
        std::fputs("t846phases: the live count differs from what was recoloured\n", stderr);
        return 1;
    }
    std::string line = "entities " + StrToUtf8(IntToStrS(entities));
    for (auto [name, ms] : {std::pair{"settings", t.settings}, std::pair{"read", t.read},
                            std::pair{"count", t.count}, std::pair{"live", live},
                            std::pair{"convert", t.convert}, std::pair{"write", t.write},
                            std::pair{"save", t.save}}) {
        line += std::string(" ") + name + " ";
        AppendFloatS(line, RoundDigits(ms, 3, 2));
    }
    line += " rules " + StrToUtf8(IntToStrS(rules));
    line += " chunks " + StrToUtf8(IntToStrS(t.chunksWritten));
    line += " redone " + StrToUtf8(IntToStrS(t.chunksWrittenAgain));
#ifdef _WIN32   // there clock() is the time since the start
    (void)okCpu;
#else
    line += " okcpu ";
    AppendFloatS(line, RoundDigits(1000.0 * static_cast<double>(okCpu) / CLOCKS_PER_SEC, 3, 2));
#endif
    std::puts(line.c_str());
    return 0;
}
