/*
 * Runs the updater's download step against a loopback release server and checks what it leaves in
 * the install's .update folder. Each test publishes 1.0.1 over the fixture's 1.0.0 install, bends
 * the served objects or the folder, and only then makes the updater and calls download(), which
 * checks, chooses and waits for the end state. The outcome is read from the returned state, the
 * captured log, the server's request counts and the files on disk. The helpers at the top build xz
 * objects whose headers differ from the usual ones in a single respect.
 */
#include "update/updater_fixture.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <stdexcept>

namespace vexa::update::test {
namespace {

// Encodes in one call into a buffer of the library's worst-case size plus some slack; outPos then
// tells how much of it is real. The filter list must end with an LZMA_VLI_UNKNOWN entry. The check
// is CRC32 because a CRC64 object is refused with the same text as a filtered one, which would
// hide what caused the refusal.
std::string encodeWith(const std::string& bytes, lzma_filter* filters) {
    std::string out(lzma_stream_buffer_bound(bytes.size()) + 1024, '\0');
    size_t outPos = 0;
    if (lzma_stream_buffer_encode(filters, LZMA_CHECK_CRC32, nullptr, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  bytes.size(), reinterpret_cast<uint8_t*>(out.data()), &outPos,
                                  out.size()) != LZMA_OK) {
        throw std::runtime_error("encode failed");
    }
    out.resize(outPos);
    return out;
}

// LZMA2 behind the x86 branch filter.
std::string withBcj(const std::string& bytes) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    // The LZMA2 entry points at the local options, so they have to live until the encoder returns.
    // A null option pointer gives the x86 filter its defaults.
    lzma_filter filters[] = {{LZMA_FILTER_X86, nullptr}, {LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    return encodeWith(bytes, filters);
}

// Steps over one xz variable-length integer: seven bits a byte, the high bit set while more bytes
// follow. 0x21 moves on by one, 0x80 0x01 by two. The string must hold the whole integer, as the
// end is not checked.
size_t skipVli(const std::string& bytes, size_t at) {
    while (static_cast<unsigned char>(bytes[at]) & 0x80) {
        ++at;
    }
    return at + 1;
}

// The first block header's LZMA2 dictionary raised to 128 MiB, its CRC32 made right again.
std::string withHugeDictionary(std::string object) {
    // The stream header is 12 bytes long (magic, flags and their CRC32), and the first block
    // header follows it directly.
    const size_t header = 12;
    // The size is stored as a count of four-byte units less one, so a stored 2 means 12 bytes, the
    // closing CRC32 included.
    const size_t size = (static_cast<unsigned char>(object[header]) + 1) * 4;
    const unsigned char flags = static_cast<unsigned char>(object[header + 1]);
    size_t at = header + 2;
    // Both sizes are optional. The compressed size (0x40) comes before the uncompressed one
    // (0x80), and either would shift the filter fields behind it.
    if (flags & 0x40) {
        at = skipVli(object, at);
    }
    if (flags & 0x80) {
        at = skipVli(object, at);
    }
    at = skipVli(object, at);  // the filter id
    at = skipVli(object, at);  // its properties' size
    // An even value n stands for 2 << (n / 2 + 11), so 30 gives 2 << 26, which is 134217728 bytes.
    object[at] = char(30);     // 2 << (30 / 2 + 11) bytes
    // The checksum covers the block header without its own last four bytes. Left stale, it would
    // make the header itself damaged and the case would no longer be about the dictionary's size.
    const uint32_t crc = lzma_crc32(reinterpret_cast<const uint8_t*>(object.data() + header), size - 4, 0);
    // Stored lowest byte first: 0x11223344 becomes 44 33 22 11.
    for (int i = 0; i < 4; ++i) {
        object[header + size - 4 + i] = char((crc >> (8 * i)) & 0xff);
    }
    return object;
}

// The reason is the text expected after the file's name, both in each attempt's warning and in the
// final error.
struct DownloadCase {
    const char* name;
    std::string object;  // served for data/a.txt; empty: a 404
    std::string reason;
};

TEST(UpdateDownload, BrokenObjectsFailTwiceThenTheDownload) {
    // The manifest describes "new a", five bytes. "new b" and "old a" have that length too, so
    // only their content can give them away, while "new" is shorter and "new a and more" longer.
    // Four zero bytes after the stream are legal xz padding and still refused. The 64 MiB of one
    // letter pack into a small object that unpacks far past the manifest's size. The cut stream
    // keeps the 12-byte header and eight bytes more.
    const DownloadCase cases[] = {
        {"CRC64", ReleaseServer::xz("new a", LZMA_CHECK_CRC64), "not an xz file (decoder 6)"},
        {"BCJ", withBcj("new a"), "not an xz file (decoder 6)"},
        {"dictionary", withHugeDictionary(ReleaseServer::xz("new a")), "not an xz file (decoder 4)"},
        {"not xz", "plain text, not compressed", "not an xz file (decoder 5)"},
        {"data after the end", ReleaseServer::xz("new a") + std::string(4, '\0'), "data after the end"},
        {"more bytes", ReleaseServer::xz("new a and more"), "larger than the manifest says"},
        {"more bytes without end", ReleaseServer::xz(std::string(64 << 20, 'z')), "larger than the manifest says"},
        {"fewer bytes", ReleaseServer::xz("new"), "cut short"},
        {"other content", ReleaseServer::xz("new b"), "a different file"},
        {"another release's object", ReleaseServer::xz("old a"), "a different file"},
        {"a cut stream", ReleaseServer::xz("new a").substr(0, 20), "cut short"},
        {"404", "", "HTTP 404"},
    };
    for (const DownloadCase& test : cases) {
        UpdaterFixture fixture(Mode::Plain);
        fixture.server.publish("1.0.1", ReleaseServer::newFiles());
        if (test.object.empty()) {
            fixture.server.http().remove(ReleaseServer::objectPath("new a"));
        } else {
            // The object's path comes from the content it should have, so other bytes can be
            // served there while the manifest stays as published.
            fixture.server.serveObject("new a", test.object);
        }
        fixture.make();
        EXPECT_EQ(fixture.download(), kFailed) << test.name << fixture.log.text();
        for (const int attempt : {1, 2}) {
            EXPECT_TRUE(fixture.log.contains("[WARN ] update: data/a.txt: " + test.reason + " (attempt " +
                                             std::to_string(attempt) + ")"))
                << test.name << "\n" << fixture.log.text();
        }
        // The error comes once, after the second attempt, and not once for each attempt.
        EXPECT_EQ(fixture.log.count("[ERROR] update: download failed: data/a.txt: " + test.reason), 1u) << test.name;
        // Without ready.json a later start has no download to take as staged.
        EXPECT_FALSE(std::filesystem::exists(fixture.dir / ".update/ready.json")) << test.name;
        EXPECT_FALSE(std::filesystem::exists(fixture.dir / ".update/1.0.1/files/data/a.txt.part")) << test.name;
        EXPECT_EQ(vexa::test::readFile(fixture.dir / "data/a.txt"), "old a");
    }
}

TEST(UpdateDownload, APartFileThatCannotBeMadeFailsAtOnce) {
    UpdaterFixture fixture(Mode::Plain);
    fixture.server.publish("1.0.1", ReleaseServer::newFiles());
    const std::filesystem::path part = fixture.dir / ".update/1.0.1/files/data/a.txt.part";
    // This makes a folder of the .part path itself, and one that is not empty, so no file can be
    // opened there.
    std::filesystem::create_directories(part / "in the way");
    fixture.make();
    EXPECT_EQ(fixture.download(), kFailed);
    EXPECT_TRUE(fixture.log.contains("[ERROR] update: download failed: cannot write " + part.string()));
    EXPECT_FALSE(fixture.log.contains("(attempt"));
    // No request at all: the part file is opened before the object is asked for, and a local
    // failure is not tried again.
    EXPECT_EQ(fixture.server.http().requestCount(ReleaseServer::objectPath("new a")), 0u);
}

TEST(UpdateDownload, StagedAndInstalledContentIsReused) {
    UpdaterFixture fixture(Mode::Plain);
    Files files = ReleaseServer::newFiles();
    files["copy/of/keep.txt"] = "keep";           // on disk as keep.txt
    files["twins/one.txt"] = "twin content";      // two paths, one content
    files["twins/two.txt"] = "twin content";
    fixture.server.publish("1.0.1", files);
    // Left over from an earlier download: the right size, the wrong content; other versions go.
    vexa::test::writeFile(fixture.dir / ".update/1.0.1/files/data/a.txt", "bad a");
    vexa::test::writeFile(fixture.dir / ".update/0.9.0/files/x.txt", "old download");
    vexa::test::writeFile(fixture.dir / ".update/old/x.txt", "old backup");
    vexa::test::writeFile(fixture.dir / ".update/apply.json", "kept");
    fixture.make();
    ASSERT_EQ(fixture.download(), kReady) << fixture.log.text();
    const std::filesystem::path staged = fixture.dir / ".update/1.0.1/files";
    EXPECT_EQ(vexa::test::readFile(staged / "data/a.txt"), "new a");
    EXPECT_EQ(vexa::test::readFile(staged / "copy/of/keep.txt"), "keep");
    EXPECT_EQ(vexa::test::readFile(staged / "twins/two.txt"), "twin content");
    vexa::test::TestHttpServer& http = fixture.server.http();
    // The leftover "bad a" has the right five bytes in length, so this one request shows that
    // staged files are compared by content.
    EXPECT_EQ(http.requestCount(ReleaseServer::objectPath("new a")), 1u);
    // The content is already in the install under another path and is taken from there.
    EXPECT_EQ(http.requestCount(ReleaseServer::objectPath("keep")), 0u);
    EXPECT_EQ(http.requestCount(ReleaseServer::objectPath("twin content")), 1u);
    EXPECT_FALSE(std::filesystem::exists(fixture.dir / ".update/0.9.0"));
    EXPECT_FALSE(std::filesystem::exists(fixture.dir / ".update/old"));
    EXPECT_TRUE(std::filesystem::exists(fixture.dir / ".update/apply.json"));
    // Seven are the five new or changed paths plus installed.json and installed.txt; the removed
    // one is data/gone.txt.
    EXPECT_TRUE(fixture.log.contains("update: 1.0.1 downloaded (7 files written, 1 removed at the install)"));
    EXPECT_EQ(fixture.updater->progress(), 1.0f);
}

// The player's files somewhere outside the install, each with its bytes.
Files filesUnder(const std::filesystem::path& folder) {
    Files files;
    // Linked folders are not entered, and empty folders leave no trace in the result. The keys are
    // full paths, so two results compare only when taken from the same folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = vexa::test::readFile(entry.path());
        }
    }
    return files;
}

TEST(UpdateDownload, AnUpdateFolderThatIsALinkIsNotUsed) {
    UpdaterFixture fixture(Mode::Plain);
    fixture.server.publish("1.0.1", ReleaseServer::newFiles());
    vexa::test::TempDir elsewhere;
    vexa::test::writeFile(elsewhere / "photos/holiday.jpg", "photo");
    // A download found there is not taken as staged either: the start-up install would not use it.
    const std::string ready = R"({"version": "1.0.1", "from": "1.0.0"})";
    vexa::test::writeFile(elsewhere / "ready.json", ready);
    // The link can only be made while .update does not exist yet, so this comes before the
    // updater.
    std::filesystem::create_directory_symlink(elsewhere.path(), fixture.dir / ".update");
    fixture.make();
    EXPECT_EQ(fixture.download(), kFailed);
    EXPECT_TRUE(fixture.log.contains("[ERROR] update: " + (fixture.dir / ".update").string() + " is a link: not used"));
    // Comparing the whole folder catches a file added, changed or removed behind the link.
    EXPECT_EQ(filesUnder(elsewhere.path()), (Files{{(elsewhere / "photos/holiday.jpg").string(), "photo"},
                                                   {(elsewhere / "ready.json").string(), ready}}));
}

// A link planted in the update folder is replaced or removed itself: nothing is written, renamed
// or removed where it leads, and what is staged is made of real folders and files.
TEST(UpdateDownload, LinksInTheUpdateFolderAreNeverFollowed) {
    // The flag tells whether the link leads to a folder or to a single file.
    const std::pair<const char*, bool> cases[] = {
        {"other", true},  // a folder of another version
        {"1.0.1", true},
        {"1.0.1/files", true},
        {"1.0.1/files/data", true},
        {"1.0.1/files/data/a.txt", false},
        {"1.0.1/files/data/a.txt.part", false},
        {"ready.json", false},
    };
    for (const auto& [planted, folder] : cases) {
        UpdaterFixture fixture(Mode::Plain);
        fixture.server.publish("1.0.1", ReleaseServer::newFiles());
        vexa::test::TempDir elsewhere;
        vexa::test::writeFile(elsewhere / "photos/holiday.jpg", "photo");
        vexa::test::writeFile(elsewhere / "a.txt", "new a");  // the staged file's content, too
        const std::filesystem::path link = fixture.dir / ".update" / planted;
        // Only the parents are real folders; the last part of the path has to stay free for the
        // link.
        std::filesystem::create_directories(link.parent_path());
        if (folder) {
            std::filesystem::create_directory_symlink(elsewhere.path(), link);
        } else {
            std::filesystem::create_symlink(elsewhere / "a.txt", link);
        }
        const Files before = filesUnder(elsewhere.path());
        fixture.make();
        ASSERT_EQ(fixture.download(), kReady) << planted << "\n" << fixture.log.text();
        EXPECT_EQ(filesUnder(elsewhere.path()), before) << planted;
        const std::filesystem::path staged = fixture.dir / ".update/1.0.1/files";
        for (const std::filesystem::path& path : {fixture.dir / ".update", fixture.dir / ".update/1.0.1", staged,
                                                  staged / "data", staged / "data/b"}) {
            // symlink_status looks at the entry itself. The plain status would follow a link and
            // call it a folder.
            EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(path))) << planted << ": " << path;
        }
        for (const std::string file : {"data/a.txt", "data/b/new.txt", "installed.json", "installed.txt"}) {
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(staged / file)))
                << planted << ": " << file;
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(fixture.dir / ".update/ready.json")));
        // This is true even for a link that leads nowhere, so false means that the link itself is
        // gone.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(fixture.dir / ".update/other")));
    }
}

}  // namespace
}  // namespace vexa::update::test
