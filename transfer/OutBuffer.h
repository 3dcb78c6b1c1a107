// The writer's output buffer, apart from the store that owns one (TJGdata::t_Mem).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/MyFunc.h"

// The writer's output lines, every line followed by CR LF, already in the encoding chosen for
// the file; the bytes are written as they stand. The buffer keeps them in blocks of its own that
// never move once taken, each up to half a megabyte, so that a large output is never copied
// while it grows; a line lies whole in one block.
//
// Streaming (StreamTo): the lines settled so far (Settle) leave for a sink a block at a time, and
// their block is used again, so that a large output needs a few blocks instead of all of them.
// Lines that have left can no longer be read back or cut; Count() still counts them.
class TOutBuffer {
public:
    static constexpr int Block = 1000;
    using TSink = std::function<void(std::string_view bytes)>;

    TOutBuffer() = default;
    TOutBuffer(TOutBuffer&&) noexcept = default;
    TOutBuffer& operator=(TOutBuffer&&) noexcept = default;

    // The encoding of lines appended from now on while the buffer is empty (Ansi or Utf8).
    void SetEncoding(bool utf8) { if (count_ == 0) utf8_ = utf8; }
    bool Utf8() const { return utf8_; }

    void Add(std::u16string_view line);           // one whole line
    std::string& Begin();                         // start a line: append its bytes ...
    void End();                                   // ... then close it
    void AppendText(std::u16string_view s);       // encode text into the open line
    void AppendLine(std::string_view bytes);      // a whole line's bytes, already encoded

    const int& Count() const { return count_; }
    int Length() const { return (count_ + Block - 1) / Block * Block; }
    UnicodeString operator[](int i) const;        // the line, decoded, without CR LF; empty once sent
    std::string_view LineBytes(int i) const;      // the same, as it stands in the buffer
    void Truncate(int count);                     // drop the lines from index count on (not sent ones)
    void Clear();                                 // every line, and streaming ends
    // The bytes still held, in order, as the pieces the blocks hold.
    std::vector<std::string_view> Pieces() const;
    std::string Bytes() const;                    // the same, joined

    // Moves other's lines (same encoding, none sent) behind these, without copying their bytes.
    void Append(TOutBuffer&& other);
    // The same for a buffer filled again and again: a streaming buffer sends its own lines and
    // then from's bytes straight from from's blocks, which from keeps, emptied, to be filled
    // again (Reuse); otherwise from's blocks come here (Append).
    void TakeLines(TOutBuffer& from);
    // Drops every line of a buffer that never streamed, keeping its blocks for the next lines.
    void Reuse();

    void StreamTo(TSink sink);                    // from now on settled blocks go to sink
    bool Streaming() const { return static_cast<bool>(sink_); }
    // The lines so far are final: every full block goes to the sink. Cheap enough per entity.
    void Settle() { if (sink_ && chunks_.size() > 1) SendFullBlocks(); }

private:
    struct TChunk {
        std::unique_ptr<char[]> data;
        size_t size = 0, used = 0;
        size_t start = 0;                // the lines' bytes before this block
    };
    size_t Size() const { return chunks_.empty() ? sentBytes_ : chunks_.back().start + chunks_.back().used; }
    const TChunk& ChunkOf(size_t at) const;   // the block that holds the byte at at
    void SendFullBlocks();
    void Put(std::string_view bytes);    // appends a line's bytes and its CR LF

    std::vector<TChunk> chunks_;
    std::string line_;                   // the line being built, until End
    std::vector<std::uint32_t> ends_;    // end of each held line's bytes, before its CR LF
    int count_ = 0;
    bool utf8_ = false;
    TSink sink_;
    int sentLines_ = 0;                  // lines that went to the sink
    size_t sentBytes_ = 0;
    std::vector<TChunk> spares_;         // blocks to be filled again, the next one last
};
