// The console front end: the window's flow with OK pressed at once, driven by arguments.
#pragma once

#include <string>
#include <vector>

#include "MyFunc.h"

// t846 [--dir DIR] [--table N] [--points|--no-points] [--texts|--no-texts]
//      [--dims|--no-dims] [--solids|--no-solids] [--arbitrary|--no-arbitrary] [--verbose]
// t846 --help | --version
// args excludes the program name; programPath is the program file's full path.
// Exit status: 0 done, 1 transfer file missing, unreadable or not written, 2 bad arguments.
// What it prints goes to out (--help, --version) and err (problems, the --verbose summary).
int RunConsole(const std::vector<UnicodeString>& args, const UnicodeString& programPath,
               std::string& out, std::string& err);

// main() of the console program: UTF-8 arguments, writes to stdout and stderr.
int RunConsole(int argc, char** argv);
