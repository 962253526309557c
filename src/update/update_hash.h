// The updater's digests and signatures: BLAKE2b with a 16-byte output written as 32 hex
// digits (one-shot, streaming and over a file), and the Ed25519 check of the channel file.
#pragma once

#include "update/update_formats.h"

#include <sodium.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vexa::update {

struct Blake2bContext {
    crypto_generichash_state state;
};

std::string blake2b128Hex(std::string_view bytes);
void blake2b128Begin(Blake2bContext& context);
void blake2b128Add(Blake2bContext& context, const void* bytes, uint64_t count);
std::string blake2b128FinishHex(Blake2bContext& context);

// Hashes the file in blocks of 1 MiB; false when it cannot be opened or a read fails.
bool hashFile(const std::filesystem::path& path, uint64_t& size, std::string& hex);

// Copies source to destination in blocks of 1 MiB while hashing: true when the copy is complete
// and has the entry's size and hash.
bool copyWithHash(const std::filesystem::path& source, const std::filesystem::path& destination,
                  const FileEntry& entry);

// True when signatureHex (128 hex digits, either case) is keyHex's (64 hex digits) Ed25519
// signature of message. Any other character, white space included, fails.
bool verifyChannelSignature(std::string_view message, std::string_view signatureHex, std::string_view keyHex);

// Decodes hex digits (either case) into bytes; false on an odd count or another character.
bool decodeHex(std::string_view hex, std::string& bytes);

}  // namespace vexa::update
