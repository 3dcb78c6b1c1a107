// The writer's output buffer: every line's bytes followed by CR LF, in the file's encoding,
// so that saving writes the buffer as it stands.
#include "JwwGaibu.h"

#include <algorithm>
#include <limits>
#include <new>

#include "Platform.h"
#include "TextFile.h"

namespace {

TTextEnc EncOf(bool utf8) { return utf8 ? TTextEnc::Utf8 : TTextEnc::Ansi; }

}  // namespace

void TOutBuffer::Add(std::u16string_view line) {
    EncodeAppend(bytes_, line, EncOf(utf8_));
    End();
}

void TOutBuffer::End() {
    // Line ends are kept in 32 bits: a transfer file of 4 GiB is beyond any drawing, and is
    // refused as running out of memory would be.
    if (bytes_.size() > std::numeric_limits<std::uint32_t>::max() - 2) throw std::bad_alloc();
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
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

void TOutBuffer::Recycle(std::string&& storage) {
    if (count_ != 0 || !bytes_.empty() || storage.capacity() <= bytes_.capacity()) return;
    storage.clear();
    bytes_.swap(storage);
    std::string().swap(storage);
}

void TOutBuffer::TakeLines(TOutBuffer& other, int from) {
    if (from < 0) from = 0;
    if (from < other.count_) {
        // Whole lines only: from the start of line from to the CR LF of the last line.
        const size_t start = from == 0 ? 0 : other.ends_[static_cast<size_t>(from) - 1] + 2;
        const size_t end = other.ends_[static_cast<size_t>(other.count_) - 1] + 2;
        const size_t base = bytes_.size();
        if (base + (end - start) > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
        if (count_ == 0) utf8_ = other.utf8_;
        bytes_.reserve(base + (end - start));
        ends_.reserve(ends_.size() + static_cast<size_t>(other.count_ - from));
        // A few megabytes at a time, each given back once copied.
        constexpr size_t Piece = size_t(4) << 20;
        for (size_t at = start; at < end; at += Piece) {
            const size_t n = std::min(Piece, end - at);
            bytes_.append(other.bytes_, at, n);
            Platform::DiscardPages(other.bytes_.data() + at, n);
        }
        for (size_t k = static_cast<size_t>(from); k < static_cast<size_t>(other.count_); ++k)
            ends_.push_back(static_cast<std::uint32_t>(base + (other.ends_[k] - start)));
        count_ += other.count_ - from;
    }
    other = TOutBuffer();
}

void TOutBuffer::DiscardRoom(size_t keep) {
    const size_t from = bytes_.size() + 1 + keep;    // the string's closing zero stays
    if (from < bytes_.capacity()) Platform::DiscardPages(bytes_.data() + from, bytes_.capacity() - from);
}

void TOutBuffer::Reserve(size_t bytes, size_t lines) {
    bytes_.reserve(bytes_.size() + bytes);
    ends_.reserve(ends_.size() + lines);
}
