/*
 * Runs the updater's life cycle around one worker thread: the constructor decides whether updates
 * are possible, start launches the worker, and the worker checks, waits for the player's choice
 * and then downloads. The menu follows through an atomic state, while the offer's details and the
 * choice flags are shared under mutex_, and wake_ signals a choice or a stop. The state stays Off
 * until the constructor's tests have passed, and start does nothing while it is Off.
 */
#include "update/updater.h"

#include "core/base/log.h"
#include "platform/crash_signals.h"
#include "update/install_ops.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace vexa::update {

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// An update server must be https, or plain HTTP to this computer (tests run such a server).
bool acceptedUrl(const std::string& url) {
    if (startsWith(url, "https://")) {
        return true;
    }
    // 17 is the length of these prefixes. The character after the host must be ':' or '/', so a
    // longer host name that merely begins the same way does not match.
    const bool looksLocal = url.size() >= 17 && (startsWith(url, "http://127.0.0.1:") || startsWith(url, "http://127.0.0.1/") ||
                                                 startsWith(url, "http://localhost:") || startsWith(url, "http://localhost/"));
    return looksLocal && isPlainHttpToThisPc(url);
}

}  // namespace

Updater::Updater(UpdateConfig config, std::filesystem::path installDir, std::string channel, std::string language)
    : config_(std::move(config)), installDir_(std::move(installDir)), channel_(std::move(channel)),
      language_(std::move(language)), abort_(std::make_shared<HttpAbort>()) {
    // Each return before the Idle state below leaves the state Off. baseUrl must be set even when
    // the environment gives another address.
    if (config_.product.empty() || config_.baseUrl.empty() || config_.trustedKeys.empty() || installDir_.empty()) {
        logInfo("update: off ({})", config_.complete() ? "not an install: no installed.json beside the executable"
                                                       : "no update server");
        return;
    }
    std::string error;
    if (!readInstalled(installDir_, installed_, error)) {
        logWarn("update: off: installed.json not read ({})", error);
        return;
    }
    std::string url = config_.baseUrl;
    if (const char* override = std::getenv("VEXA_UPDATE_URL"); override != nullptr && *override != '\0') {
        url = override;
    }
    if (!url.empty() && url.back() != '/') {
        url += '/';
    }
    if (!acceptedUrl(url)) {
        logWarn("update: off: {} is neither https nor this PC", url);
        return;
    }
    // The URL has passed acceptedUrl, so one that is not https is on this computer; the extra key
    // never counts for an https server.
    if (const char* key = std::getenv("VEXA_UPDATE_TEST_KEY"); key != nullptr && *key != '\0' && !startsWith(url, "https://")) {
        config_.trustedKeys.push_back(key);
        logInfo("update: the tests' key trusted too (a server on this PC)");
    }
    if (channel_ != "stable" && channel_ != "test") {
        channel_ = "stable";
    }
    channelBase_ = url + config_.product + "/";
    setState(UpdateState::Idle);
    logInfo("update: {} {} installed in {}, channel {} at {}", config_.product, installed_.version, installDir_.string(),
            channel_, channelBase_);
}

Updater::~Updater() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the worker cannot test the flag, miss the change and then
        // sleep through the notification.
        stopRequested_ = true;
    }
    wake_.notify_all();
    abort_->abort();
    // The worker uses this object's members, so it must end before they are destroyed; there is
    // none to join if start never launched it.
    if (worker_.joinable()) {
        worker_.join();
    }
}

void Updater::start() {
    if (state() == int32_t(UpdateState::Off)) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (started_) {
            return;
        }
        started_ = true;
    }
    const std::filesystem::path ready = installDir_ / ".update" / "ready.json";
    std::error_code missing;
    // An update folder that is a link is not the install's: the start-up install does not use it.
    if (!std::filesystem::is_symlink(installDir_ / ".update", missing) && std::filesystem::exists(ready, missing)) {
        try {
            const nlohmann::json json = nlohmann::json::parse(readFileText(ready));
            const std::string version = json.at("version").get<std::string>();
            const std::string from = json.contains("from") ? json.at("from").get<std::string>() : std::string();
            // Both must hold: with "from" 1.2.0 and "version" 1.3.0 the download counts while
            // 1.2.0 is installed; once 1.3.0 is in place "from" no longer matches and the check
            // runs.
            if (from == installed_.version && compareVersions(version, installed_.version) > 0) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    offeredVersion_ = version;
                    setState(UpdateState::Ready);
                }
                logInfo("update: {} downloaded already: installed at the next start", version);
                return;
            }
        } catch (const std::exception&) {
            // Not a download of ours to wait for: the check runs as usual.
        }
    }
    setState(UpdateState::Checking);
    worker_ = std::thread([this] { work(); });
}

void Updater::work() {
    ThreadCrashStack crashStack;
    // A memory shortage ends the check or the download with a line, never the process.
    try {
        checkThenDownload();
    } catch (const std::bad_alloc&) {
        if (state() == int32_t(UpdateState::Downloading)) {
            failDownload("download failed: out of memory");
        } else {
            endCheck("the check failed: out of memory");
        }
    }
}

void Updater::checkThenDownload() {
    if (!check()) {
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        // Tested before the first wait, because the player can choose as soon as the state is
        // Offered, before this lock is taken.
        if (downloadChosen_) {
            const bool stop = stopRequested_;
            // doDownload calls status, which locks the same non-recursive mutex, so holding it
            // here would deadlock.
            lock.unlock();
            if (!stop) {
                doDownload();
            }
            return;
        }
        if (stopRequested_) {
            return;
        }
        wake_.wait(lock);
    }
}

void Updater::chooseDownload() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state() != int32_t(UpdateState::Offered)) {
            return;
        }
        downloadChosen_ = true;
    }
    logInfo("update: the player chose DOWNLOAD AND INSTALL");
    wake_.notify_all();
}

void Updater::chooseLater() {
    // LATER is just a flag: the state stays Offered and the worker keeps waiting, so a download
    // can still be chosen.
    if (!later_.exchange(true)) {
        logInfo("update: the player chose LATER");
    }
}

Updater::Status Updater::status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {offeredVersion_, notesText_, downloadBytes_, fileCount_};
}

float Updater::progress() const {
    const uint64_t total = totalBytes_.load();
    if (total == 0) {
        return 1.0f;
    }
    // The bytes done can pass the plan, for instance when a file expected from disk has to be
    // fetched, hence the cap. 512 of 2048 bytes give 0.25.
    return std::min(1.0f, float(double(doneBytes_.load()) / double(total)));
}

void Updater::setLanguage(const std::string& language) {
    // Takes the mutex itself, so a caller must not hold it. A language without notes falls back to
    // "en", and with neither the text is empty.
    std::lock_guard<std::mutex> lock(mutex_);
    language_ = language;
    auto text = notes_.find(language);
    if (text == notes_.end()) {
        text = notes_.find("en");
    }
    notesText_ = text == notes_.end() ? std::string() : text->second;
}

void Updater::setInstallResult(const InstallResult& result) {
    installResult_ = result;
}

void Updater::endCheck(const std::string& text) {
    // A failed check ends like an up-to-date one: the menu sees Idle, and the reason goes to the
    // log alone.
    logInfo("update: {}", text);
    setState(UpdateState::Idle);
}

void Updater::failDownload(const std::string& text) {
    logError("update: {}", text);
    setState(UpdateState::Failed);
}

HttpOptions Updater::requestOptions(int32_t connectMs, int32_t receiveMs) const {
    HttpOptions options;
    options.agent = config_.product + "/" + installed_.version;
    options.connectTimeoutMs = connectMs;
    options.receiveTimeoutMs = receiveMs;
    options.abort = abort_.get();
    return options;
}

}  // namespace vexa::update
