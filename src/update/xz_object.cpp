/*
 * Decodes an .xz stream with liblzma's separate header, block, index and footer calls, driven by a
 * state machine that can stop at any byte. run resumes at the stored stage, gathers headers and
 * the footer in pending_, and lets lzma_code work directly on the caller's buffers. The sizes of
 * each finished block go into an index hash, which the stream's index and then its footer must
 * match. allocate comes before the first stream, and reset before each further one.
 */
#include "update/xz_object.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace vexa::update {

namespace {

XzObject::Result fromLzma(lzma_ret code) {
    switch (code) {
    case LZMA_OK:
        return XzObject::Ok;
    case LZMA_STREAM_END:
        return XzObject::StreamEnd;
    case LZMA_MEM_ERROR:
        return XzObject::MemError;
    case LZMA_MEMLIMIT_ERROR:
        return XzObject::MemlimitError;
    case LZMA_FORMAT_ERROR:
        return XzObject::FormatError;
    case LZMA_OPTIONS_ERROR:
    case LZMA_UNSUPPORTED_CHECK:
        return XzObject::OptionsError;
    case LZMA_BUF_ERROR:
        return XzObject::BufError;
    // LZMA_DATA_ERROR lands here, as does any code without a case of its own.
    default:
        return XzObject::DataError;
    }
}

}  // namespace

XzObject::XzObject(const lzma_allocator* allocator) : allocator_(allocator) {
    // This id ends a filter array, so the list reads as empty when reset or the destructor frees
    // it before any block began.
    for (lzma_filter& filter : filters_) {
        filter.id = LZMA_VLI_UNKNOWN;
    }
    stream_.allocator = allocator;
}

XzObject::~XzObject() {
    reset();
    lzma_end(&stream_);
    if (index_ != nullptr) {
        lzma_index_hash_end(index_, allocator_);
    }
    if (output_ != nullptr) {
        // Must mirror the choice in allocate, so the buffer returns to the heap it came from.
        if (allocator_ != nullptr) {
            allocator_->free(allocator_->opaque, output_);
        } else {
            std::free(output_);
        }
    }
}

// A repeated call takes only what is still missing; an output buffer already held keeps its size
// whatever outputBytes says.
bool XzObject::allocate(size_t outputBytes) {
    try {
        pending_.reserve(LZMA_BLOCK_HEADER_SIZE_MAX);  // the largest header gathered; clear keeps it
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (index_ == nullptr) {
        index_ = lzma_index_hash_init(nullptr, allocator_);
    }
    if (output_ == nullptr) {
        void* buffer = allocator_ != nullptr ? allocator_->alloc(allocator_->opaque, 1, outputBytes)
                                             : std::malloc(outputBytes);
        output_ = static_cast<uint8_t*>(buffer);
        outputSize_ = output_ != nullptr ? outputBytes : 0;
    }
    return index_ != nullptr && output_ != nullptr;
}

void XzObject::reset() {
    stage_ = Stage::StreamHeader;
    pending_.clear();
    endBlock();
}

// Freeing also sets the ids back to the end mark, so a second call, as from reset after
// startBlock, does nothing.
void XzObject::endBlock() {
    lzma_filters_free(filters_, allocator_);
}

// count is the whole size wanted, not what is left. A 12-byte header arriving as 5 and then 20
// bytes takes 5 and returns false, then takes 7 and returns true. pending_ must be empty when a
// new item starts.
bool XzObject::collect(const uint8_t* in, size_t& inPos, size_t inSize, size_t count) {
    const size_t take = std::min(count - pending_.size(), inSize - inPos);
    pending_.insert(pending_.end(), in + inPos, in + inPos + take);
    inPos += take;
    return pending_.size() == count;
}

XzObject::Result XzObject::startBlock() {
    // The block decoder keeps a pointer to block_ and fills in the sizes that run reads at the
    // block's end, so it has to be a member.
    block_ = {};
    block_.version = 1;
    block_.header_size = uint32_t(headerSize_);
    block_.check = flags_.check;
    block_.filters = filters_;
    const lzma_ret decoded = lzma_block_header_decode(&block_, allocator_, pending_.data());
    if (decoded != LZMA_OK) {
        return fromLzma(decoded);
    }
    if (filters_[0].id != LZMA_FILTER_LZMA2 || filters_[1].id != LZMA_VLI_UNKNOWN) {
        endBlock();
        return OptionsError;
    }
    // The filter test above makes this cast valid. The limit is checked before lzma_block_decoder,
    // which allocates the dictionary; exactly 64 MiB passes.
    if (static_cast<const lzma_options_lzma*>(filters_[0].options)->dict_size > kDictionaryLimit) {
        endBlock();
        return MemlimitError;
    }
    const lzma_ret ready = lzma_block_decoder(&stream_, &block_);
    endBlock();  // the decoder keeps its own copy of the options
    return ready == LZMA_OK ? Ok : fromLzma(ready);
}

XzObject::Result XzObject::finishStream() {
    lzma_stream_flags footer{};
    // The header holds no backward size, so comparing the flags covers only the check type and the
    // index size needs its own test.
    if (lzma_stream_footer_decode(&footer, pending_.data()) != LZMA_OK ||
        lzma_stream_flags_compare(&flags_, &footer) != LZMA_OK ||
        footer.backward_size != lzma_index_hash_size(index_)) {
        return DataError;
    }
    stage_ = Stage::Done;
    return StreamEnd;
}

XzObject::Result XzObject::run(const uint8_t* in, size_t& inPos, size_t inSize, uint8_t* out, size_t& outPos,
                               size_t outSize) {
    // A break leaves only the switch, so the next stage goes on with the rest of the same input.
    while (true) {
        switch (stage_) {
        case Stage::StreamHeader: {
            if (!collect(in, inPos, inSize, LZMA_STREAM_HEADER_SIZE)) {
                return Ok;
            }
            const lzma_ret decoded = lzma_stream_header_decode(&flags_, pending_.data());
            pending_.clear();
            if (decoded != LZMA_OK) {
                return fromLzma(decoded);
            }
            if (flags_.check != LZMA_CHECK_NONE && flags_.check != LZMA_CHECK_CRC32) {
                return OptionsError;
            }
            // Reinitialised in place: the state taken by allocate serves every stream.
            index_ = lzma_index_hash_init(index_, allocator_);
            if (index_ == nullptr) {
                return MemError;
            }
            stage_ = Stage::BlockStart;
            break;
        }
        case Stage::BlockStart:
            if (inPos == inSize) {
                return Ok;
            }
            // The byte is only looked at, since both the index and the block header include it. A
            // first byte of 2 means a header of (2 + 1) * 4 = 12 bytes.
            if (in[inPos] == 0) {
                stage_ = Stage::Index;  // the index begins with its indicator byte
            } else {
                headerSize_ = lzma_block_header_size_decode(in[inPos]);
                stage_ = Stage::BlockHeader;
            }
            break;
        case Stage::BlockHeader: {
            if (!collect(in, inPos, inSize, headerSize_)) {
                return Ok;
            }
            const Result started = startBlock();
            pending_.clear();
            if (started != Ok) {
                return started;
            }
            stage_ = Stage::Block;
            break;
        }
        case Stage::Block: {
            stream_.next_in = in + inPos;
            stream_.avail_in = inSize - inPos;
            stream_.next_out = out + outPos;
            stream_.avail_out = outSize - outPos;
            // One call without progress passes as LZMA_OK; the next in a row gives BufError.
            const lzma_ret coded = lzma_code(&stream_, LZMA_RUN);
            inPos = size_t(stream_.next_in - in);
            outPos = size_t(stream_.next_out - out);
            if (coded == LZMA_STREAM_END) {
                if (lzma_index_hash_append(index_, lzma_block_unpadded_size(&block_), block_.uncompressed_size) !=
                    LZMA_OK) {
                    return DataError;
                }
                stage_ = Stage::BlockStart;
                break;
            }
            if (coded != LZMA_OK) {
                return fromLzma(coded);
            }
            return Ok;
        }
        case Stage::Index: {
            // lzma_index_hash_decode reports empty input as an error, which would come out as
            // DataError below.
            if (inPos == inSize) {
                return Ok;
            }
            const lzma_ret decoded = lzma_index_hash_decode(index_, in, &inPos, inSize);
            if (decoded == LZMA_STREAM_END) {
                stage_ = Stage::Footer;
                break;
            }
            if (decoded != LZMA_OK) {
                return DataError;
            }
            return Ok;
        }
        case Stage::Footer:
            if (!collect(in, inPos, inSize, LZMA_STREAM_HEADER_SIZE)) {
                return Ok;
            }
            return finishStream();
        // Further calls consume nothing, so bytes after the footer stay at inPos for the caller to
        // notice.
        case Stage::Done:
            return StreamEnd;
        }
    }
}

}  // namespace vexa::update
