// One HTTP GET for the self-updater: time-outs, a chunk callback that may stop the transfer, a
// size-capped text form, and an abort switch that another thread can throw at any moment.
// Nothing here logs: every failure comes back as the result's error text.
#pragma once

#include "platform/wake_signal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace vexa::update {

// The abort switch shared by the requests of one updater. Once thrown it stays thrown: the
// request in flight ends at once with "cancelled", and so does every later one.
struct HttpAbort {
    std::atomic<bool> aborted{false};  // set once by abort(), never cleared
    WakeSignal wake;                   // ends the request's wait on its sockets

    // Callable from any thread, any number of times.
    void abort();
};

struct HttpOptions {
    std::string agent = "TheVexa";    // the User-Agent text
    int32_t connectTimeoutMs = 5000;  // resolving the host and connecting
    int32_t receiveTimeoutMs = 15000; // the longest wait for the next byte of the response
    HttpAbort* abort = nullptr;       // watched by the request; not owned
};

struct HttpResult {
    int32_t status = 0;  // the response's status code; 0 until a response was received
    std::string error;   // empty on success

    bool ok() const { return status == 200 && error.empty(); }
};

// Receives the body in order, piece by piece; false stops the transfer ("stopped").
using HttpChunk = std::function<bool(const uint8_t* bytes, uint64_t count)>;

// A GET of url whose 200 body goes to onChunk; any other status is the error "HTTP {}" and no
// body is handed on. Synchronous, on the calling thread.
HttpResult httpGet(const std::string& url, const HttpOptions& options, const HttpChunk& onChunk);

// A GET whose body is collected into body (cleared first), at most maxBytes bytes: a longer one
// gives "too large" with the chunks that fitted kept.
HttpResult httpGetText(const std::string& url, const HttpOptions& options, std::string& body, uint64_t maxBytes);

// A plain-HTTP URL to this computer: the scheme http, the host 127.0.0.1 or localhost, and no
// user name or password (which would make the text's start name a host it is not).
bool isPlainHttpToThisPc(const std::string& url);

// The text of a libcurl result code.
std::string curlErrorText(int code);

}  // namespace vexa::update
