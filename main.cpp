// Entry point of the builds without a window: the console front end is the program.
#include "Console.h"

int main(int argc, char** argv) { return RunConsole(argc, argv); }
