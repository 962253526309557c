// An update service on loopback for the updater's tests, its benchmark and the menu's tests: an
// Ed25519 key pair made when it starts, releases published as a signed channel file, a manifest
// and .xz objects made with liblzma, and the 1.0.0 install they update.
#pragma once

#include "support/http/test_http_server.h"
#include "update/update_formats.h"

#include <lzma.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace vexa::update::test {

using Files = std::map<std::string, std::string>;  // relative path -> bytes

class ReleaseServer {
public:
    explicit ReleaseServer(vexa::test::TestHttpServer::Mode mode);

    vexa::test::TestHttpServer& http() { return http_; }
    // The base URL of the update service, ending in '/'.
    std::string baseUrl() const { return http_.url("/"); }
    // The path of a file under the product's channel base.
    static std::string path(const std::string& relative) { return "/TheVexaDemo/" + relative; }
    const std::string& publicKey() const { return publicKey_; }
    // A second key pair's public key, and its signature of text.
    const std::string& otherPublicKey() const { return otherPublic_; }

    // 128 hex digits and a line feed: the signature file of text.
    std::string sign(const std::string& text, bool otherKey = false) const;
    static std::string xz(const std::string& bytes, lzma_check check = LZMA_CHECK_CRC32, uint32_t preset = 6);
    // The manifest of the files; packed gives each file the size of its xz object too.
    static Manifest manifest(const std::string& version, const Files& files, bool packed = false);
    static std::string manifestText(const std::string& version, const Files& files,
                                    const std::string& product = "TheVexaDemo");
    // The release notes of a version in "en" or "it": five lines with accented vowels and a tab.
    static std::string notes(const std::string& language, const std::string& version);
    static std::string channelText(const std::string& version, const std::string& manifestText,
                                   const std::string& product = "TheVexaDemo");

    // Serves the release: its objects, its manifest under releases/<version>.json and, signed,
    // the channel file. Returns the manifest's text.
    std::string publish(const std::string& version, const Files& files, const std::string& channel = "stable");
    void serveObject(const std::string& bytes, const std::string& object);
    // The object's path under the channel base.
    static std::string objectPath(const std::string& bytes);

    // 1.0.0 as installed: data/a.txt, data/gone.txt, keep.txt.
    static Files oldFiles();
    // 1.0.1: a new data/a.txt and data/b/new.txt, keep.txt unchanged.
    static Files newFiles();
    // Writes the files and their installed.json (and installed.txt) into folder.
    static void install(const std::filesystem::path& folder, const std::string& version, const Files& files);

private:
    vexa::test::TestHttpServer http_;
    std::string publicKey_;
    std::string secretKey_;
    std::string otherPublic_;
    std::string otherSecret_;
};

}  // namespace vexa::update::test
