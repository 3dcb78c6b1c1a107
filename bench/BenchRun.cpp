// Times the console front end against the alternatives on the same files, round by round, and
// prints the medians, the ratios and the targets in one table.
//
//   t846bench --t846 PROGRAM --phases PROGRAM --awk SCRIPT --dat SETTINGS --work DIR [--runs N]
//             [--main NAME] [--small NAME] [--curves NAME] [--flat NAME]
//             [--win-t846 EXE --win-phases EXE] NAME=FILE ...
//
// Each round, for each file: ours end to end (`t846 --dir WORK` on a fresh copy: wall time and
// peak memory of the process), ours from inside (`t846phases WORK`: the time of reading,
// converting and writing), the awk pass (`mawk -f SCRIPT FILE > OUT`) and the floor (`cp`).
// With the Windows build's programs given, the same under Wine: `wine EXE --dir WORK` end to end
// less Wine's own start-up (`wine EXE --version`, timed in the same round), and its phases.
// The rounds interleave the programs so that a busy machine slows all of them alike.
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TSample {
    double wall = 0;      // ms
    double cpu = 0;       // user + system, ms
    double rssMB = 0;     // peak resident memory, in MB of 10^6 bytes like the files' sizes
    bool ok = false;
};

// Runs argv with stdout to outPath (or captured into captured), waits and measures it.
TSample Run(const std::vector<std::string>& argv, const std::string& outPath, std::string* captured) {
    int pipeFd[2] = {-1, -1};
    if (captured && ::pipe(pipeFd) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        if (captured) {
            ::dup2(pipeFd[1], 1);
            ::close(pipeFd[0]);
            ::close(pipeFd[1]);
        } else if (!outPath.empty()) {
            const int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) ::_exit(127);
            ::dup2(fd, 1);
            ::close(fd);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (captured) {
        ::close(pipeFd[1]);
        char buf[4096];
        ssize_t r;
        while ((r = ::read(pipeFd[0], buf, sizeof buf)) > 0) captured->append(buf, static_cast<size_t>(r));
        ::close(pipeFd[0]);
    }
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    const auto end = std::chrono::steady_clock::now();
    TSample s;
    s.wall = std::chrono::duration<double, std::milli>(end - start).count();
    s.cpu = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    s.rssMB = ru.ru_maxrss * 1024.0 / 1e6;   // ru_maxrss is in KiB
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return s;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "entities 1000 settings 0.5 read 12 convert 1 write 9" -> values by name
std::map<std::string, double> ParsePhases(const std::string& line) {
    std::map<std::string, double> m;
    char name[32];
    double v;
    const char* p = line.c_str();
    int used = 0;
    while (std::sscanf(p, "%31s %lf%n", name, &v, &used) == 2) {
        m[name] = v;
        p += used;
    }
    return m;
}

struct TFile {
    std::string name, path;
    double sizeMB = 0;
    double entities = 0;
    std::vector<double> ours, oursCpu, rss, read, count, convert, write, awk, awkCpu, copy;
    std::vector<double> win, winStart, winRead, winWrite;   // the Windows build under Wine
    bool failed = false;
};

bool CopyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

// The output must be a whole recoloured drawing: it starts with "hd" (after a mark).
bool LooksWritten(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char b[5] = {};
    const size_t n = std::fread(b, 1, 5, f);
    std::fclose(f);
    const char* p = n >= 3 && std::memcmp(b, "\xEF\xBB\xBF", 3) == 0 ? b + 3 : b;
    return p + 2 <= b + n && p[0] == 'h' && p[1] == 'd';
}

// A folder as a Windows program under Wine sees it: the root of the Unix tree is drive Z:.
std::string WinePath(const std::string& path) {
    std::string p = "Z:";
    p += fs::absolute(path).lexically_normal().string();
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    std::string tool, phases, awk, dat, work, mainName, smallName, curvesName, flatName, winTool, winPhases;
    int runs = 5;
    std::vector<TFile> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--t846") tool = next();
        else if (a == "--phases") phases = next();
        else if (a == "--awk") awk = next();
        else if (a == "--dat") dat = next();
        else if (a == "--work") work = next();
        else if (a == "--runs") runs = std::max(1, std::atoi(next().c_str()));
        else if (a == "--main") mainName = next();
        else if (a == "--small") smallName = next();
        else if (a == "--curves") curvesName = next();
        else if (a == "--flat") flatName = next();
        else if (a == "--win-t846") winTool = next();
        else if (a == "--win-phases") winPhases = next();
        else if (const size_t eq = a.find('='); eq != std::string::npos) {
            TFile f;
            f.name = a.substr(0, eq);
            f.path = a.substr(eq + 1);
            std::error_code ec;
            f.sizeMB = static_cast<double>(fs::file_size(f.path, ec)) / 1e6;
            if (ec) {
                std::fprintf(stderr, "t846bench: no file %s\n", f.path.c_str());
                return 2;
            }
            files.push_back(f);
        } else {
            std::fprintf(stderr, "t846bench: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (tool.empty() || phases.empty() || awk.empty() || dat.empty() || work.empty() || files.empty()) {
        std::fputs("usage: t846bench --t846 PROGRAM --phases PROGRAM --awk SCRIPT --dat SETTINGS --work DIR\n"
                   "                 [--runs N] [--main NAME] [--small NAME] [--curves NAME] [--flat NAME]\n"
                   "                 [--win-t846 EXE --win-phases EXE] NAME=FILE ...\n",
                   stderr);
        return 2;
    }
    const bool wine = !winTool.empty() && !winPhases.empty();
    if (wine) Run({"wine", winTool, "--version"}, "/dev/null", nullptr);   // Wine's server up first
    fs::create_directories(work);
    const std::string temp = work + "/JWC_TEMP.TXT";
    if (!CopyFile(dat, work + "/t846.dat")) return 2;

    for (int round = 0; round < runs; ++round) {
        for (TFile& f : files) {
            if (f.failed) continue;
            CopyFile(f.path, temp);
            TSample s = Run({tool, "--dir", work}, "/dev/null", nullptr);
            if (!s.ok || !LooksWritten(temp)) {
                std::fprintf(stderr, "t846bench: t846 failed on %s\n", f.name.c_str());
                f.failed = true;
                continue;
            }
            f.ours.push_back(s.wall);
            f.oursCpu.push_back(s.cpu);
            f.rss.push_back(s.rssMB);

            CopyFile(f.path, temp);
            std::string out;
            s = Run({phases, work}, "", &out);
            auto ph = ParsePhases(out);
            if (!s.ok || !ph.count("write")) {
                std::fprintf(stderr, "t846bench: t846phases failed on %s\n", f.name.c_str());
                f.failed = true;
                continue;
            }
            f.entities = ph["entities"];
            f.read.push_back(ph["settings"] + ph["read"]);
            f.count.push_back(ph["count"]);
            f.convert.push_back(ph["convert"]);
            f.write.push_back(ph["write"]);

            if (wine) {
                const TSample start = Run({"wine", winTool, "--version"}, "/dev/null", nullptr);
                CopyFile(f.path, temp);
                s = Run({"wine", winTool, "--dir", WinePath(work)}, "/dev/null", nullptr);
                out.clear();
                CopyFile(f.path, temp);
                const TSample p = Run({"wine", winPhases, WinePath(work)}, "", &out);
                ph = ParsePhases(out);
                if (start.ok && s.ok && LooksWritten(temp) && p.ok && ph.count("write")) {
                    f.win.push_back(s.wall);
                    f.winStart.push_back(start.wall);
                    f.winRead.push_back(ph["settings"] + ph["read"]);
                    f.winWrite.push_back(ph["write"]);
                } else {
                    std::fprintf(stderr, "t846bench: the Windows build failed on %s\n", f.name.c_str());
                }
            }

            s = Run({"mawk", "-v", "dat=" + dat, "-f", awk, f.path}, work + "/awk.out", nullptr);
            if (s.ok) {
                f.awk.push_back(s.wall);
                f.awkCpu.push_back(s.cpu);
            }
            s = Run({"cp", f.path, work + "/copy.txt"}, "", nullptr);
            if (s.ok) f.copy.push_back(s.wall);
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, runs);
    }

    std::printf("Medians of %d runs; times in ms (wall clock), memory in MB.\n\n", runs);
    std::printf("| file | MB | entities | t846 | read | count | convert | write | peak MB | peak/size | awk | cp | t846/awk | t846/cp | t846 CPU/awk CPU |%s\n",
                wine ? " win | win read | win write | win/linux |" : "");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|%s\n",
                wine ? "---:|---:|---:|---:|" : "");
    // The Windows build end to end, less the median of Wine's start-up in the same rounds.
    const auto winNet = [](const TFile& f) { return Median(f.win) - Median(f.winStart); };
    std::map<std::string, const TFile*> byName;
    for (const TFile& f : files) {
        byName[f.name] = &f;
        if (f.failed) {
            std::printf("| %s | %s | failed |\n", f.name.c_str(), Fixed(f.sizeMB, 1).c_str());
            continue;
        }
        const double ours = Median(f.ours), awkMs = Median(f.awk), cp = Median(f.copy);
        const double rss = Median(f.rss);
        std::string winCells;
        if (wine && f.win.empty()) {
            winCells = " failed | | | |";
        } else if (wine) {
            for (const std::string& cell : {Fixed(winNet(f), 0), Fixed(Median(f.winRead), 0),
                                            Fixed(Median(f.winWrite), 0), Fixed(winNet(f) / ours, 2)}) {
                winCells += ' ';
                winCells += cell;
                winCells += " |";
            }
        }
        std::printf("| %s | %s | %.0f | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |%s\n",
                    f.name.c_str(), Fixed(f.sizeMB, 1).c_str(), f.entities, Fixed(ours, 0).c_str(),
                    Fixed(Median(f.read), 0).c_str(), Fixed(Median(f.count), 1).c_str(),
                    Fixed(Median(f.convert), 0).c_str(),
                    Fixed(Median(f.write), 0).c_str(), Fixed(rss, 0).c_str(),
                    Fixed(rss / f.sizeMB, 2).c_str(), Fixed(awkMs, 0).c_str(), Fixed(cp, 0).c_str(),
                    Fixed(ours / awkMs, 2).c_str(), Fixed(ours / cp, 1).c_str(),
                    Fixed(Median(f.oursCpu) / Median(f.awkCpu), 2).c_str(), winCells.c_str());
    }

    // The targets, on the files named for them.
    std::printf("\n");
    bool allMet = true;
    auto target = [&](const char* what, double value, double limit, const std::string& how) {
        const bool met = value <= limit;
        allMet = allMet && met;
        // A third decimal where two would print the limit itself for a value on either side of it.
        const int places = value != limit && Fixed(value, 2) == Fixed(limit, 2) ? 3 : 2;
        std::printf("- %s: %s (limit %s) %s — %s\n", what, Fixed(value, places).c_str(), Fixed(limit, 2).c_str(),
                    met ? "met" : "MISSED", how.c_str());
    };
    auto get = [&](const std::string& name) -> const TFile* {
        auto it = byName.find(name);
        return it == byName.end() || it->second->failed ? nullptr : it->second;
    };
    if (const TFile* m = get(mainName)) {
        // The cores are there to be used: on four or more the limit is 0.35, on fewer 0.5.
        cpu_set_t set;
        const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
        target(cores >= 4 ? "end to end / awk (four or more processors)" : "end to end / awk (fewer than four processors)",
               Median(m->ours) / Median(m->awk), cores >= 4 ? 0.35 : 0.5, mainName);
        target("CPU time (user + system) / awk's", Median(m->oursCpu) / Median(m->awkCpu), 0.8, mainName);
        target("peak memory / file size", Median(m->rss) / m->sizeMB, 1.5, mainName);
        target("counting the selection / read", Median(m->count) / Median(m->read), 0.05, mainName);
        if (wine && !m->win.empty())
            target("Windows build under Wine / Linux build (end to end, Wine's start-up left out)",
                   winNet(*m) / Median(m->ours), 1.5, mainName);
        if (const TFile* s = get(smallName)) {
            auto inside = [](const TFile* f) {
                return (Median(f->read) + Median(f->convert) + Median(f->write)) / f->entities;
            };
            target("time per entity, large / small (read + convert + write)", inside(m) / inside(s), 1.5,
                   mainName + " vs " + smallName);
            target("time per entity, large / small (end to end)",
                   (Median(m->ours) / m->entities) / (Median(s->ours) / s->entities), 1.5,
                   mainName + " vs " + smallName);
        }
    }
    if (const TFile* c = get(curvesName)) {
        if (const TFile* f = get(flatName))
            target("write with curves / without", Median(c->write) / Median(f->write), 1.1,
                   curvesName + " vs " + flatName);
    }
    return allMet ? 0 : 1;
}
