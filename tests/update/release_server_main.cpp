// update-release-server: the loopback update service for tests that drive a whole game through
// an update. It makes the 1.0.0 install in the given folder (a new temporary one without it),
// publishes 1.0.1 over plain HTTP on 127.0.0.1 signed by a key made now, prints "url=",
// "key=" and "install=" lines and serves until it gets SIGTERM or SIGINT.
#include "update/release_fixture.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // the server's threads inherit it

    std::filesystem::path install;
    if (argc > 1) {
        install = argv[1];
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexa-release-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "update-release-server: no temporary folder\n");
            return 1;
        }
        install = pattern;
    }
    using vexa::update::test::ReleaseServer;
    ReleaseServer server(vexa::test::TestHttpServer::Mode::Plain);
    ReleaseServer::install(install, "1.0.0", ReleaseServer::oldFiles());
    server.publish("1.0.1", ReleaseServer::newFiles());
    std::printf("url=%s\nkey=%s\ninstall=%s\n", server.baseUrl().c_str(), server.publicKey().c_str(),
                install.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
