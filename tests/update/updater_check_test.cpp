/*
 * Runs the updater's check against the loopback release server and judges it by the state it ends
 * in, its log and the counts it offers. In the table test a good 1.0.1 is published, a row of
 * kCases spoils one part of it, and only then is the updater made and asked to check; it must end
 * idle with the row's line in the log. The other tests cover a reply that stalls, a channel signed
 * with a second configured key, and how the number of files and the bytes to download are worked
 * out when contents are already there, shared or staged.
 */
#include "update/updater_fixture.h"
#include "update/update_hash.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vexa::update::test {
namespace {

// Serves a channel file with its signature (by the fixture's key unless told otherwise).
void serveChannel(UpdaterFixture& fixture, const std::string& text, const std::string& signature) {
    // Takes over the two paths that publish() fills for the stable channel. The signature is
    // served as given, so a row can pair a text with one that does not fit it.
    fixture.server.http().serveBody(ReleaseServer::path("stable.json"), text);
    fixture.server.http().serveBody(ReleaseServer::path("stable.json.sig"), signature);
}

// setUp is a plain function pointer, so a row's lambda cannot capture and has to do its work
// through the fixture. name labels a failure, and its start also selects an extra check in the
// loop.
struct CheckCase {
    const char* name;
    void (*setUp)(UpdaterFixture&);
    std::string line;
};

// Rows about a rule that comes after the signature check sign their changed text again with the
// fixture's key. Otherwise they would stop at "signature is not ours" and never reach the rule
// they are meant for.
const CheckCase kCases[] = {
    {"no channel", [](UpdaterFixture& f) { f.server.http().remove(ReleaseServer::path("stable.json")); },
     "[info ] update: no answer from the update server (HTTP 404)"},
    {"endless data",
     [](UpdaterFixture& f) {
         // This body has no end, so the check can only finish by stopping at a size limit. The
         // next row sends 1048577 bytes, just one more than 1 MiB, and must give the same line.
         vexa::test::HttpRoute endless;
         endless.endless = true;
         f.server.http().serve(ReleaseServer::path("stable.json"), endless);
     },
     "[info ] update: no answer from the update server (too large)"},
    {"a channel over 1 MiB",
     [](UpdaterFixture& f) { f.server.http().serveBody(ReleaseServer::path("stable.json"), std::string(1048577, ' ')); },
     "[info ] update: no answer from the update server (too large)"},
    {"no signature", [](UpdaterFixture& f) { f.server.http().remove(ReleaseServer::path("stable.json.sig")); },
     "[info ] update: the channel's signature not fetched (HTTP 404)"},
    {"a flipped digit",
     [](UpdaterFixture& f) {
         // The arguments are those of the published release, so this is the same text again and
         // the signature alone differs.
         const std::string text = ReleaseServer::channelText("1.0.1", ReleaseServer::manifestText("1.0.1", ReleaseServer::newFiles()));
         std::string signature = f.server.sign(text);
         // The new digit always differs from the old one and is still hex: 0 becomes 1, anything
         // else becomes 0. The signature keeps its form and fails only on its value.
         signature[10] = signature[10] == '0' ? '1' : '0';
         serveChannel(f, text, signature);
     },
     "[WARN ] update: stable.json's signature is not ours: ignored"},
    {"an untrusted key",
     [](UpdaterFixture& f) {
         const std::string text = ReleaseServer::channelText("1.0.1", ReleaseServer::manifestText("1.0.1", ReleaseServer::newFiles()));
         // A valid signature of this very text, but by the second key pair, which the
         // configuration of this test does not list.
         serveChannel(f, text, f.server.sign(text, true));
     },
     "[WARN ] update: stable.json's signature is not ours: ignored"},
    {"CRLF line ends",
     [](UpdaterFixture& f) {
         const std::string text = ReleaseServer::channelText("1.0.1", ReleaseServer::manifestText("1.0.1", ReleaseServer::newFiles()));
         // Only the served text gets CRLF, while the signature is made from the text with plain
         // line feeds. The check has to use the bytes as received and must not even out line ends
         // first.
         std::string crlf;
         for (const char c : text) {
             crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         }
         serveChannel(f, crlf, f.server.sign(text));
     },
     "[WARN ] update: stable.json's signature is not ours: ignored"},
    {"a tampered manifest",
     [](UpdaterFixture& f) {
         std::string manifest = ReleaseServer::manifestText("1.0.1", ReleaseServer::newFiles());
         // Changes one byte and keeps the length, so the size gives nothing away. Channel and
         // signature stay as published, and only the manifest's hash no longer fits.
         manifest[manifest.size() / 2] ^= 0x20;
         f.server.http().serveBody(ReleaseServer::path("releases/1.0.1.json"), manifest);
     },
     "[WARN ] update: the manifest of 1.0.1 is not the one its channel names: ignored"},
    {"rollback to 0.9.9", [](UpdaterFixture& f) { f.server.publish("0.9.9", ReleaseServer::oldFiles()); },
     "[info ] update: up to date (1.0.0, the server's 0.9.9)"},
    {"freeze at 1.0.0", [](UpdaterFixture& f) { f.server.publish("1.0.0", ReleaseServer::oldFiles()); },
     "[info ] update: up to date (1.0.0, the server's 1.0.0)"},
    {"another product",
     [](UpdaterFixture& f) {
         // The signature fits and the manifest is the published one; the product named in the
         // channel is the only thing wrong.
         const std::string text = ReleaseServer::channelText(
             "1.0.1", ReleaseServer::manifestText("1.0.1", ReleaseServer::newFiles()), "OtherGame");
         serveChannel(f, text, f.server.sign(text));
     },
     "[info ] update: stable.json is for OtherGame"},
    {"a manifest of another version",
     [](UpdaterFixture& f) {
         // Served under the name of 1.0.1, and the channel is made from this very text, so path,
         // hash and signature agree. What is left to notice is the version written inside.
         const std::string manifest = ReleaseServer::manifestText("1.0.2", ReleaseServer::newFiles());
         f.server.http().serveBody(ReleaseServer::path("releases/1.0.1.json"), manifest);
         const std::string text = ReleaseServer::channelText("1.0.1", manifest);
         serveChannel(f, text, f.server.sign(text));
     },
     "[info ] update: the manifest is not the channel's release"},
    {"a manifest of another product",
     [](UpdaterFixture& f) {
         // As in the row before, but here it is the product inside the manifest that differs from
         // the channel's.
         const std::string manifest = ReleaseServer::manifestText("1.0.1", ReleaseServer::newFiles(), "OtherGame");
         f.server.http().serveBody(ReleaseServer::path("releases/1.0.1.json"), manifest);
         const std::string text = ReleaseServer::channelText("1.0.1", manifest);
         serveChannel(f, text, f.server.sign(text));
     },
     "[info ] update: the manifest is not the channel's release"},
    {"a bad channel file",
     [](UpdaterFixture& f) {
         // Written by hand because channelText() always builds a path under releases/. The hash
         // has the right form, which leaves the path that climbs out as the fault.
         const std::string text = R"({"product": "TheVexaDemo", "version": "1.0.1", "manifest": "../m.json", "manifest_hash": ")" +
                                  std::string(32, '0') + "\"}";
         serveChannel(f, text, f.server.sign(text));
     },
     "[info ] update: stable.json not read: bad channel file"},
};

TEST(UpdateCheck, AttacksAndFailuresEndIdleWithOneLine) {
    for (const CheckCase& test : kCases) {
        // Made anew for each row, so routes and log lines of one row cannot reach the next.
        UpdaterFixture fixture(Mode::Plain);
        fixture.server.publish("1.0.1", ReleaseServer::newFiles());
        // Has to follow publish(), because rows remove or replace the routes it made.
        test.setUp(fixture);
        fixture.make();
        EXPECT_EQ(fixture.check(), kIdle) << test.name;
        EXPECT_EQ(fixture.log.count(test.line), 1u) << test.name << "\n" << fixture.log.text();
        // A check that ends idle must not leave the folder for staged files behind.
        EXPECT_FALSE(std::filesystem::exists(fixture.dir / ".update")) << test.name;
        // True for names that begin with "rollback". An older version must be turned down from the
        // channel file alone, so its manifest is never asked for.
        if (std::string(test.name).rfind("rollback", 0) == 0) {
            EXPECT_EQ(fixture.server.http().requestCount(ReleaseServer::path("releases/0.9.9.json")), 0u);
        }
    }
}

TEST(UpdateCheck, AChannelStalledPastTheReceiveTimeOut) {
    UpdaterFixture fixture(Mode::Plain);
    fixture.server.publish("1.0.1", ReleaseServer::newFiles());
    vexa::test::HttpRoute slow;
    slow.body = std::string(1000, ' ');
    // Ten of the 1000 bytes arrive and then nothing more, so a limit on connecting alone would not
    // end this check; the wait for further data needs one too.
    slow.stallAfter = 10;
    fixture.server.http().serve(ReleaseServer::path("stable.json"), slow);
    fixture.make();
    EXPECT_EQ(fixture.check(60), kIdle);
    EXPECT_TRUE(fixture.log.contains("[info ] update: no answer from the update server (timed out)"));
}

TEST(UpdateCheck, TheSecondOfTwoKeysIsTrusted) {
    UpdaterFixture fixture(Mode::Plain);
    fixture.server.publish("1.0.1", ReleaseServer::newFiles());
    const std::string text = ReleaseServer::channelText("1.0.1", ReleaseServer::manifestText("1.0.1", ReleaseServer::newFiles()));
    serveChannel(fixture, text, fixture.server.sign(text, true));
    UpdateConfig config = fixture.config();
    // Added behind the fixture's own key. The same text and signature are refused in the table
    // above, so the offer comes from this entry, and the check has to try more than the first key.
    config.trustedKeys.push_back(fixture.server.otherPublicKey());
    fixture.make(config);
    EXPECT_EQ(fixture.check(), kOffered);
}

TEST(UpdateCheck, WhatTheDownloadWouldFetch) {
    // Only renamed: the contents are on disk already.
    {
        UpdaterFixture fixture(Mode::Plain);
        fixture.server.publish("1.0.1", {{"moved/a.txt", "old a"}, {"moved/keep.txt", "keep"}, {"keep.txt", "keep"}});
        fixture.make();
        ASSERT_EQ(fixture.check(), kOffered);
        // keep.txt is unchanged, which leaves the two moved files. Both have contents that the
        // 1.0.0 install holds under other names, so nothing has to be fetched.
        EXPECT_EQ(fixture.updater->status().fileCount, 2);
        EXPECT_EQ(fixture.updater->status().downloadBytes, 0u);
        EXPECT_TRUE(fixture.log.contains("update: 1.0.1 available over 1.0.0: 2 files, 0.0 MB to download"));
    }
    // Two new files of one content: counted twice, their bytes once.
    {
        UpdaterFixture fixture(Mode::Plain);
        Files files = ReleaseServer::oldFiles();
        files["twin/one.txt"] = std::string(3000000, 't');
        files["twin/two.txt"] = std::string(3000000, 't');
        fixture.server.publish("1.0.1", files);
        fixture.make();
        ASSERT_EQ(fixture.check(), kOffered);
        EXPECT_EQ(fixture.updater->status().fileCount, 2);
        // The offer counts packed bytes, so the expected size is that of the xz object and not
        // 3,000,000. Both files lead to one object, which is counted once.
        EXPECT_EQ(fixture.updater->status().downloadBytes, ReleaseServer::xz(files["twin/one.txt"]).size());
    }
    // Without packed sizes the file sizes count; a file staged at the right size adds nothing.
    {
        UpdaterFixture fixture(Mode::Plain);
        const Files files = ReleaseServer::newFiles();
        nlohmann::json manifest = nlohmann::json::parse(ReleaseServer::manifestText("1.0.1", files));
        for (auto& [path, entry] : manifest["files"].items()) {
            // An entry is size, hash and packed size, so this drops the last. The text changes
            // with it, which is why the channel is made and signed again below.
            entry.erase(2);
        }
        const std::string text = manifest.dump();
        fixture.server.http().serveBody(ReleaseServer::path("releases/1.0.1.json"), text);
        const std::string channel = ReleaseServer::channelText("1.0.1", text);
        serveChannel(fixture, channel, fixture.server.sign(channel));
        // Five bytes, as long as "new a" but with other contents: the estimate goes by size alone.
        // Of the three files keep.txt is unchanged and data/a.txt counts as staged, which leaves
        // the 8 bytes of data/b/new.txt.
        vexa::test::writeFile(fixture.dir / ".update/1.0.1/files/data/a.txt", "?????");
        fixture.make();
        ASSERT_EQ(fixture.check(), kOffered);
        EXPECT_EQ(fixture.updater->status().downloadBytes, 8u);  // "new file"
    }
}

}  // namespace
}  // namespace vexa::update::test
