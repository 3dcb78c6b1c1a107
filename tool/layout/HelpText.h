// The help the window shows on F1: the keys, what each button does, and the version.
#pragma once

#include "helpers/MyFunc.h"

UnicodeString HelpVersion();                 // "t846 バージョン 1.0.0"
UnicodeString HelpText();                    // lines joined by CR LF
