// update::Updater: the self-updater while the game runs. It checks the signed update channel on a
// worker thread, offers a newer release to the menu, downloads and stages it when the player
// agrees, and leaves it for the start-up install of the next start. It never replaces a file of
// the running game.
//
// Threads: the main thread constructs, calls start, the choices, status, progress, setLanguage
// and setInstallResult, reads the atomics and destroys; the worker runs the check and the
// download. The destructor stops the worker at once, aborting a request in flight.
#pragma once

#include "core/base/update_config.h"
#include "update/http_get.h"
#include "update/update_formats.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vexa::update {

// Stored as a 32-bit integer: the menu compares the values.
enum class UpdateState : int32_t {
    Off = 0,          // no updates in this run
    Checking = 1,     // the worker checks the channel
    Idle = 2,         // nothing to offer
    Offered = 3,      // a newer release waits for the player's choice
    Downloading = 4,  // the download runs
    Ready = 5,        // staged: installed at the next start
    Failed = 6,       // the download failed
};

class Updater {
public:
    // A snapshot of the offer for the menu.
    struct Status {
        std::string version;  // the offered or staged version
        std::string notes;    // its notes in the player's language
        uint64_t downloadBytes = 0;
        int32_t fileCount = 0;  // files that differ from the install
    };

    Updater(UpdateConfig config, std::filesystem::path installDir, std::string channel, std::string language);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    int32_t state() const { return state_.load(); }
    bool later() const { return later_.load(); }
    bool laterReady() const { return laterReady_.load(); }
    // The menu's LATER on the ready notice; returns the value before.
    bool setLaterReady() { return laterReady_.exchange(true); }
    const InstallResult& installResult() const { return installResult_; }

    // Begins the check, once per run; a download of an earlier run waiting in .update/ready.json
    // makes the state Ready without any request.
    void start();
    void chooseDownload();
    void chooseLater();
    Status status() const;
    float progress() const;  // 0 to 1
    void setLanguage(const std::string& language);
    // Keeps the start-up install's result for the menu's notice (before the menu runs).
    void setInstallResult(const InstallResult& result);

private:
    void work();
    void checkThenDownload();
    bool check();
    bool doDownload();
    void endCheck(const std::string& text);
    void failDownload(const std::string& text);
    void setState(UpdateState state) { state_.store(int32_t(state)); }
    HttpOptions requestOptions(int32_t connectMs, int32_t receiveMs) const;

    // Set once, at construction.
    UpdateConfig config_;             // with the tests' key appended when allowed
    std::filesystem::path installDir_;
    std::string channel_;             // "stable" or "test"
    std::string channelBase_;         // base URL + product + "/"
    Manifest installed_;              // installed.json
    InstallResult installResult_;     // the start-up install's result

    std::atomic<int32_t> state_{0};
    std::atomic<bool> later_{false};        // LATER on the offer
    std::atomic<bool> laterReady_{false};   // LATER on the ready notice
    std::atomic<uint64_t> doneBytes_{0};    // download progress
    std::atomic<uint64_t> totalBytes_{1};

    // Guarded by mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // the player's choice or a stop
    std::string language_;
    bool downloadChosen_ = false;
    bool stopRequested_ = false;
    bool started_ = false;
    std::string offeredVersion_;
    std::string notesText_;
    uint64_t downloadBytes_ = 0;
    int32_t fileCount_ = 0;
    std::map<std::string, std::string> notes_;
    Manifest offered_;  // written by the check under the mutex, read by the download

    std::shared_ptr<HttpAbort> abort_;  // every request of this updater watches it
    std::thread worker_;
};

}  // namespace vexa::update
