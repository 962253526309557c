/*
 * Serves canned HTTP answers on a loopback port, with one thread per connection. The constructor
 * opens the listener and starts the accept loop, which gives each socket to handle; that reads one
 * request, logs it, looks up its route, sends the answer and closes. The threads and the public
 * methods share the routes, the log and the socket list in State under its mutex. The destructor
 * sets stopping, shuts the sockets down to wake blocked calls, and joins the threads before it
 * frees the TLS objects.
 */
#include "support/http/test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vexa::test {

namespace {

// A key and a self-signed certificate for 127.0.0.1 and localhost.
struct Identity {
    // Plain OpenSSL pointers, so copying an Identity doesn't copy the key or certificate. A server
    // frees only its ownIdentity; the shared one lasts until the process ends.
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
};

void addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension != nullptr) {
        // X509_add_ext stores a copy, so the extension is freed here; -1 appends it.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
}

Identity makeIdentity() {
    Identity identity;
    identity.key = EVP_EC_gen("P-256");
    identity.certificate = X509_new();
    if (identity.key == nullptr || identity.certificate == nullptr) {
        throw std::runtime_error("test server: no key or certificate");
    }
    X509* certificate = identity.certificate;
    // X.509 counts versions from zero, so 2 means version 3, which extensions need.
    X509_set_version(certificate, 2);
    static std::atomic<long> serial{1};
    // The counter tells certificates of one process apart, and the pid those of different
    // processes: the first one in process 1234 gets 1234001.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++ + long(::getpid()) * 1000);
    // Valid from an hour ago, so a clock that runs slightly behind still accepts it, until a day
    // from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    // The key must be set before the subject key identifier is added, since "hash" is computed
    // from it.
    X509_set_pubkey(certificate, identity.key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(certificate, name);
    addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate, NID_subject_key_identifier, "hash");
    addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // Signing comes last because the signature covers every field and extension set above.
    X509_sign(certificate, identity.key, EVP_sha256());
    return identity;
}

const Identity& trustedIdentity() {
    static const Identity identity = makeIdentity();
    return identity;
}

std::string lower(std::string text) {
    // tolower is undefined for negative values other than EOF, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

}  // namespace

struct TestHttpServer::State {
    Mode mode = Mode::Plain;
    int listener = -1;
    int port = 0;
    SSL_CTX* tls = nullptr;
    Identity ownIdentity;  // UntrustedTls only

    // Guards the members from stopping to connections. mode, tls, listener and port are set before
    // the acceptor thread starts and only read after that, so they need no lock.
    mutable std::mutex mutex;
    std::condition_variable stopped;  // wakes stalled connections at the end
    bool stopping = false;
    std::map<std::string, HttpRoute> routes;
    std::vector<HttpRequest> log;
    std::vector<int> openSockets;
    std::vector<std::thread> connections;
    std::thread acceptor;

    void acceptLoop();
    void handle(int socket);
};

namespace {

// One connection's byte stream, plain or TLS.
class Stream {
public:
    // The TLS handshake runs here, on the connection's own thread, so a slow client doesn't hold
    // up the accept loop. If it fails, ok() is false.
    Stream(int socket, SSL_CTX* tls) : socket_(socket) {
        if (tls != nullptr) {
            ssl_ = SSL_new(tls);
            SSL_set_fd(ssl_, socket);
            ok_ = SSL_accept(ssl_) == 1;
        }
    }
    ~Stream() {
        if (ssl_ != nullptr) {
            // After a failed handshake or write no TLS close notice may be sent. SSL_free leaves
            // the socket open, as SSL_set_fd doesn't pass on its ownership; handle closes it.
            if (ok_) {
                SSL_shutdown(ssl_);
            }
            SSL_free(ssl_);
        }
    }
    bool ok() const { return ok_; }
    long read(char* buffer, size_t size) {
        if (ssl_ != nullptr) {
            return SSL_read(ssl_, buffer, int(size));
        }
        return ::recv(socket_, buffer, size, 0);
    }
    bool write(const char* data, size_t size) {
        // One call may take only part of the data, so the loop goes on from there. SSL_write takes
        // an int length, and the cap of 1 << 20 bytes keeps the cast in range.
        while (size > 0) {
            const long n = ssl_ != nullptr ? SSL_write(ssl_, data, int(std::min<size_t>(size, 1 << 20)))
                                           : ::send(socket_, data, size, MSG_NOSIGNAL);
            if (n <= 0) {
                ok_ = false;
                return false;
            }
            data += n;
            size -= size_t(n);
        }
        return true;
    }

private:
    int socket_;
    SSL* ssl_ = nullptr;
    bool ok_ = true;
};

bool readRequest(Stream& stream, HttpRequest& request) {
    std::string head;
    char buffer[4096];
    // A request can arrive in pieces, so this reads up to the blank line after the headers. A
    // closed connection, or more than 65536 bytes without that line, gives up. A request body is
    // not parsed.
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > 65536) {
            return false;
        }
        const long n = stream.read(buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        head.append(buffer, size_t(n));
    }
    const size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t space = first.find(' ');
    // With no first space, space + 1 wraps to 0, which is a valid start; the check below then
    // rejects the line.
    const size_t space2 = first.find(' ', space + 1);
    if (space == std::string::npos || space2 == std::string::npos) {
        return false;
    }
    // In "GET /a.bin HTTP/1.1" the spaces at 3 and 10 give "/a.bin". A query string stays part of
    // the path.
    request.path = first.substr(space + 1, space2 - space - 1);
    size_t at = lineEnd + 2;
    while (true) {
        const size_t end = head.find("\r\n", at);
        if (end == std::string::npos || end == at) {
            break;
        }
        const std::string line = head.substr(at, end - at);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            size_t value = colon + 1;
            while (value < line.size() && line[value] == ' ') {
                ++value;
            }
            // Lower-case names make lookups independent of the client's spelling. A repeated
            // header keeps its last value.
            request.headers[lower(line.substr(0, colon))] = line.substr(value);
        }
        at = end + 2;
    }
    return true;
}

}  // namespace

void TestHttpServer::State::acceptLoop() {
    while (true) {
        const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        // Taken only after accept returns, so waiting for a client blocks nobody. Checking
        // stopping and recording the socket under one lock means that the destructor either finds
        // the socket in the list or it is closed here.
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) {
            if (socket >= 0) {
                ::close(socket);
            }
            return;
        }
        if (socket < 0) {
            continue;
        }
        const int one = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        openSockets.push_back(socket);
        // The thread stays in the list after it finishes, until the destructor joins it.
        connections.emplace_back([this, socket] { handle(socket); });
    }
}

void TestHttpServer::State::handle(int socket) {
    {
        // The inner block ends the stream, and with it the TLS shutdown, before the socket is
        // closed.
        Stream stream(socket, tls);
        HttpRequest request;
        if (stream.ok() && readRequest(stream, request)) {
            HttpRoute route;
            bool found = false;
            {
                // The route is copied under the lock, so a later serve or remove doesn't change an
                // answer under way. Logging comes before the answer, so a client that has its
                // response will find the request in the log, even for a 404.
                std::lock_guard<std::mutex> lock(mutex);
                log.push_back(request);
                const auto it = routes.find(request.path);
                if (it != routes.end()) {
                    route = it->second;
                    found = true;
                }
            }
            if (!found) {
                route.status = 404;
                route.body = "not found";
            }
            // A length above 0 overrides the body's size and can repeat or cut it: "abc" with
            // length 7 goes out as "abcabca", with length 2 as "ab".
            const uint64_t total = route.length > 0 ? route.length : route.body.size();
            std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + reasonPhrase(route.status) + "\r\n";
            if (!route.location.empty()) {
                head += "Location: " + route.location + "\r\n";
            }
            if (!route.endless && route.status != 204) {
                head += "Content-Length: " + std::to_string(total) + "\r\n";
            }
            head += "Connection: close\r\n\r\n";
            bool ok = stream.write(head.data(), head.size());
            uint64_t sent = 0;
            // UINT64_MAX means no stall, so the loop needs no special case. A stallAfter of 0
            // stalls right after the headers.
            const uint64_t stallAt = route.stallAfter >= 0 ? uint64_t(route.stallAfter) : UINT64_MAX;
            // Whole copies of the body, so a short one repeated still goes out in large writes.
            std::string block = route.body.empty() ? std::string(65536, 'x') : route.body;
            // An empty body was replaced by 65536 bytes of 'x', so this loop never runs with
            // nothing to append.
            while (block.size() < 65536 && (route.endless || total > block.size())) {
                block += route.body;
            }
            while (ok && route.status != 204 && (route.endless || sent < total) && sent < stallAt) {
                // The block holds whole copies, so going back to offset 0 continues the body
                // without a seam: a 3-byte body gives a block of 65538 bytes.
                const uint64_t offset = sent % block.size();
                uint64_t count = block.size() - offset;
                if (!route.endless) {
                    count = std::min(count, total - sent);
                }
                // Cuts the write at the stall point: with stallAfter 10 and a body of 100 bytes,
                // exactly 10 go out.
                count = std::min(count, stallAt - sent);
                ok = stream.write(block.data() + offset, count);
                sent += count;
                // Looking at stopping after each piece lets even an endless body end when the
                // server is destroyed.
                std::lock_guard<std::mutex> lock(mutex);
                ok = ok && !stopping;
            }
            // Keeps the connection open but silent until the server stops, for 120 seconds at
            // most. A stall point beyond the end of the body is not reached, so nothing waits.
            if (ok && sent == stallAt) {
                std::unique_lock<std::mutex> lock(mutex);
                stopped.wait_for(lock, std::chrono::seconds(120), [this] { return stopping; });
            }
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Removing and closing under one lock keeps the destructor from shutting down a descriptor
    // number that the system has already reused.
    openSockets.erase(std::remove(openSockets.begin(), openSockets.end(), socket), openSockets.end());
    ::close(socket);
}

// SIGPIPE is ignored for the whole process because SSL_write, unlike the plain send, can't be
// given MSG_NOSIGNAL.
TestHttpServer::TestHttpServer(Mode mode) : state_(std::make_unique<State>()) {
    ::signal(SIGPIPE, SIG_IGN);
    state_->mode = mode;
    if (mode != Mode::Plain) {
        trustedCertificate();  // the trusted one is named to clients before any server runs
        state_->tls = SSL_CTX_new(TLS_server_method());
        const Identity* identity = &trustedIdentity();
        if (mode == Mode::UntrustedTls) {
            state_->ownIdentity = makeIdentity();
            identity = &state_->ownIdentity;
        }
        // The context takes its own references to the certificate and key, so the destructor frees
        // ownIdentity separately.
        SSL_CTX_use_certificate(state_->tls, identity->certificate);
        SSL_CTX_use_PrivateKey(state_->tls, identity->key);
    }
    state_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back, so several servers
    // can run side by side.
    address.sin_port = 0;
    if (state_->listener < 0 || ::bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(state_->listener, 64) != 0) {
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &length);
    state_->port = ntohs(address.sin_port);
    state_->acceptor = std::thread([this] { state_->acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
        // shutdown wakes threads blocked on these sockets but leaves the descriptors open, since
        // handle closes them.
        for (const int socket : state_->openSockets) {
            ::shutdown(socket, SHUT_RDWR);
        }
    }
    state_->stopped.notify_all();
    ::shutdown(state_->listener, SHUT_RDWR);
    // The acceptor is joined first, so no connection can be added to the list taken below.
    state_->acceptor.join();
    ::close(state_->listener);
    // The threads are moved out and joined without the lock, because handle needs the mutex to
    // finish and would otherwise deadlock.
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        connections.swap(state_->connections);
    }
    for (std::thread& connection : connections) {
        connection.join();
    }
    if (state_->tls != nullptr) {
        SSL_CTX_free(state_->tls);
    }
    if (state_->ownIdentity.key != nullptr) {
        EVP_PKEY_free(state_->ownIdentity.key);
        X509_free(state_->ownIdentity.certificate);
    }
}

int TestHttpServer::port() const {
    return state_->port;
}

std::string TestHttpServer::url(const std::string& path) const {
    return std::string(state_->mode == Mode::Plain ? "http" : "https") + "://127.0.0.1:" +
           std::to_string(state_->port) + path;
}

// Replaces an earlier route for the path. The lookup compares the whole request target, so path
// needs its leading slash and any query string.
void TestHttpServer::serve(const std::string& path, HttpRoute route) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->routes[path] = std::move(route);
}

void TestHttpServer::serveBody(const std::string& path, const std::string& body) {
    HttpRoute route;
    route.body = body;
    serve(path, std::move(route));
}

void TestHttpServer::remove(const std::string& path) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->routes.erase(path);
}

// Returns a copy, which the caller can read while connections go on logging.
std::vector<HttpRequest> TestHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->log;
}

size_t TestHttpServer::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return size_t(std::count_if(state_->log.begin(), state_->log.end(),
                                [&path](const HttpRequest& request) { return request.path == path; }));
}

void TestHttpServer::clearRequests() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->log.clear();
}

// The first call writes the file and sets SSL_CERT_FILE; later calls return the same path. The
// variable has to be set before a client loads its default certificates.
std::filesystem::path TestHttpServer::trustedCertificate() {
    static const std::filesystem::path file = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("vexa-test-cert-" + std::to_string(::getpid()) + ".pem");
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) {
            throw std::runtime_error("test server: cannot write the certificate");
        }
        PEM_write_X509(out, trustedIdentity().certificate);
        std::fclose(out);
        ::setenv("SSL_CERT_FILE", path.c_str(), 1);
        // atexit takes a plain function, so the lambda can't capture path and builds it again.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove(std::filesystem::temp_directory_path() /
                                        ("vexa-test-cert-" + std::to_string(::getpid()) + ".pem"),
                                    ignored);
        });
        return path;
    }();
    return file;
}

}  // namespace vexa::test
