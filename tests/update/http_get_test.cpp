/*
 * Drives httpGet and httpGetText against small servers inside the test process and checks how an
 * outcome is split between a status and an error text. The status is 0 when no response arrived,
 * and it keeps the server's number when the transfer failed afterwards, so a 200 alone does not
 * mean success; ok() does. Routes are registered on a server first, then a fetch hands its body to
 * a Collected sink or to a string, and the server's list of requests tells whether anything
 * reached it. The last test needs no server and maps libcurl codes to their texts.
 */
#include "support/http/test_http_server.h"
#include "update/http_get.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vexa::update {
namespace {

using vexa::test::HttpRoute;
using vexa::test::TestHttpServer;

// Counts the callback's calls and bytes.
struct Collected {
    int calls = 0;
    std::string bytes;
    // The returned callback holds a pointer to this object, so the object has to outlive the
    // request. Returning true lets the transfer go on.
    HttpChunk sink() {
        return [this](const uint8_t* data, uint64_t count) {
            ++calls;
            bytes.append(reinterpret_cast<const char*>(data), count);
            return true;
        };
    }
};

// Short time-outs, so that a test whose server does not answer fails within seconds.
HttpOptions quick() {
    HttpOptions options;
    options.connectTimeoutMs = 2000;
    options.receiveTimeoutMs = 5000;
    return options;
}

TEST(HttpGet, StatusesOtherThan200AreErrorsWithoutABody) {
    TestHttpServer server;
    // 204 and 206 are successes in HTTP but errors here: only a plain 200 promises the complete
    // body that a caller wants.
    for (const int status : {404, 204, 206, 500}) {
        HttpRoute route;
        route.status = status;
        // HTTP allows no body with a 204.
        route.body = status == 204 ? "" : "some body";
        server.serve("/r", route);
        Collected collected;
        const HttpResult result = httpGet(server.url("/r"), quick(), collected.sink());
        EXPECT_EQ(result.status, status);
        EXPECT_EQ(result.error, "HTTP " + std::to_string(status));
        EXPECT_FALSE(result.ok());
        // The error page's text must not reach the callback, or a caller could store it as the
        // file it asked for.
        EXPECT_EQ(collected.calls, 0);
    }
}

TEST(HttpGet, AnEmpty200SucceedsWithoutACallback) {
    TestHttpServer server;
    server.serveBody("/empty", "");
    Collected collected;
    const HttpResult result = httpGet(server.url("/empty"), quick(), collected.sink());
    EXPECT_TRUE(result.ok()) << result.error;
    // With no bytes there is no call at all, so a caller cannot count on the callback to create
    // its file or to learn that the transfer ended.
    EXPECT_EQ(collected.calls, 0);
}

TEST(HttpGet, TheBodyArrivesInOrderAndTheServerSeesOurHeaders) {
    TestHttpServer server(TestHttpServer::Mode::Tls);
    HttpRoute route;
    route.body = "0123456789abcdef";
    // The length is greater than the body, which the server then repeats up to 3 MiB. The first 20
    // bytes are therefore the 16 of the body and 0123 again.
    route.length = 3 << 20;
    server.serve("/big", route);
    HttpOptions options = quick();
    options.agent = "TheVexaDemo/1.0.0";
    Collected collected;
    const HttpResult result = httpGet(server.url("/big"), options, collected.sink());
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(collected.bytes.size(), size_t(3 << 20));
    EXPECT_EQ(collected.bytes.substr(0, 20), "0123456789abcdef0123");
    const auto requests = server.requests();
    // One fetch makes exactly one request, with no probe before it and no retry.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.at("user-agent"), "TheVexaDemo/1.0.0");
    EXPECT_EQ(requests[0].headers.at("cache-control"), "no-cache");
}

TEST(HttpGet, TextBodiesAreCappedAndKeepWhatFitted) {
    TestHttpServer server;
    server.serveBody("/ten", "0123456789");
    HttpRoute endless;
    endless.endless = true;
    server.serve("/endless", endless);
    std::string body;
    // The limit is inclusive: ten bytes fit into 10 and are too many for 9.
    EXPECT_TRUE(httpGetText(server.url("/ten"), quick(), body, 10).ok());
    EXPECT_EQ(body, "0123456789");

    HttpResult result = httpGetText(server.url("/ten"), quick(), body, 9);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.error, "too large");
    // The string still held ten bytes from the call before, so a size of at most 9 also shows that
    // the old text was dropped.
    EXPECT_LE(body.size(), 9u);

    // This body has no end, so the limit itself has to stop the transfer; checking the size after
    // the download would never get its turn.
    result = httpGetText(server.url("/endless"), quick(), body, 1048576);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.error, "too large");
    EXPECT_LE(body.size(), 1048576u);
}

TEST(HttpGet, AThrownSwitchCancelsBeforeAnyRequest) {
    TestHttpServer server;
    server.serveBody("/x", "x");
    HttpAbort abort;
    abort.abort();
    abort.abort();  // any number of times
    HttpOptions options = quick();
    options.abort = &abort;
    Collected collected;
    const HttpResult result = httpGet(server.url("/x"), options, collected.sink());
    EXPECT_EQ(result.error, "cancelled");
    EXPECT_EQ(result.status, 0);
    // The switch is looked at before connecting, so the server sees nothing. It also stays thrown,
    // since both calls to abort() came before the request.
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpGet, AbortEndsAStalledBodyAtOnce) {
    TestHttpServer server(TestHttpServer::Mode::Tls);
    HttpRoute route;
    route.length = 1 << 20;
    // The server sends 1000 bytes of the promised 1 MiB and then goes silent with the connection
    // open.
    route.stallAfter = 1000;
    server.serve("/stall", route);
    HttpAbort abort;
    HttpOptions options = quick();
    // Two minutes, so that a quick end can only come from the abort and not from the receive
    // time-out.
    options.receiveTimeoutMs = 120000;
    options.abort = &abort;
    // Atomic because the worker adds to it while this thread polls it. The plain result is read
    // only after join(), which makes the worker's write visible.
    std::atomic<uint64_t> received{0};
    HttpResult result;
    std::thread worker([&] {
        result = httpGet(server.url("/stall"), options, [&received](const uint8_t*, uint64_t count) {
            received += count;
            return true;
        });
    });
    // Waits up to 10 s (1000 x 10 ms) for the part before the stall.
    for (int i = 0; i < 1000 && received.load() < 1000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(received.load(), 1000u);
    // Gives the worker time to settle into waiting for data, so the abort has to end an idle
    // transfer and not one that is between two chunks.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto thrown = std::chrono::steady_clock::now();
    abort.abort();
    worker.join();
    const auto waited = std::chrono::steady_clock::now() - thrown;
    EXPECT_EQ(result.error, "cancelled");
    EXPECT_LT(waited, std::chrono::seconds(10));  // far below the receive time-out
}

TEST(HttpGet, AStalledBodyTimesOut) {
    TestHttpServer server;
    HttpRoute route;
    route.length = 100000;
    // Ten bytes of 100000 arrive, then nothing more.
    route.stallAfter = 10;
    server.serve("/stall", route);
    HttpOptions options = quick();
    options.receiveTimeoutMs = 300;
    Collected collected;
    const HttpResult result = httpGet(server.url("/stall"), options, collected.sink());
    EXPECT_EQ(result.error, "timed out");
    // The header had arrived before the stall, so the status stays 200 beside the error.
    EXPECT_EQ(result.status, 200);
}

TEST(HttpGet, AClosedPortCannotConnect) {
    // Finds a port with no listener: the address has port 0, so bind() lets the system pick a free
    // one, and getsockname() reads back which one it was.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);  // bound, never listened: nothing answers on it
    Collected collected;
    const HttpResult result =
        httpGet("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x", quick(), collected.sink());
    EXPECT_EQ(result.error, "cannot connect");
    EXPECT_EQ(result.status, 0);
}

TEST(HttpGet, UrlsOutsideTheLimitsAreInvalid) {
    const std::string base = "http://127.0.0.1:9/";
    // These are refused by their form or length. No server stands behind them, and an attempt to
    // connect would end in a different error text.
    const std::string cases[] = {
        "127.0.0.1/x",
        "no scheme at all",
        "http://" + std::string(256, 'h') + "/x",
        base + std::string(2047, 'p'),  // with its leading '/', a path of 2048
        base + "x?" + std::string(1023, 'q'),  // with its '?', a query of 1024
    };
    for (const std::string& url : cases) {
        Collected collected;
        const HttpResult result = httpGet(url, quick(), collected.sink());
        // Only the start of the address is printed, as some of them are over a thousand characters
        // long.
        EXPECT_EQ(result.error, "invalid url") << url.substr(0, 40);
        EXPECT_EQ(result.status, 0);
    }
    Collected collected;
    // This address is well formed, so its scheme gets an error of its own and not "invalid url".
    EXPECT_EQ(httpGet("ftp://127.0.0.1:9/x", quick(), collected.sink()).error, "unrecognized scheme");
}

TEST(HttpGet, AnUntrustedCertificateIsASecureChannelFailure) {
    TestHttpServer trusted(TestHttpServer::Mode::Tls);
    TestHttpServer untrusted(TestHttpServer::Mode::UntrustedTls);
    trusted.serveBody("/x", "x");
    untrusted.serveBody("/x", "x");
    Collected collected;
    // The trusted server is the control: it shows that TLS itself works here, so the failure below
    // comes from the certificate.
    EXPECT_TRUE(httpGet(trusted.url("/x"), quick(), collected.sink()).ok());
    const HttpResult result = httpGet(untrusted.url("/x"), quick(), collected.sink());
    EXPECT_EQ(result.error, "secure channel failure");
    EXPECT_EQ(result.status, 0);
    // The certificate is refused during the handshake, before a request is sent, so the server
    // never learns the path.
    EXPECT_TRUE(untrusted.requests().empty());
}

TEST(HttpGet, RedirectsGoOnlyToHttps) {
    TestHttpServer secure(TestHttpServer::Mode::Tls);
    TestHttpServer plain;
    plain.serveBody("/target", "in clear");
    secure.serveBody("/target", "secure");
    HttpRoute toPlain;
    toPlain.status = 302;
    toPlain.location = plain.url("/target");
    secure.serve("/to-plain", toPlain);
    HttpRoute toSecure;
    toSecure.status = 302;
    toSecure.location = secure.url("/target");
    secure.serve("/to-secure", toSecure);

    std::string body;
    // The final response decides: the 302 is followed and the result is that of the target.
    const HttpResult followed = httpGetText(secure.url("/to-secure"), quick(), body, 100);
    EXPECT_TRUE(followed.ok()) << followed.error;
    EXPECT_EQ(body, "secure");

    const HttpResult refused = httpGetText(secure.url("/to-plain"), quick(), body, 100);
    EXPECT_FALSE(refused.ok());
    // The string held "secure" from the fetch before, so being empty shows that it was cleared
    // even though the redirect was refused.
    EXPECT_TRUE(body.empty());
    // The refusal comes before the plain server is contacted, so not even the request goes out
    // unencrypted.
    EXPECT_TRUE(plain.requests().empty());
}

TEST(HttpGet, CurlCodesHaveTheirTexts) {
    // Several codes share one text, because callers are told the kind of failure and not its
    // libcurl detail. The last entry has no text of its own and falls back to its number, 47.
    const std::pair<int, const char*> table[] = {
        {CURLE_OPERATION_TIMEDOUT, "timed out"},
        {CURLE_URL_MALFORMAT, "invalid url"},
        {CURLE_UNSUPPORTED_PROTOCOL, "unrecognized scheme"},
        {CURLE_COULDNT_RESOLVE_HOST, "name not resolved"},
        {CURLE_ABORTED_BY_CALLBACK, "cancelled"},
        {CURLE_COULDNT_CONNECT, "cannot connect"},
        {CURLE_SEND_ERROR, "connection error"},
        {CURLE_RECV_ERROR, "connection error"},
        {CURLE_GOT_NOTHING, "connection error"},
        {CURLE_SSL_CONNECT_ERROR, "secure channel failure"},
        {CURLE_PEER_FAILED_VERIFICATION, "secure channel failure"},
        {CURLE_SSL_CACERT_BADFILE, "secure channel failure"},
        {CURLE_TOO_MANY_REDIRECTS, "libcurl error 47"},
    };
    for (const auto& [code, text] : table) {
        EXPECT_EQ(curlErrorText(code), text) << code;
    }
}

}  // namespace
}  // namespace vexa::update
