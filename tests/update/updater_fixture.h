// The updater's tests: a 1.0.0 install, the loopback update service and an updater made on them.
#pragma once

#include "support/test_support.h"
#include "update/release_fixture.h"
#include "update/updater.h"

#include <chrono>
#include <memory>
#include <thread>

namespace vexa::update::test {

using Mode = vexa::test::TestHttpServer::Mode;

// The states as the updater reports them, to compare with what the fixture's waits return.
constexpr int32_t kChecking = int32_t(UpdateState::Checking);
constexpr int32_t kIdle = int32_t(UpdateState::Idle);
constexpr int32_t kOffered = int32_t(UpdateState::Offered);
constexpr int32_t kReady = int32_t(UpdateState::Ready);
constexpr int32_t kFailed = int32_t(UpdateState::Failed);

class UpdaterFixture {
public:
    explicit UpdaterFixture(vexa::test::TestHttpServer::Mode mode = vexa::test::TestHttpServer::Mode::Tls)
        : server(mode) {
        ReleaseServer::install(dir.path(), "1.0.0", ReleaseServer::oldFiles());
    }

    UpdateConfig config() const {
        UpdateConfig config;
        config.product = "TheVexaDemo";
        config.baseUrl = server.baseUrl();
        config.trustedKeys = {server.publicKey()};
        return config;
    }

    Updater& make(const UpdateConfig& updateConfig, const std::string& channel = "stable",
                  const std::string& language = "en") {
        updater = std::make_unique<Updater>(updateConfig, dir.path(), channel, language);
        return *updater;
    }
    Updater& make() { return make(config()); }

    // Waits (bounded) until the state is no longer the given one.
    int32_t waitWhile(UpdateState state, int seconds = 30) const {
        for (int i = 0; i < seconds * 100 && updater->state() == int32_t(state); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return updater->state();
    }

    // Starts the check and waits for its end.
    int32_t check(int seconds = 30) {
        updater->start();
        return waitWhile(UpdateState::Checking, seconds);
    }

    // Offers, chooses the download and waits for its end.
    int32_t download() {
        if (check() != int32_t(UpdateState::Offered)) {
            return updater->state();
        }
        updater->chooseDownload();
        waitWhile(UpdateState::Offered, 10);
        return waitWhile(UpdateState::Downloading);
    }

    vexa::test::TempDir dir;  // the install
    vexa::test::LogCapture log;
    ReleaseServer server;
    std::unique_ptr<Updater> updater;
};

}  // namespace vexa::update::test
