// UTF-8 <-> UTF-16 conversion appending to the caller's buffer (no allocation beyond its growth).
// Lenient both ways: one U+FFFD per invalid UTF-8 sequence, U+FFFD for a lone surrogate.
#pragma once

#include <string>
#include <string_view>

// Stands for a character that could not be decoded or encoded.
constexpr char16_t kReplacementChar = 0xFFFD;

void Utf8DecodeAppend(std::string_view bytes, std::u16string& out);
void Utf8EncodeAppend(std::u16string_view text, std::string& out);
