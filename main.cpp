// Entry point of the builds without a window: the console front end is the program.
#include "tool/console/Console.h"

int main(int argc, char** argv) { return RunConsole(argc, argv); }
