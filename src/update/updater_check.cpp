// The update check: the signed channel file, the release's manifest by the hash the channel
// names, and what the player would have to download.
#include "update/updater.h"

#include "core/base/log.h"
#include "update/install_ops.h"
#include "update/update_hash.h"

#include <set>

namespace vexa::update {

namespace {

constexpr int32_t kCheckConnectMs = 5000;
constexpr int32_t kCheckReceiveMs = 10000;
constexpr const char* kWhiteSpace = " \t\n\v\f\r";

std::string trimmed(const std::string& text) {
    const size_t end = text.find_last_not_of(kWhiteSpace);
    if (end == std::string::npos) {
        return {};
    }
    // The first offset comes from the whole text but fits the shortened one, since only the tail
    // was cut: " ab\n" becomes " ab", then "ab".
    return text.substr(0, end + 1).substr(text.find_first_not_of(kWhiteSpace));
}

}  // namespace

// Runs on the worker and returns true only with the state Offered; the false returns leave it
// Idle. Bytes are authenticated before they are parsed: the signature covers the channel file, and
// the hash inside that file covers the manifest, which therefore needs no signature of its own.
// installed_ and config_ are read without the lock because nothing changes them after
// construction.
bool Updater::check() {
    const HttpOptions options = requestOptions(kCheckConnectMs, kCheckReceiveMs);
    std::string channelText;
    HttpResult result = httpGetText(channelBase_ + channel_ + ".json", options, channelText, kChannelFileCap);
    if (!result.ok()) {
        endCheck("no answer from the update server (" + result.error + ")");
        return false;
    }
    std::string signatureText;
    result = httpGetText(channelBase_ + channel_ + ".json.sig", options, signatureText, kSignatureCap);
    if (!result.ok()) {
        endCheck("the channel's signature not fetched (" + result.error + ")");
        return false;
    }
    // The signature check refuses white space, so a line end in the .sig file has to go first.
    const std::string signature = trimmed(signatureText);
    bool signedByUs = false;
    for (const std::string& key : config_.trustedKeys) {
        // The signature is over the text exactly as received, and one matching key is enough.
        if (verifyChannelSignature(channelText, signature, key)) {
            signedByUs = true;
            break;
        }
    }
    if (!signedByUs) {
        logWarn("update: {}.json's signature is not ours: ignored", channel_);
        setState(UpdateState::Idle);
        return false;
    }
    ChannelInfo channel;
    std::string error;
    if (!parseChannelFile(channelText, channel, error)) {
        endCheck(channel_ + ".json not read: " + error);
        return false;
    }
    if (channel.product != config_.product) {
        endCheck(channel_ + ".json is for " + channel.product);
        return false;
    }
    // Equal or older ends the check, so a correctly signed old channel file cannot bring a
    // downgrade. Parts compare as numbers: 1.9.3 is older than 1.10.0.
    if (compareVersions(channel.version, installed_.version) <= 0) {
        endCheck(formatString("up to date ({}, the server's {})", installed_.version, channel.version));
        return false;
    }
    std::string manifestText;
    result = httpGetText(channelBase_ + channel.manifest, options, manifestText, kManifestCap);
    if (!result.ok()) {
        endCheck("the manifest not fetched (" + result.error + ")");
        return false;
    }
    if (blake2b128Hex(manifestText) != channel.manifestHash) {
        logWarn("update: the manifest of {} is not the one its channel names: ignored", channel.version);
        setState(UpdateState::Idle);
        return false;
    }
    Manifest manifest;
    if (!parseManifest(manifestText, manifest, error)) {
        endCheck("the manifest not read: " + error);
        return false;
    }
    // A manifest may leave its product out; it is filled in below so that offered_ carries it.
    if (manifest.version != channel.version || (!manifest.product.empty() && manifest.product != config_.product)) {
        endCheck("the manifest is not the channel's release");
        return false;
    }
    manifest.product = config_.product;

    // What would change: files new or different; bytes only for content neither on disk, nor
    // planned already, nor staged at the right size by an earlier download.
    std::set<std::string> installedHashes;
    for (const auto& [path, entry] : installed_.files) {
        installedHashes.insert(entry.hash);
    }
    std::set<std::string> planned;
    const std::filesystem::path staging = installDir_ / ".update" / channel.version / "files";
    int32_t count = 0;
    uint64_t bytes = 0;
    for (const auto& [path, entry] : manifest.files) {
        const auto old = installed_.files.find(path);
        if (old != installed_.files.end() && old->second.sameFile(entry)) {
            continue;
        }
        // Counted before the tests on content: two new paths with the same hash, 2000 packed bytes
        // each, give 2 files but 2000 bytes.
        ++count;
        if (installedHashes.count(entry.hash) > 0 || planned.count(entry.hash) > 0) {
            continue;
        }
        std::error_code sizeError;
        // Size alone decides here; doDownload hashes the staged file and replaces it if it
        // differs, so the total is an estimate.
        const uint64_t stagedSize = std::filesystem::file_size(joinRelative(staging, path), sizeError);
        if (!sizeError && stagedSize == entry.size) {
            continue;
        }
        planned.insert(entry.hash);
        bytes += entry.packedSize > 0 ? entry.packedSize : entry.size;
    }
    std::string language;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        offered_ = manifest;
        notes_ = channel.notes;
        offeredVersion_ = channel.version;
        notesText_.clear();
        downloadBytes_ = bytes;
        fileCount_ = count;
        language = language_;
    }
    // setLanguage locks mutex_ itself, so it is called after the block; it picks notesText_ from
    // the notes just stored.
    setLanguage(language);
    logInfo("update: {} available over {}: {} files, {:.1f} MB to download - the player asked", channel.version,
            installed_.version, count, double(bytes) / 1048576.0);
    // Set last, because chooseDownload accepts a choice from here on and the menu may read the
    // offer.
    setState(UpdateState::Offered);
    return true;
}

}  // namespace vexa::update
