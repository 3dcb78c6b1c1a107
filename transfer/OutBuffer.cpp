// The writer's output buffer: every line's bytes followed by CR LF, in the file's encoding,
// so that saving writes the buffer as it stands.
#include "transfer/OutBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include "helpers/TextFile.h"

namespace {

TTextEnc EncOf(bool utf8) { return utf8 ? TTextEnc::Utf8 : TTextEnc::Ansi; }

// Blocks start small, for the many short outputs, and double up to half a megabyte: a large
// output streamed to its file goes out block by block, so that little of it is ever held, and
// an output kept whole takes blocks that are each filled once and never copied. Memory of a
// block not yet written to costs the system nothing, so the last block's unused room is free.
constexpr size_t kFirstChunk = size_t(64) << 10;
constexpr size_t kLargestChunk = size_t(1) << 19;

}  // namespace

std::string& TOutBuffer::Begin() { return line_; }

void TOutBuffer::Add(std::u16string_view line) {
    EncodeAppend(line_, line, EncOf(utf8_));
    End();
}

void TOutBuffer::AppendText(std::u16string_view s) { EncodeAppend(line_, s, EncOf(utf8_)); }

void TOutBuffer::End() {
    Put(line_);
    line_.clear();
}

void TOutBuffer::AppendLine(std::string_view bytes) { Put(bytes); }

void TOutBuffer::Put(std::string_view bytes) {
    // Line ends are kept in 32 bits: a transfer file of 4 GiB is beyond any drawing, and is
    // refused as running out of memory would be.
    const size_t need = bytes.size() + 2, end = Size() + bytes.size();
    if (end > std::numeric_limits<std::uint32_t>::max() - 2) throw std::bad_alloc();
    if (chunks_.empty() || chunks_.back().size - chunks_.back().used < need) {
        const size_t grown = chunks_.empty() ? kFirstChunk : std::min(chunks_.back().size * 2, kLargestChunk);
        TChunk c;
        if (!spares_.empty() && spares_.back().size >= std::max(grown, need)) {
            c = std::move(spares_.back());   // a block used before, its pages already the process's
            spares_.pop_back();
            c.used = 0;
        } else {
            c.size = std::max(grown, need);
            c.data.reset(new char[c.size]);   // not zeroed: every byte is written before it is read
        }
        c.start = Size();
        chunks_.push_back(std::move(c));
    }
    TChunk& c = chunks_.back();
    std::memcpy(c.data.get() + c.used, bytes.data(), bytes.size());
    c.data[c.used + bytes.size()] = '\r';
    c.data[c.used + bytes.size() + 1] = '\n';
    c.used += need;
    ends_.push_back(static_cast<std::uint32_t>(end));
    ++count_;
}

void TOutBuffer::Append(TOutBuffer&& other) {
    const size_t base = Size();
    if (base + other.Size() > std::numeric_limits<std::uint32_t>::max() - 2) throw std::bad_alloc();
    ends_.reserve(ends_.size() + other.ends_.size());
    for (const std::uint32_t end : other.ends_) ends_.push_back(static_cast<std::uint32_t>(end + base));
    for (TChunk& c : other.chunks_) {
        if (c.used == 0) continue;
        c.start += base;
        chunks_.push_back(std::move(c));
    }
    count_ += other.count_;
    other = TOutBuffer{};
}

void TOutBuffer::TakeLines(TOutBuffer& from) {
    if (!sink_) {
        Append(std::move(from));
        return;
    }
    const size_t total = Size() + from.Size();
    if (total > std::numeric_limits<std::uint32_t>::max() - 2) throw std::bad_alloc();
    for (const std::string_view piece : Pieces()) sink_(piece);
    for (const std::string_view piece : from.Pieces()) sink_(piece);
    // Every line has left: the last block is the one the next lines go into, from its start.
    if (!chunks_.empty()) {
        TChunk last = std::move(chunks_.back());
        chunks_.clear();
        last.used = 0;
        last.start = total;
        chunks_.push_back(std::move(last));
    }
    ends_.clear();
    count_ += from.count_;
    sentLines_ = count_;
    sentBytes_ = total;
    from.Reuse();
}

void TOutBuffer::Reuse() {
    line_.clear();
    ends_.clear();
    count_ = 0;
    for (size_t k = chunks_.size(); k-- > 0;) spares_.push_back(std::move(chunks_[k]));
    chunks_.clear();
}

const TOutBuffer::TChunk& TOutBuffer::ChunkOf(size_t at) const {
    const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), at,
                                        [](size_t a, const TChunk& c) { return a < c.start; });
    return *(after - 1);
}

std::string_view TOutBuffer::LineBytes(int i) const {
    if (i < sentLines_ || i >= count_) return {};
    const size_t k = static_cast<size_t>(i - sentLines_);
    const size_t from = k == 0 ? sentBytes_ : ends_[k - 1] + 2;
    const TChunk& c = ChunkOf(from);
    return {c.data.get() + (from - c.start), ends_[k] - from};
}

UnicodeString TOutBuffer::operator[](int i) const {
    UnicodeString line;
    DecodeAppend(line, LineBytes(i), EncOf(utf8_));
    return line;
}

void TOutBuffer::Truncate(int count) {
    count = std::clamp(count, sentLines_, count_);
    // Bytes of a line still open (Begin without End) go as well.
    line_.clear();
    const size_t held = static_cast<size_t>(count - sentLines_);
    const size_t keep = held == 0 ? sentBytes_ : ends_[held - 1] + 2;
    while (!chunks_.empty() && chunks_.back().start >= keep && (keep > 0 || chunks_.size() > 1)) chunks_.pop_back();
    if (!chunks_.empty()) chunks_.back().used = keep - chunks_.back().start;
    ends_.resize(held);
    count_ = count;
}

void TOutBuffer::Clear() {
    if (sentBytes_ > 0) {   // the held blocks start behind the bytes sent: they all go
        chunks_.clear();
        ends_.clear();
        count_ = sentLines_ = 0;
        sentBytes_ = 0;
    }
    sink_ = nullptr;
    spares_.clear();
    Truncate(0);
}

void TOutBuffer::StreamTo(TSink sink) { sink_ = std::move(sink); }

// Every block but the last holds whole lines only (an open line is in line_), all of them
// settled: they go out in order, and the largest of them is kept to be filled again.
void TOutBuffer::SendFullBlocks() {
    const size_t full = chunks_.size() - 1;
    for (size_t k = 0; k < full; ++k) {
        TChunk& c = chunks_[k];
        sink_(std::string_view(c.data.get(), c.used));
        sentBytes_ = c.start + c.used;
        if (spares_.empty()) spares_.push_back(std::move(c));
        else if (c.size > spares_.back().size) spares_.back() = std::move(c);
    }
    chunks_.erase(chunks_.begin(), chunks_.begin() + static_cast<std::ptrdiff_t>(full));
    // The held lines are the ones that end behind the bytes sent.
    const auto firstHeld = std::lower_bound(ends_.begin(), ends_.end(), static_cast<std::uint32_t>(sentBytes_));
    sentLines_ += static_cast<int>(firstHeld - ends_.begin());
    ends_.erase(ends_.begin(), firstHeld);
}

std::vector<std::string_view> TOutBuffer::Pieces() const {
    std::vector<std::string_view> out;
    for (const TChunk& c : chunks_)
        if (c.used > 0) out.emplace_back(c.data.get(), c.used);
    return out;
}

std::string TOutBuffer::Bytes() const {
    std::string out;
    out.reserve(Size() - sentBytes_);
    for (std::string_view p : Pieces()) out += p;
    return out;
}
