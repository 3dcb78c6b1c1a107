// Upper and lower case of one UTF-16 code unit; a unit without a one-to-one pair is returned as is.
#pragma once

char16_t UpperUnit(char16_t c);
char16_t LowerUnit(char16_t c);
