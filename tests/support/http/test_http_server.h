// A small HTTP server on 127.0.0.1 for the updater's tests and benchmarks: plain or TLS with
// a throw-away certificate, files from a map, and per path a status, a redirect, a stall after
// some bytes or an endless body. It logs every request with its headers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexa::test {

struct HttpRoute {
    int status = 200;
    std::string body;
    std::string location;      // the Location header of a redirect
    uint64_t length = 0;       // above 0: body repeated up to this many bytes
    int64_t stallAfter = -1;   // 0 or more: after that many body bytes nothing more is sent
    bool endless = false;      // body repeated until the client goes away (no length given)
};

struct HttpRequest {
    std::string path;                            // the request target
    std::map<std::string, std::string> headers;  // by lower-case name
};

class TestHttpServer {
public:
    enum class Mode {
        Plain,         // http
        Tls,           // https with the certificate named to clients by SSL_CERT_FILE
        UntrustedTls,  // https with a certificate of its own that no client trusts
    };

    explicit TestHttpServer(Mode mode = Mode::Plain);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" or "https://..." followed by path.
    std::string url(const std::string& path) const;

    void serve(const std::string& path, HttpRoute route);
    void serveBody(const std::string& path, const std::string& body);
    void remove(const std::string& path);

    std::vector<HttpRequest> requests() const;
    size_t requestCount(const std::string& path) const;
    void clearRequests();

    // The certificate file that Mode::Tls servers use (made once per process); SSL_CERT_FILE
    // names it from the first Tls server on.
    static std::filesystem::path trustedCertificate();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vexa::test
