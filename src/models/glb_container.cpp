/*
 * Walks the framing of a binary glTF held in memory, a 12-byte header and then chunks with 8-byte
 * headers, without looking inside a chunk. isGlb tests the magic alone; checkGlbContainer repeats
 * that test, steps from chunk to chunk and stops at the first broken rule.
 */
#include "models/glb_container.h"

#include <cstdint>
#include <cstring>

namespace vexa::scene {

namespace {

constexpr uint32_t kChunkJson = 0x4E4F534A;  // "JSON"
constexpr uint32_t kChunkBin = 0x004E4942;   // "BIN\0"

// Built from single bytes, so p needs no alignment and the machine's byte order does not matter.
uint32_t readU32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

bool isGlb(const unsigned char* bytes, size_t size) {
    return size >= 4 && std::memcmp(bytes, "glTF", 4) == 0;
}

bool checkGlbContainer(const unsigned char* bytes, size_t size, std::string& error) {
    // 20 bytes are the file header plus one chunk header, so the reads at 4 and 8 below stay
    // inside.
    if (size < 20 || !isGlb(bytes, size)) {
        error = "not a binary glTF file";
        return false;
    }
    if (readU32(bytes + 4) != 2) {
        error = "binary glTF version is not 2";
        return false;
    }
    const uint32_t total = readU32(bytes + 8);
    if (total > size || total < 20) {
        error = "the container's length does not match the file";
        return false;
    }
    size_t at = 12;
    int chunk = 0;
    int binChunks = 0;
    while (at < total) {
        if (total - at < 8) {
            error = "a chunk header is cut short";
            return false;
        }
        const uint32_t length = readU32(bytes + at);
        const uint32_t kind = readU32(bytes + at + 4);
        // At least 8 bytes remain here, so the subtraction cannot wrap, whereas adding length to
        // at could with a 32-bit size_t.
        if (length > total - at - 8) {
            error = "a chunk reaches past the end of the file";
            return false;
        }
        if (length % 4 != 0) {
            error = "a chunk's length is not a multiple of 4";
            return false;
        }
        if (chunk == 0 && (kind != kChunkJson || length == 0)) {
            error = "the first chunk is not JSON";
            return false;
        }
        if (chunk > 0 && kind == kChunkJson) {
            error = "a second JSON chunk";
            return false;
        }
        if (kind == kChunkBin && ++binChunks > 1) {
            error = "more than one binary chunk";
            return false;
        }
        // A first chunk of length 12 moves at from 12 to 32.
        at += 8 + size_t(length);
        ++chunk;
    }
    if (chunk == 0) {
        error = "no JSON chunk";
        return false;
    }
    return true;
}

}  // namespace vexa::scene
