/*
 * Builds a release from a map of paths to bytes and hands its parts to a loopback HTTP server.
 * publish() serves the packed files under paths made from their hashes, then the manifest that
 * lists those hashes, then the channel file that holds the manifest's hash, and last the signature
 * of the channel text, so the signature covers the whole chain. The builders of texts and objects
 * are static and touch no server, which lets a test make altered ones and serve them itself. The
 * constructor makes two key pairs, and sign() uses the first unless asked for the other.
 */
#include "update/release_fixture.h"

#include "support/test_support.h"
#include "update/update_formats.h"
#include "update/update_hash.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <stdexcept>

namespace vexa::update::test {

namespace {

std::string hex(const unsigned char* bytes, size_t count) {
    // sodium_bin2hex writes two digits a byte and a terminating zero, so 64 bytes need 129
    // characters. pop_back then drops the zero, which would otherwise stay in the string as a
    // character.
    std::string text(count * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, count);
    text.pop_back();
    return text;
}

void makeKeys(std::string& publicHex, std::string& secret) {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    publicHex = hex(publicKey, sizeof publicKey);
    // The secret key stays raw and may hold zero bytes, so it is copied by length and not as a C
    // string. The public key becomes hex because it is handed out as text.
    secret.assign(reinterpret_cast<const char*>(secretKey), sizeof secretKey);
}

}  // namespace

Manifest ReleaseServer::manifest(const std::string& version, const Files& files, bool packed) {
    Manifest manifest;
    manifest.product = "TheVexaDemo";
    manifest.version = version;
    for (const auto& [path, bytes] : files) {
        // Size and hash describe the unpacked bytes. The file is compressed here just to measure
        // it, with the same defaults as in publish(), so the number fits the served object; 0
        // stands for no packed size.
        manifest.files[path] = {bytes.size(), blake2b128Hex(bytes), packed ? xz(bytes).size() : 0};
    }
    return manifest;
}

ReleaseServer::ReleaseServer(vexa::test::TestHttpServer::Mode mode) : http_(mode) {
    // Must come before the keys are made. A repeated call returns 1, so only a negative result is
    // a failure.
    if (sodium_init() < 0) {
        throw std::runtime_error("release server: no libsodium");
    }
    makeKeys(publicKey_, secretKey_);
    makeKeys(otherPublic_, otherSecret_);
}

std::string ReleaseServer::sign(const std::string& text, bool otherKey) const {
    unsigned char signature[crypto_sign_BYTES];
    const std::string& secret = otherKey ? otherSecret_ : secretKey_;
    // The signature covers the exact bytes of text, so a caller has to serve the very string it
    // signed. The length goes unasked, as it is always crypto_sign_BYTES.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         reinterpret_cast<const unsigned char*>(secret.data()));
    return hex(signature, sizeof signature) + "\n";
}

std::string ReleaseServer::xz(const std::string& bytes, lzma_check check, uint32_t preset) {
    std::string out(lzma_stream_buffer_bound(bytes.size()), '\0');
    size_t outPos = 0;
    if (lzma_easy_buffer_encode(preset, check, nullptr, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                reinterpret_cast<uint8_t*>(out.data()), &outPos, out.size()) != LZMA_OK) {
        throw std::runtime_error("release server: xz failed");
    }
    // The buffer was sized for the worst case. Without the cut to outPos the object would end in
    // zero bytes, and the packed size in the manifest would be too large.
    out.resize(outPos);
    return out;
}

std::string ReleaseServer::manifestText(const std::string& version, const Files& files, const std::string& product) {
    // Object keys come out sorted, so the same arguments give the same text. Tests rebuild a
    // published manifest this way and rely on its hash matching.
    nlohmann::json json = {{"product", product}, {"version", version}, {"files", nlohmann::json::object()}};
    for (const auto& [path, entry] : manifest(version, files, true).files) {
        json["files"][path] = {entry.size, entry.hash, entry.packedSize};
    }
    return json.dump(1);
}

std::string ReleaseServer::notes(const std::string& language, const std::string& version) {
    // Any language other than "it" gets the English text.
    if (language == "it") {
        return "Novità " + version + ":\n\tmenù più veloci\ngià fatto: è ok, sì\nmeno errori\npiù eroi in arrivo.";
    }
    return "What is new in " + version + ":\n\tfaster menus, a café on the docks\nfewer crashes\nmore heroes\nand more.";
}

std::string ReleaseServer::channelText(const std::string& version, const std::string& manifestText,
                                       const std::string& product) {
    // The path is built from version but the hash from the text passed in, so a caller can name a
    // manifest of another version or product and still have a matching hash.
    const nlohmann::json json = {{"product", product},
                                 {"version", version},
                                 {"manifest", "releases/" + version + ".json"},
                                 {"manifest_hash", blake2b128Hex(manifestText)},
                                 {"notes", {{"en", notes("en", version)}, {"it", notes("it", version)}}}};
    return json.dump(1) + "\n";
}

std::string ReleaseServer::objectPath(const std::string& bytes) {
    // The hash is of the unpacked bytes, so files of equal content share one object whatever their
    // paths. A hash that starts with cae6 is served under objects/ca/.
    const std::string hash = blake2b128Hex(bytes);
    return path("objects/" + hash.substr(0, 2) + "/" + hash + ".xz");
}

void ReleaseServer::serveObject(const std::string& bytes, const std::string& object) {
    // bytes decides only the address; the body is object, which need not unpack to them.
    http_.serveBody(objectPath(bytes), object);
}

std::string ReleaseServer::publish(const std::string& version, const Files& files, const std::string& channel) {
    for (const auto& [name, bytes] : files) {
        serveObject(bytes, xz(bytes));
    }
    const std::string manifest = manifestText(version, files);
    http_.serveBody(path("releases/" + version + ".json"), manifest);
    // The channel's two paths do not depend on the version, so publishing again on a channel
    // replaces what it offers. Text and signature must come from the same string.
    const std::string channelFile = channelText(version, manifest);
    http_.serveBody(path(channel + ".json"), channelFile);
    http_.serveBody(path(channel + ".json.sig"), sign(channelFile));
    return manifest;
}

Files ReleaseServer::oldFiles() {
    return {{"data/a.txt", "old a"}, {"data/gone.txt", "gone"}, {"keep.txt", "keep"}};
}

Files ReleaseServer::newFiles() {
    // data/gone.txt is absent, so going from oldFiles() to this set covers a change, an addition,
    // a removal and an untouched file at once.
    return {{"data/a.txt", "new a"}, {"data/b/new.txt", "new file"}, {"keep.txt", "keep"}};
}

void ReleaseServer::install(const std::filesystem::path& folder, const std::string& version, const Files& files) {
    for (const auto& [path, bytes] : files) {
        vexa::test::writeFile(folder / path, bytes);
    }
    // Both lists are made from files alone, so they do not list themselves, and they carry no
    // packed sizes.
    vexa::test::writeFile(folder / "installed.json", writeInstalledJson(manifest(version, files)));
    vexa::test::writeFile(folder / "installed.txt", writeInstalledTxt(manifest(version, files)));
}

}  // namespace vexa::update::test
