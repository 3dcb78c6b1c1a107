// The writer's output buffer: every line's bytes followed by CR LF, in the file's encoding,
// so that saving writes the buffer as it stands.
#include "JwwGaibu.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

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
    const size_t end = Size();
    if (end > std::numeric_limits<std::uint32_t>::max() - 2) throw std::bad_alloc();
    ends_.push_back(static_cast<std::uint32_t>(end));
    bytes_ += "\r\n";
    ++count_;
}

void TOutBuffer::AppendText(std::u16string_view s) {
    EncodeAppend(bytes_, s, EncOf(utf8_));
}

UnicodeString TOutBuffer::operator[](int i) const {
    UnicodeString line;
    if (i < 0 || i >= count_) return line;
    const size_t from = i == 0 ? 0 : ends_[i - 1] + 2, length = ends_[i] - from;
    // The piece that holds the line: its CR LF at least lies there after from.
    size_t start = 0;
    std::string_view bytes;
    for (const TPiece& p : pieces_) {
        const size_t size = p.bytes.size() - p.from;
        if (from < start + size) {
            bytes = std::string_view(p.bytes).substr(p.from + (from - start), length);
            break;
        }
        start += size;
    }
    if (from >= before_) bytes = std::string_view(bytes_).substr(from_ + (from - before_), length);
    DecodeAppend(line, bytes, EncOf(utf8_));
    return line;
}

void TOutBuffer::Truncate(int count) {
    if (count < 0) count = 0;
    if (count > count_) count = count_;
    // Bytes of a line still open (Begin without End) go as well.
    const size_t keep = count == 0 ? 0 : ends_[count - 1] + 2;
    while (keep < before_) {            // the cut lies in an earlier piece: that one goes on
        TPiece& last = pieces_.back();
        before_ -= last.bytes.size() - last.from;
        bytes_ = std::move(last.bytes);
        from_ = last.from;
        pieces_.pop_back();
    }
    bytes_.resize(from_ + (keep - before_));
    ends_.resize(count);
    count_ = count;
}

void TOutBuffer::Recycle(std::string&& storage) {
    if (count_ != 0 || Size() != 0 || storage.capacity() <= bytes_.capacity()) return;
    storage.clear();
    bytes_.swap(storage);
    from_ = 0;
    std::string().swap(storage);
}

void TOutBuffer::Freeze() {
    DiscardRoom(0);                     // it grows no more: pages it still holds behind its bytes go
    if (bytes_.size() > from_) {
        before_ += bytes_.size() - from_;
        pieces_.push_back({std::move(bytes_), from_});
    }
    bytes_ = std::string();
    from_ = 0;
}

void TOutBuffer::TakeLines(TOutBuffer& other, int from) {
    if (from < 0) from = 0;
    if (from < other.count_) {
        other.Truncate(other.count_);                // whole lines only
        const size_t start = from == 0 ? 0 : other.ends_[static_cast<size_t>(from) - 1] + 2;
        const size_t base = Size();
        if (base + (other.Size() - start) > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
        if (count_ == 0) utf8_ = other.utf8_;
        ends_.reserve(ends_.size() + static_cast<size_t>(other.count_ - from));
        for (size_t k = static_cast<size_t>(from); k < static_cast<size_t>(other.count_); ++k)
            ends_.push_back(static_cast<std::uint32_t>(base + (other.ends_[k] - start)));
        count_ += other.count_ - from;

        // Its buffers follow these as they are, without the bytes before start; the last of
        // them is the one that grows from now on.
        Freeze();
        other.Freeze();
        size_t at = 0;                               // where each of its pieces starts in its lines
        for (TPiece& p : other.pieces_) {
            const size_t size = p.bytes.size() - p.from;
            if (at + size > start) {
                if (start > at) p.from += start - at;
                before_ += p.bytes.size() - p.from;
                pieces_.push_back(std::move(p));
            }
            at += size;
        }
        TPiece& last = pieces_.back();
        before_ -= last.bytes.size() - last.from;
        bytes_ = std::move(last.bytes);
        from_ = last.from;
        pieces_.pop_back();
    }
    other = TOutBuffer();
}

void TOutBuffer::DiscardRoom(size_t keep) {
    const size_t from = bytes_.size() + 1 + keep;    // the string's closing zero stays
    if (from < bytes_.capacity()) Platform::DiscardPages(bytes_.data() + from, bytes_.capacity() - from);
}

void TOutBuffer::Reserve(size_t bytes, size_t lines) {
    // A large buffer is not grown: that would copy it. A line still open stays where it is.
    constexpr size_t Large = size_t(1) << 20;
    const bool lineOpen = Size() != (count_ == 0 ? 0 : ends_[static_cast<size_t>(count_) - 1] + 2);
    if (bytes_.capacity() - bytes_.size() < bytes && bytes_.size() - from_ >= Large && !lineOpen) Freeze();
    bytes_.reserve(bytes_.size() + bytes);
    ends_.reserve(ends_.size() + lines);
}

std::vector<std::string_view> TOutBuffer::Pieces() const {
    std::vector<std::string_view> out;
    for (const TPiece& p : pieces_) out.push_back(std::string_view(p.bytes).substr(p.from));
    if (bytes_.size() > from_) out.push_back(std::string_view(bytes_).substr(from_));
    return out;
}

std::string TOutBuffer::Bytes() const {
    std::string out;
    out.reserve(Size());
    for (std::string_view p : Pieces()) out += p;
    return out;
}
