/*
 * Turns bytes and files into 32-digit lower-case hex digests, and checks detached signatures given
 * as hex text. A digest takes one Begin, then an Add for each piece, then one FinishHex; the
 * one-shot, file and copy functions run through that same path, so their results can be compared
 * as plain strings with FileEntry::hash. Calls share nothing but libsodium's one-time set-up,
 * which the digest path and the signature check both trigger before they use the library.
 */
#include "update/update_hash.h"

#include "platform/durable_file.h"
#include "update/install_ops.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace vexa::update {

namespace {

constexpr size_t kDigestBytes = 16;
constexpr size_t kFileBlock = 1048576;

// The function-local static makes the first caller run sodium_init while callers on other threads
// wait for it.
void initSodiumOnce() {
    static const int ready = sodium_init();
    (void)ready;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// High half first: the byte 0xAF becomes "af".
std::string lowerHex(const unsigned char* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void blake2b128Begin(Blake2bContext& context) {
    initSodiumOnce();
    // No key is mixed in, and the output length fixed here must match the one given to
    // crypto_generichash_final.
    crypto_generichash_init(&context.state, nullptr, 0, kDigestBytes);
}

void blake2b128Add(Blake2bContext& context, const void* bytes, uint64_t count) {
    crypto_generichash_update(&context.state, static_cast<const unsigned char*>(bytes), count);
}

std::string blake2b128FinishHex(Blake2bContext& context) {
    unsigned char digest[kDigestBytes];
    crypto_generichash_final(&context.state, digest, kDigestBytes);
    return lowerHex(digest, kDigestBytes);
}

std::string blake2b128Hex(std::string_view bytes) {
    Blake2bContext context;
    blake2b128Begin(context);
    blake2b128Add(context, bytes.data(), bytes.size());
    return blake2b128FinishHex(context);
}

bool hashFile(const std::filesystem::path& path, uint64_t& size, std::string& hex) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    std::vector<unsigned char> block(kFileBlock);
    Blake2bContext context;
    blake2b128Begin(context);
    size = 0;
    while (true) {
        const size_t count = std::fread(block.data(), 1, block.size(), file.get());
        if (count > 0) {
            blake2b128Add(context, block.data(), count);
            size += count;
        }
        // A short read means either the end or an error, and ferror tells them apart. A file of
        // exactly 1 MiB takes a second read of 0 bytes to end, and an empty file gives size 0 with
        // the digest of no bytes.
        if (count < block.size()) {
            if (std::ferror(file.get())) {
                return false;
            }
            break;
        }
    }
    hex = blake2b128FinishHex(context);
    return true;
}

bool copyWithHash(const std::filesystem::path& source, const std::filesystem::path& destination,
                  const FileEntry& entry) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(source.c_str(), "rb"));
    std::error_code ignored;
    std::filesystem::create_directories(destination.parent_path(), ignored);
    std::FILE* out = openNewFile(destination);
    // The output is opened even if the source was not, so a false result can leave a file at the
    // destination; doDownload removes it.
    if (!in || out == nullptr) {
        if (out != nullptr) {
            std::fclose(out);
        }
        return false;
    }
    std::vector<unsigned char> block(kFileBlock);
    Blake2bContext context;
    blake2b128Begin(context);
    uint64_t count = 0;
    bool writeError = false;
    while (!std::ferror(in.get())) {
        const size_t read = std::fread(block.data(), 1, block.size(), in.get());
        if (read == 0) {
            break;
        }
        blake2b128Add(context, block.data(), read);
        writeError = writeError || std::fwrite(block.data(), 1, read, out) != read;
        count += read;
    }
    // On the disk before the caller renames it into place.
    writeError = !flushFileToDisk(out) || writeError;
    // The flush and the close stand left of the || so that both run even after a failed write;
    // fclose can still report one.
    writeError = std::fclose(out) != 0 || writeError;
    return !writeError && !std::ferror(in.get()) && count == entry.size && blake2b128FinishHex(context) == entry.hash;
}

bool decodeHex(std::string_view hex, std::string& bytes) {
    bytes.clear();
    if (hex.size() % 2 != 0) {
        return false;
    }
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // "4f" gives 4 * 16 + 15 = 79. A false result can leave the bytes decoded so far, so
        // callers must test it first.
        bytes += char(high * 16 + low);
    }
    return true;
}

bool verifyChannelSignature(std::string_view message, std::string_view signatureHex, std::string_view keyHex) {
    initSodiumOnce();
    std::string signature;
    std::string key;
    // The library reads fixed lengths through bare pointers, so the decoded sizes must be exact
    // before the call.
    if (!decodeHex(signatureHex, signature) || !decodeHex(keyHex, key) || signature.size() != crypto_sign_BYTES ||
        key.size() != crypto_sign_PUBLICKEYBYTES) {
        return false;
    }
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       reinterpret_cast<const unsigned char*>(key.data())) == 0;
}

}  // namespace vexa::update
