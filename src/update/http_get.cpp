/*
 * Runs one GET at a time on the calling thread, with libcurl's multi interface driven by hand so
 * that the wait can be cut short and the receive time-out kept here. httpGet checks the switch and
 * the URL, sets up a Transfer and passes it to drive, which alternates between letting libcurl
 * work and sleeping on its sockets. The callbacks run inside that work and leave their findings in
 * the Transfer, from which drive picks the error text. httpGetText builds on httpGet with a
 * callback that counts bytes.
 */
#include "update/http_get.h"

#include "update/curl_library.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace vexa::update {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kReceiveBufferBytes = 262144;  // the one buffer a body passes through
constexpr size_t kMaxHost = 255;
constexpr size_t kMaxPath = 2047;
constexpr size_t kMaxQuery = 1023;  // with its '?'
constexpr int kMaxRedirects = 10;

// Copies one part of a parsed URL and frees libcurl's own text. A part that is absent and one that
// cannot be read both come back empty, so callers can't tell them apart.
std::string urlPart(const CurlLibrary& c, CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (c.urlGet(url, part, &text, 0) != CURLUE_OK || text == nullptr) {
        return {};
    }
    std::string value = text;
    c.freeText(text);
    return value;
}

// Splits the URL the way the request needs it and applies the limits of each part: a host of
// at most 255 characters, a path of at most 2047 and a query of at most 1023 with its '?'.
bool urlFits(const CurlLibrary& c, const std::string& text) {
    CURLU* url = c.url();
    if (url == nullptr) {
        return false;
    }
    // The flag lets a scheme libcurl doesn't support pass the parser; the transfer's protocol list
    // refuses it later, which gives "unrecognized scheme" instead of "invalid url".
    bool fits = c.urlSet(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    if (fits) {
        const std::string host = urlPart(c, url, CURLUPART_HOST);
        const std::string path = urlPart(c, url, CURLUPART_PATH);
        const std::string query = urlPart(c, url, CURLUPART_QUERY);
        // libcurl returns the query without its '?', hence the + 1: a query of 1022 characters
        // counts as 1023 and fits, one of 1023 does not.
        fits = !host.empty() && host.size() <= kMaxHost && path.size() <= kMaxPath &&
               (query.empty() || query.size() + 1 <= kMaxQuery);
    }
    c.urlCleanup(url);
    return fits;
}

// A request without a switch can't be aborted.
bool aborted(const HttpAbort* abort) {
    return abort != nullptr && abort->aborted.load();
}

// What the callbacks of one transfer share with the loop that drives it.
struct Transfer {
    const CurlLibrary* curl = nullptr;
    CURL* easy = nullptr;
    const HttpChunk* onChunk = nullptr;
    const HttpAbort* abort = nullptr;
    Clock::time_point lastByte;  // when the last byte of the response arrived
    bool stopped = false;        // the chunk callback said no
    bool notOk = false;          // a body came with a status other than 200
};

// Header lines are not kept, but each one counts as a sign of life for the receive time-out.
// Returning the full size tells libcurl to go on.
size_t onHeader(char*, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->lastByte = Clock::now();
    return size * count;
}

// A return below count makes libcurl end the transfer with a write error, the same code for each
// of the three refusals here. The flags, and the switch itself, let drive tell them apart. libcurl
// passes a size of 1 to this callback, so count alone is the number of bytes.
size_t onBody(char* data, size_t, size_t count, void* user) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    const CurlLibrary& c = *transfer.curl;
    transfer.lastByte = Clock::now();
    if (aborted(transfer.abort)) {
        return 0;
    }
    long status = 0;
    c.easyGetinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // Checked before the chunk is handed on, so the body of an error page never reaches the
    // caller.
    if (status != 200) {
        transfer.notOk = true;
        return 0;
    }
    if (!(*transfer.onChunk)(reinterpret_cast<const uint8_t*>(data), count)) {
        transfer.stopped = true;
        return 0;
    }
    return count;
}

// libcurl keeps the pointers to headers and transfer without copying what they point to: both must
// outlive the transfer.
void setOptions(const CurlLibrary& c, CURL* easy, const std::string& url, const HttpOptions& options,
                curl_slist* headers, Transfer& transfer) {
    c.easySetopt(easy, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its time-outs, which would be unsafe in a program with
    // several threads.
    c.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    c.easySetopt(easy, CURLOPT_USERAGENT, options.agent.c_str());
    c.easySetopt(easy, CURLOPT_HTTPHEADER, headers);
    // At least 1 ms, because libcurl takes 0 as its own default of 300 seconds.
    c.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(options.connectTimeoutMs, 1)));
    c.easySetopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    c.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects only ever lead to https: a secure request never continues in clear.
    c.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    c.easySetopt(easy, CURLOPT_MAXREDIRS, long(kMaxRedirects));
    c.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    c.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host asked for.
    c.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The standard variable naming a bundle of trusted certificates replaces the system's own.
    if (const char* bundle = std::getenv("SSL_CERT_FILE"); bundle != nullptr && *bundle != '\0') {
        c.easySetopt(easy, CURLOPT_CAINFO, bundle);
    }
    c.easySetopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    c.easySetopt(easy, CURLOPT_HEADERDATA, &transfer);
    c.easySetopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    c.easySetopt(easy, CURLOPT_WRITEDATA, &transfer);
}

// True once the connection (and its TLS handshake) is made and the request goes out; from then
// on the receive time-out is ours to keep.
bool requestSent(const CurlLibrary& c, CURL* easy) {
    curl_off_t pretransfer = 0;
    return c.easyGetinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) == CURLE_OK && pretransfer > 0;
}

// Drives the transfer until it ends, the switch is thrown or no byte came for the receive
// time-out. Returns the error text, empty when the transfer completed.
std::string drive(const CurlLibrary& c, CURLM* multi, Transfer& transfer, const HttpOptions& options) {
    const auto receiveTimeout = std::chrono::milliseconds(std::max(options.receiveTimeoutMs, 1));
    bool sent = false;
    while (true) {
        int running = 0;
        if (c.multiPerform(multi, &running) != CURLM_OK) {
            return aborted(options.abort) ? "cancelled" : "connection error";
        }
        int left = 0;
        // The multi handle carries a single transfer, so the first finished message decides the
        // outcome.
        while (CURLMsg* message = c.multiInfoRead(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            const CURLcode code = message->data.result;
            if (code == CURLE_OK) {
                return {};
            }
            // The switch is looked at before the flags: onBody refuses data after an abort too,
            // and that must read "cancelled", not a libcurl error.
            if (aborted(options.abort)) {
                return "cancelled";
            }
            if (transfer.stopped) {
                return "stopped";
            }
            // No error text here: httpGet turns the status into one, such as "HTTP 404".
            if (transfer.notOk) {
                return {};  // the status decides
            }
            return curlErrorText(code);
        }
        if (running == 0) {
            return {};
        }
        if (aborted(options.abort)) {
            return "cancelled";
        }
        const Clock::time_point now = Clock::now();
        // Until the request is out, libcurl's connect time-out rules. The clock restarts at this
        // point so that time spent connecting is not charged to the receive time-out.
        if (!sent && requestSent(c, transfer.easy)) {
            sent = true;
            transfer.lastByte = now;
        }
        int waitMs = 1000;
        if (sent) {
            const auto quiet = now - transfer.lastByte;
            if (quiet >= receiveTimeout) {
                return "timed out";
            }
            // The cast drops fractions of a millisecond, so 1 is added to avoid waking just before
            // the deadline and spinning. With a time-out of 15000 ms, 14400 ms of silence gives a
            // wait of 601 ms; 2000 ms of silence leaves 13000, cut to 1000.
            const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(receiveTimeout - quiet);
            waitMs = int(std::clamp<long long>(rest.count() + 1, 1, 1000));
        }
        curl_waitfd extra{};
        unsigned extraCount = 0;
        // The switch's descriptor is polled with libcurl's sockets, so abort() ends the wait at
        // once instead of after up to a second.
        if (options.abort != nullptr && options.abort->wake.fd() >= 0) {
            extra.fd = options.abort->wake.fd();
            extra.events = CURL_WAIT_POLLIN;
            extraCount = 1;
        }
        c.multiPoll(multi, &extra, extraCount, waitMs, nullptr);
    }
}

}  // namespace

bool isPlainHttpToThisPc(const std::string& text) {
    const CurlLibrary* library = curlLibrary();
    if (library == nullptr) {
        return false;
    }
    const CurlLibrary& c = *library;
    CURLU* url = c.url();
    if (url == nullptr) {
        return false;
    }
    // Without flags libcurl guesses no scheme: a text that lacks one fails here.
    bool local = c.urlSet(url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
    if (local) {
        const std::string host = urlPart(c, url, CURLUPART_HOST);
        local = urlPart(c, url, CURLUPART_SCHEME) == "http" && (host == "127.0.0.1" || host == "localhost") &&
                urlPart(c, url, CURLUPART_USER).empty() && urlPart(c, url, CURLUPART_PASSWORD).empty();
    }
    c.urlCleanup(url);
    return local;
}

// The flag is set before the signal, so a request woken by it finds the flag already up.
void HttpAbort::abort() {
    aborted.exchange(true);
    wake.signal();
}

HttpResult httpGet(const std::string& url, const HttpOptions& options, const HttpChunk& onChunk) {
    HttpResult result;
    if (aborted(options.abort)) {
        result.error = "cancelled";
        return result;
    }
    std::string loadError;
    const CurlLibrary* library = curlLibrary(&loadError);
    if (library == nullptr) {
        result.error = loadError;
        return result;
    }
    const CurlLibrary& c = *library;
    if (!urlFits(c, url)) {
        result.error = "invalid url";
        return result;
    }
    CURL* easy = c.easyInit();
    CURLM* multi = c.multiInit();
    curl_slist* headers = c.slistAppend(nullptr, "Cache-Control: no-cache");
    // One of the three may exist while another is null; the clean-up below frees whichever were
    // made.
    if (easy == nullptr || multi == nullptr || headers == nullptr) {
        result.error = curlErrorText(CURLE_OUT_OF_MEMORY);
    } else {
        Transfer transfer;
        transfer.curl = &c;
        transfer.easy = easy;
        transfer.onChunk = &onChunk;
        transfer.abort = options.abort;
        transfer.lastByte = Clock::now();
        setOptions(c, easy, url, options, headers, transfer);
        c.multiAddHandle(multi, easy);
        result.error = drive(c, multi, transfer, options);
        long status = 0;
        // Read after a failure as well, so a stopped transfer can carry status 200 together with
        // an error text.
        c.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        result.status = int32_t(status);
        // A transfer that ended without an error and without a status line still counts as failed.
        if (result.error.empty() && result.status != 200) {
            result.error = result.status == 0 ? "connection error" : fmt::format("HTTP {}", result.status);
        }
        // libcurl wants this order: the easy handle leaves the multi handle, then each is cleaned
        // up.
        c.multiRemoveHandle(multi, easy);
    }
    c.slistFreeAll(headers);
    if (easy != nullptr) {
        c.easyCleanup(easy);
    }
    if (multi != nullptr) {
        c.multiCleanup(multi);
    }
    return result;
}

HttpResult httpGetText(const std::string& url, const HttpOptions& options, std::string& body, uint64_t maxBytes) {
    body.clear();
    HttpResult result = httpGet(url, options, [&body, maxBytes](const uint8_t* bytes, uint64_t count) {
        // A chunk is taken whole or not at all: with a limit of 100 and 60 bytes held, a chunk of
        // 50 is refused and the 60 stay.
        if (body.size() + count > maxBytes) {
            return false;
        }
        body.append(reinterpret_cast<const char*>(bytes), count);
        return true;
    });
    // Only the callback above can cause "stopped", and it refuses for size alone.
    if (result.error == "stopped") {
        result.error = "too large";
    }
    return result;
}

// Groups libcurl's codes into a few short texts, some of them shared with drive; a code without a
// text keeps its number.
std::string curlErrorText(int code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return "timed out";
    case CURLE_URL_MALFORMAT:
        return "invalid url";
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "unrecognized scheme";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "name not resolved";
    case CURLE_ABORTED_BY_CALLBACK:
        return "cancelled";
    case CURLE_COULDNT_CONNECT:
        return "cannot connect";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    // The connection closed before the whole announced body had come.
    case CURLE_PARTIAL_FILE:
        return "connection error";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return "secure channel failure";
    default:
        return fmt::format("libcurl error {}", code);
    }
}

}  // namespace vexa::update
