// The writer's output buffer: every line's bytes followed by CR LF, in the file's encoding,
// so that saving writes the buffer as it stands.
#include "JwwGaibu.h"

#include "TextFile.h"

namespace {

TTextEnc EncOf(bool utf8) { return utf8 ? TTextEnc::Utf8 : TTextEnc::Ansi; }

}  // namespace

void TOutBuffer::Add(std::u16string_view line) {
    EncodeAppend(bytes_, line, EncOf(utf8_));
    End();
}

void TOutBuffer::End() {
    ends_.push_back(bytes_.size());
    bytes_ += "\r\n";
    ++count_;
}

void TOutBuffer::AppendText(std::u16string_view s) {
    EncodeAppend(bytes_, s, EncOf(utf8_));
}

UnicodeString TOutBuffer::operator[](int i) const {
    UnicodeString line;
    if (i < 0 || i >= count_) return line;
    size_t from = i == 0 ? 0 : ends_[i - 1] + 2;
    DecodeAppend(line, std::string_view(bytes_).substr(from, ends_[i] - from), EncOf(utf8_));
    return line;
}

void TOutBuffer::Truncate(int count) {
    if (count < 0) count = 0;
    if (count > count_) count = count_;
    // Bytes of a line still open (Begin without End) go as well.
    bytes_.resize(count == 0 ? 0 : ends_[count - 1] + 2);
    ends_.resize(count);
    count_ = count;
}

void TOutBuffer::Reserve(size_t bytes, size_t lines) {
    bytes_.reserve(bytes_.size() + bytes);
    ends_.reserve(ends_.size() + lines);
}
