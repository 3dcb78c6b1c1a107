// The writer's output buffer: every line's bytes followed by CR LF, in the file's encoding,
// so that saving writes the buffer as it stands.
#include "JwwGaibu.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include "TextFile.h"

namespace {

TTextEnc EncOf(bool utf8) { return utf8 ? TTextEnc::Utf8 : TTextEnc::Ansi; }

// Blocks start small, for the many short outputs, and double up to a few megabytes: a large
// output takes a few dozen blocks, each filled once and never copied. Memory of a block not yet
// written to costs the system nothing, so the last block's unused room is free.
constexpr size_t kFirstChunk = size_t(64) << 10;
constexpr size_t kLargestChunk = size_t(4) << 20;

}  // namespace

std::string& TOutBuffer::Begin() { return line_; }

void TOutBuffer::Add(std::u16string_view line) {
    EncodeAppend(line_, line, EncOf(utf8_));
    End();
}

void TOutBuffer::AppendText(std::u16string_view s) { EncodeAppend(line_, s, EncOf(utf8_)); }

void TOutBuffer::End() {
    // Line ends are kept in 32 bits: a transfer file of 4 GiB is beyond any drawing, and is
    // refused as running out of memory would be.
    const size_t need = line_.size() + 2, end = Size() + line_.size();
    if (end > std::numeric_limits<std::uint32_t>::max() - 2) throw std::bad_alloc();
    if (chunks_.empty() || chunks_.back().size - chunks_.back().used < need) {
        const size_t grown = chunks_.empty() ? kFirstChunk : std::min(chunks_.back().size * 2, kLargestChunk);
        TChunk c;
        c.size = std::max(grown, need);
        c.data.reset(new char[c.size]);   // not zeroed: every byte is written before it is read
        c.start = Size();
        chunks_.push_back(std::move(c));
    }
    TChunk& c = chunks_.back();
    std::memcpy(c.data.get() + c.used, line_.data(), line_.size());
    c.data[c.used + line_.size()] = '\r';
    c.data[c.used + line_.size() + 1] = '\n';
    c.used += need;
    ends_.push_back(static_cast<std::uint32_t>(end));
    line_.clear();
    ++count_;
}

const TOutBuffer::TChunk& TOutBuffer::ChunkOf(size_t at) const {
    const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), at,
                                        [](size_t a, const TChunk& c) { return a < c.start; });
    return *(after - 1);
}

UnicodeString TOutBuffer::operator[](int i) const {
    UnicodeString line;
    if (i < 0 || i >= count_) return line;
    const size_t from = i == 0 ? 0 : ends_[static_cast<size_t>(i) - 1] + 2;
    const TChunk& c = ChunkOf(from);
    DecodeAppend(line, std::string_view(c.data.get() + (from - c.start), ends_[static_cast<size_t>(i)] - from),
                 EncOf(utf8_));
    return line;
}

void TOutBuffer::Truncate(int count) {
    count = std::clamp(count, 0, count_);
    // Bytes of a line still open (Begin without End) go as well.
    line_.clear();
    const size_t keep = count == 0 ? 0 : ends_[static_cast<size_t>(count) - 1] + 2;
    while (!chunks_.empty() && chunks_.back().start >= keep && (keep > 0 || chunks_.size() > 1)) chunks_.pop_back();
    if (!chunks_.empty()) chunks_.back().used = keep - chunks_.back().start;
    ends_.resize(static_cast<size_t>(count));
    count_ = count;
}

std::vector<std::string_view> TOutBuffer::Pieces() const {
    std::vector<std::string_view> out;
    for (const TChunk& c : chunks_)
        if (c.used > 0) out.emplace_back(c.data.get(), c.used);
    return out;
}

std::string TOutBuffer::Bytes() const {
    std::string out;
    out.reserve(Size());
    for (std::string_view p : Pieces()) out += p;
    return out;
}
