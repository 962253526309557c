// The download: every new or changed file of the offered release staged in .update/<version>/
// files, complete and verified, taken from disk where its content already lies and otherwise
// fetched as an .xz object decoded while it arrives; then the release's lists and ready.json.
#include "update/updater.h"

#include "core/base/log.h"
#include "platform/durable_file.h"
#include "update/install_ops.h"
#include "update/update_hash.h"
#include "update/xz_object.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>
#include <vector>

namespace vexa::update {

namespace {

constexpr int32_t kDownloadConnectMs = 10000;
constexpr int32_t kDownloadReceiveMs = 30000;
// 64 MiB kept free beyond the files themselves; the 64 in the disk space message is this figure.
constexpr uint64_t kSpareBytes = 67108864;
constexpr size_t kDecodeBuffer = 1048576;  // the decoder's output buffer
constexpr int kAttempts = 2;

// One attempt's state, fed by the request's chunks.
struct ObjectSink {
    ObjectSink(XzObject& decoder, std::FILE* file, const FileEntry& entry, std::atomic<uint64_t>& doneBytes)
        : decoder(decoder), file(file), entry(entry), doneBytes(doneBytes) {
        blake2b128Begin(hash);
    }

    XzObject& decoder;
    std::FILE* file;
    const FileEntry& entry;
    std::atomic<uint64_t>& doneBytes;
    Blake2bContext hash{};
    uint64_t written = 0;   // decoded bytes
    uint64_t received = 0;  // compressed bytes
    bool ended = false;     // the stream is complete
    bool writeFailed = false;
    std::string text;       // why the sink stopped the transfer

    // Decodes one chunk, hashing and writing the output as it comes; false stops the transfer.
    // Each pass of the loop fills at most one output buffer, so a small chunk that expands a lot
    // takes several passes. An early false leaves doneBytes and received both unchanged for this
    // chunk, which keeps them in step.
    bool take(const uint8_t* data, uint64_t count) {
        size_t inPos = 0;
        while (true) {
            // Reached with ended set when input is left over after the stream's end or another
            // chunk arrives, so trailing bytes are refused.
            if (ended) {
                text = "data after the end";
                return false;
            }
            size_t outPos = 0;
            uint8_t* out = decoder.output();
            const XzObject::Result result = decoder.run(data, inPos, count, out, outPos, decoder.outputSize());
            if (outPos > 0) {
                blake2b128Add(hash, out, outPos);
                writeFailed = writeFailed || std::fwrite(out, 1, outPos, file) != outPos;
                written += outPos;
            }
            if (result == XzObject::StreamEnd) {
                ended = true;
            } else if (result != XzObject::Ok) {
                text = formatString("not an xz file (decoder {})", int(result));
                return false;
            }
            // Tested after each pass, so an object that expands far beyond its entry is stopped
            // within one buffer of the limit.
            if (written > entry.size) {
                text = "larger than the manifest says";
                return false;
            }
            // Goes on while input is left, or while a full output buffer suggests that the decoder
            // still holds more.
            if (inPos < count || (!ended && outPos == decoder.outputSize())) {
                continue;
            }
            break;
        }
        doneBytes += count;
        received += count;
        return !writeFailed;
    }
};

// A staged file is a regular file of its own: a link in its place does not count.
bool isRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error));
}

// Flushes every folder from each staged file's folder up to the install folder, so that the
// renames and the folders made stand on the disk before ready.json says the download is whole.
bool flushStagedFolders(const std::filesystem::path& installDir, const std::filesystem::path& staging,
                        const std::vector<std::string>& write) {
    std::set<std::filesystem::path> folders;
    for (const std::string& path : write) {
        // The length test ends the climb at the install folder, which is added once below. For
        // a/b.txt in release 1.3.0 it collects files/a, files, 1.3.0 and .update.
        for (std::filesystem::path folder = joinRelative(staging, path).parent_path();
             folder.native().size() > installDir.native().size(); folder = folder.parent_path()) {
            folders.insert(folder);
        }
    }
    folders.insert(installDir);
    bool flushed = true;
    for (const std::filesystem::path& folder : folders) {
        // The flush stands left of the && so that one failure does not skip the folders after it.
        flushed = flushFolderToDisk(folder) && flushed;
    }
    return flushed;
}

std::string parentOf(const std::string& relative) {
    return std::filesystem::path(relative).parent_path().string();
}

}  // namespace

// Called without mutex_ held, after check on the same thread has filled offered_, which is
// therefore read unlocked. For each file a verified staged copy is kept, else the same content is
// copied from disk, else the object is fetched. ready.json comes last, so a download broken off
// earlier leaves staged files that the next one for this version can keep after hashing them.
bool Updater::doDownload() {
    setState(UpdateState::Downloading);
    const Manifest& offered = offered_;
    const std::filesystem::path updates = installDir_ / ".update";
    const std::filesystem::path staging = updates / offered.version / "files";
    std::error_code ignored;
    // The download writes only into a folder of its own: never through a link to somewhere else.
    if (std::filesystem::is_symlink(updates, ignored)) {
        failDownload(updates.string() + " is a link: not used");
        return false;
    }
    makeRealFolders(installDir_, ".update/" + offered.version + "/files");

    // Only this version's staged files stay; other versions and old backups go (a link among them
    // is removed itself, never what it leads to).
    for (const auto& entry : std::filesystem::directory_iterator(updates, ignored)) {
        if (entry.is_directory(ignored) && entry.path().filename() != offered.version) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }

    std::vector<std::string> write;
    std::vector<std::string> remove;
    uint64_t total = 0;
    for (const auto& [path, entry] : offered.files) {
        const auto old = installed_.files.find(path);
        if (old == installed_.files.end() || !old->second.sameFile(entry)) {
            write.push_back(path);
            total += entry.size;
        }
    }
    for (const auto& [path, entry] : installed_.files) {
        // With a and b installed, and a changed a and a new c offered, write holds a and c while
        // remove holds b.
        if (offered.files.count(path) == 0) {
            remove.push_back(path);
        }
    }
    uint64_t freeBytes = 0;
    // total is the unpacked size of the files to write, already staged ones included; 100 MiB asks
    // for 164. If the free space cannot be read, the download goes on.
    if (freeDiskSpace(installDir_, freeBytes) && freeBytes < total + kSpareBytes) {
        failDownload(formatString("not enough disk space ({} MB needed)", total / 1048576 + 64));
        return false;
    }
    const uint64_t planned = status().downloadBytes;
    // Zero would make progress report 1 at once, so a download with nothing to fetch counts
    // against 1 until the end.
    totalBytes_ = planned == 0 ? 1 : planned;
    doneBytes_ = 0;

    std::map<std::string, std::filesystem::path> content;  // hash -> a complete file with it
    for (const auto& [path, entry] : installed_.files) {
        // emplace keeps the first path for a hash. Nothing is read here: copyWithHash finds out
        // whether the file still has that content.
        content.emplace(entry.hash, joinRelative(installDir_, path));
    }
    XzObject decoder;
    if (!decoder.allocate(kDecodeBuffer)) {
        failDownload("no memory for the decoder");
        return false;
    }
    const HttpOptions options = requestOptions(kDownloadConnectMs, kDownloadReceiveMs);

    for (const std::string& path : write) {
        // A stop is no failure, so the state is left alone.
        if (abort_->aborted.load()) {
            return false;
        }
        const FileEntry& entry = offered.files.at(path);
        const std::filesystem::path target = joinRelative(staging, path);
        // The final name appears only by a rename after size and hash have matched, so an
        // interrupted write leaves at most a .part file.
        const std::filesystem::path part = target.string() + ".part";

        makeRealFolders(staging, parentOf(path));
        uint64_t size = 0;
        std::string hex;
        // The link test comes first so that a link is never hashed in place of a staged file.
        if (isRegularFile(target) && hashFile(target, size, hex) && size == entry.size && hex == entry.hash) {
            if (content.count(entry.hash) == 0) {
                doneBytes_ += entry.packedSize > 0 ? entry.packedSize : entry.size;
            }
            content.emplace(entry.hash, target);
            continue;
        }
        const auto copy = content.find(entry.hash);
        if (copy != content.end()) {
            // The copy is verified as it is made; if the source has changed or the rename fails,
            // the file is fetched below instead.
            if (copyWithHash(copy->second, part, entry)) {
                std::filesystem::rename(part, target, ignored);
                if (!ignored) {
                    continue;
                }
            }
            std::filesystem::remove(part, ignored);
        }

        // A hash starting with 3f is found under objects/3f/. The name is the digest of the
        // unpacked content, not of the .xz bytes.
        const std::string url = channelBase_ + "objects/" + entry.hash.substr(0, 2) + "/" + entry.hash + ".xz";
        std::string error;
        bool staged = false;
        for (int attempt = 1; attempt <= kAttempts && !staged && !abort_->aborted.load(); ++attempt) {
            makeRealFolders(staging, parentOf(path));
            std::FILE* file = openNewFile(part);
            if (file == nullptr) {
                error = "cannot write " + part.string();
                break;
            }
            // Each attempt starts from nothing: new file, reset decoder, new hash and counters.
            decoder.reset();
            ObjectSink sink(decoder, file, entry, doneBytes_);
            const HttpResult result =
                httpGet(url, options, [&sink](const uint8_t* data, uint64_t count) { return sink.take(data, count); });
            // On the disk before its rename: a power loss must not leave a short file under T's name.
            sink.writeFailed = !flushFileToDisk(file) || sink.writeFailed;
            sink.writeFailed = std::fclose(file) != 0 || sink.writeFailed;
            // take added these bytes as they arrived; they come off here and are added back once
            // the file is in place, so 300 bytes of a broken transfer do not count twice.
            doneBytes_ -= sink.received;
            const bool passed = result.ok() && sink.ended && sink.written == entry.size &&
                                blake2b128FinishHex(sink.hash) == entry.hash && !sink.writeFailed;
            if (passed) {
                std::filesystem::rename(part, target, ignored);
                if (ignored) {
                    error = "cannot rename " + part.string();
                    continue;
                }
                doneBytes_ += sink.received;
                staged = true;
                break;
            }
            std::string reason;
            if (!sink.text.empty()) {
                reason = sink.text;
            } else if (!result.ok()) {
                reason = result.error;
            } else {
                reason = sink.written == entry.size ? "a different file" : "cut short";
            }
            error = path + ": " + reason;
            logWarn("update: {} (attempt {})", error, attempt);
            std::filesystem::remove(part, ignored);
        }
        if (abort_->aborted.load()) {
            return false;
        }
        if (!staged) {
            failDownload("download failed: " + error);
            return false;
        }
        // A later path with the same hash is now copied from a file on disk rather than fetched.
        content.emplace(entry.hash, target);
    }

    if (!flushStagedFolders(installDir_, staging, write)) {
        failDownload("download failed: the staged files not flushed to the disk");
        return false;
    }
    if (!writeFileAtomic(staging / "installed.json", writeInstalledJson(offered)) ||
        !writeFileAtomic(staging / "installed.txt", writeInstalledTxt(offered))) {
        failDownload("cannot write the install's list");
        return false;
    }
    // Added only now: the loop above looks up each path in offered.files, which need not hold
    // these two.
    write.push_back("installed.json");
    write.push_back("installed.txt");
    const nlohmann::json ready = {{"product", config_.product}, {"version", offered.version},
                                  {"from", installed_.version}, {"write", write},
                                  {"remove", remove}, {"attempts", 0}};
    if (!writeFileAtomic(updates / "ready.json", ready.dump(1))) {
        failDownload("cannot write ready.json");
        return false;
    }
    // The plan was an estimate, so the count is brought up to it and progress gives 1.
    doneBytes_ = totalBytes_.load();
    logInfo("update: {} downloaded ({} files written, {} removed at the install)", offered.version, write.size(),
            remove.size());
    setState(UpdateState::Ready);
    return true;
}

}  // namespace vexa::update
