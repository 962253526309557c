// The decoder of the updater's content objects: one .xz stream, fed as it arrives, accepting
// exactly what the objects may hold: a check of none or CRC32, blocks of the single LZMA2 filter
// with a dictionary of at most 64 MiB, one stream and nothing after it.
#pragma once

#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexa::update {

class XzObject {
public:
    // Results, numbered as in the download's "not an xz file (decoder {})".
    enum Result : int {
        Ok = 0,
        StreamEnd = 1,
        MemError = 3,
        MemlimitError = 4,  // a dictionary over the limit
        FormatError = 5,    // not an .xz stream
        OptionsError = 6,   // an unsupported check or filter
        DataError = 7,      // corrupt data
        BufError = 8,       // no progress
    };

    static constexpr uint32_t kDictionaryLimit = 67108864;

    // allocator: where the decoder's memory comes from; null for the C library's.
    explicit XzObject(const lzma_allocator* allocator = nullptr);
    ~XzObject();
    XzObject(const XzObject&) = delete;
    XzObject& operator=(const XzObject&) = delete;

    // Takes the decoder's memory before the first stream: its state and an output buffer of
    // outputBytes. False, with nothing thrown, when either cannot be had.
    bool allocate(size_t outputBytes);
    uint8_t* output() const { return output_; }
    size_t outputSize() const { return outputSize_; }

    // Starts a new stream.
    void reset();
    // Decodes from in[inPos, inSize) into out[outPos, outSize), moving both positions. StreamEnd
    // once the stream's footer checked out; Ok while more may follow.
    Result run(const uint8_t* in, size_t& inPos, size_t inSize, uint8_t* out, size_t& outPos, size_t outSize);

private:
    enum class Stage { StreamHeader, BlockStart, BlockHeader, Block, Index, Footer, Done };

    bool collect(const uint8_t* in, size_t& inPos, size_t inSize, size_t count);
    Result startBlock();
    Result finishStream();
    void endBlock();

    Stage stage_ = Stage::StreamHeader;
    std::vector<uint8_t> pending_;  // header or footer bytes gathered so far
    size_t headerSize_ = 0;         // the block header's size
    lzma_stream_flags flags_{};     // of the stream header
    lzma_block block_{};
    lzma_filter filters_[LZMA_FILTERS_MAX + 1]{};
    lzma_stream stream_ = LZMA_STREAM_INIT;  // the block decoder
    lzma_index_hash* index_ = nullptr;       // the blocks seen, to check the index against
    const lzma_allocator* allocator_;
    uint8_t* output_ = nullptr;
    size_t outputSize_ = 0;
};

}  // namespace vexa::update
