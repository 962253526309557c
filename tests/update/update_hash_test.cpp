/*
 * Checks the update's hashing and signature helpers against outside references: the b2sum program,
 * a fixed digest of empty input, and keys and signatures made directly with libsodium. Hashing is
 * tried in one call, in pieces and from files, and the ways must agree. The signature test starts
 * from one good set of message, signature and key and spoils one part at a time.
 */
#include "support/test_support.h"
#include "update/update_hash.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdio>

namespace vexa::update {
namespace {

std::string hex(const unsigned char* bytes, size_t count) {
    // One character more than the digits, for the terminating zero that sodium_bin2hex writes and
    // pop_back removes.
    std::string text(count * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, count);
    text.pop_back();
    return text;
}

// What b2sum -l 128 says of a file.
std::string b2sum(const std::filesystem::path& file) {
    const vexa::test::ProcessResult result = vexa::test::runProcess({"/usr/bin/b2sum", "-l", "128", file.string()});
    // b2sum prints the digest ahead of the file name, and 128 bits are 32 hex digits. If the
    // program fails, the text is too short and the comparison fails with it.
    return result.out.substr(0, 32);
}

TEST(UpdateHash, Blake2b128) {
    EXPECT_EQ(blake2b128Hex(""), "cae66941d9efbd404e4d88758ea67670");
    Blake2bContext context;
    blake2b128Begin(context);
    // The split must not matter: "ab" and then "c" give the digest of "abc".
    blake2b128Add(context, "ab", 2);
    blake2b128Add(context, "c", 1);
    EXPECT_EQ(blake2b128FinishHex(context), blake2b128Hex("abc"));
    EXPECT_NE(blake2b128Hex("abc"), blake2b128Hex("abd"));
}

TEST(UpdateHash, FilesHashAsB2sumSaysOfThePack) {
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(vexa::test::packAssets())) {
        // The first seven files are taken whatever their size, later ones only from 1 MiB up,
        // until twelve are done. This brings in large files without running b2sum over the whole
        // pack.
        if (!entry.is_regular_file() || (checked > 6 && entry.file_size() < (1 << 20))) {
            continue;
        }
        uint64_t size = 0;
        std::string digest;
        ASSERT_TRUE(hashFile(entry.path(), size, digest));
        EXPECT_EQ(size, entry.file_size());
        EXPECT_EQ(digest, b2sum(entry.path())) << entry.path();
        if (++checked == 12) {
            break;
        }
    }
    // An empty or nearly empty pack would otherwise pass without a real comparison.
    EXPECT_GT(checked, 6);
    vexa::test::TempDir dir;
    vexa::test::writeFile(dir / "empty", "");
    // Starts at 1 so that a hashFile that leaves size alone for an empty file is noticed.
    uint64_t size = 1;
    std::string digest;
    ASSERT_TRUE(hashFile(dir / "empty", size, digest));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(digest, "cae66941d9efbd404e4d88758ea67670");
    EXPECT_FALSE(hashFile(dir / "missing", size, digest));
    EXPECT_FALSE(hashFile(dir.path(), size, digest));  // a folder cannot be read
}

TEST(UpdateHash, SignaturesOfTheChannelFile) {
    ASSERT_GE(sodium_init(), 0);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    unsigned char otherPublic[crypto_sign_PUBLICKEYBYTES];
    unsigned char otherSecret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    crypto_sign_keypair(otherPublic, otherSecret);
    const std::string message = "{\"product\": \"TheVexaDemo\"}\n";
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secretKey);
    const std::string key = hex(publicKey, sizeof publicKey);
    const std::string other = hex(otherPublic, sizeof otherPublic);
    const std::string good = hex(signature, sizeof signature);
    // Hex digits in capitals must verify as well; the digits 0 to 9 are left as they are by
    // toupper.
    std::string upper = good;
    for (char& c : upper) {
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(verifyChannelSignature(message, good, key));
    EXPECT_TRUE(verifyChannelSignature(message, upper, key));

    std::string changed = message;
    // Flips one bit: the r of "product" becomes an s, and the length stays the same.
    changed[3] ^= 1;
    for (const std::string& keyHex : {key, other}) {
        // A signature is exactly 128 digits. 126 is a whole byte short, 127 ends in half a byte,
        // and a line feed makes 129, so the one that ends a signature file has to be taken off
        // before this call.
        EXPECT_FALSE(verifyChannelSignature(message, good.substr(0, 126), keyHex));
        EXPECT_FALSE(verifyChannelSignature(message, good.substr(0, 127), keyHex));
        EXPECT_FALSE(verifyChannelSignature(message, good + "\n", keyHex));
    }
    EXPECT_FALSE(verifyChannelSignature(changed, good, key));
    EXPECT_FALSE(verifyChannelSignature(message, good, other));
    // One byte short: 62 digits instead of 64.
    EXPECT_FALSE(verifyChannelSignature(message, good, key.substr(2)));
    EXPECT_FALSE(verifyChannelSignature(message, good, std::string(64, '0')));  // a small-order key
}

}  // namespace
}  // namespace vexa::update
