// The text keywords of the transfer file, read and written by the same list.
#pragma once

#include <string_view>

// By the text's number (TJwwEntText::no): "ch" for 0, the plain text, up to "c2" for 9.
inline constexpr std::string_view TextKeywords[10] = {"ch", "cv", "cs", "cr", "co",
                                                      "cp", "ct", "ck", "cz", "c2"};
