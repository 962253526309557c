// The updater's transport and digests: hashing a 256 MiB file against b2sum -l 128, a streamed
// GET of 256 MiB over loopback TLS from the test server, and the download of one 64 MiB object
// over loopback TLS against decoding and hashing the same object from memory.
#include "support/http/test_http_server.h"
#include "support/test_support.h"
#include "update/http_get.h"
#include "update/release_fixture.h"
#include "update/update_hash.h"
#include "update/updater.h"
#include "update/xz_object.h"

#include <nlohmann/json.hpp>

#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

// 268435456 bytes, the size of both the hashed file and the streamed GET.
constexpr uint64_t kBytes = 256ull << 20;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A setup that fails ends the benchmark with no figure.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_update: %s\n", what);
    std::exit(1);
}

// The fixed seed gives the same bytes on every run. Only whole 8-byte words are filled, so a count
// that is no multiple of 8 would end in zero bytes; the callers here ask for 1 MiB.
std::string randomBytes(size_t count) {
    std::mt19937_64 random(7);
    std::string bytes(count, '\0');
    for (size_t i = 0; i + 8 <= count; i += 8) {
        const uint64_t value = random();
        std::memcpy(&bytes[i], &value, 8);
    }
    return bytes;
}

// Writes the file once, then times hashFile and the b2sum process on it in turn. Each side keeps
// its fastest iteration, which damps noise from the rest of the machine, and their digests must
// agree before any figure is reported.
void hashFileAgainstB2sum(benchmark::State& state) {
    vexa::test::TempDir dir;
    const std::filesystem::path file = dir / "big.bin";
    {
        const std::string block = randomBytes(1 << 20);
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr) {
            fail("cannot write the file to hash");
        }
        // 268435456 / 1048576 gives 256 writes of the same 1 MiB block, so the full content never
        // has to sit in memory.
        for (uint64_t i = 0; i < kBytes / block.size(); ++i) {
            std::fwrite(block.data(), 1, block.size(), out);
        }
        std::fclose(out);
    }
    double ours = 1e9;
    double theirs = 1e9;
    for (auto _ : state) {
        auto start = Clock::now();
        uint64_t size = 0;
        std::string hex;
        if (!vexa::update::hashFile(file, size, hex) || size != kBytes) {
            fail("hashFile failed");
        }
        ours = std::min(ours, seconds(start));
        start = Clock::now();
        // b2sum's time includes starting its process and collecting its output. The length is
        // given in bits: 128 bits print as 32 hex digits at the start of the line, which is the
        // part compared below.
        const vexa::test::ProcessResult result = vexa::test::runProcess({"/usr/bin/b2sum", "-l", "128", file.string()});
        theirs = std::min(theirs, seconds(start));
        if (result.exitCode != 0 || result.out.substr(0, 32) != hex) {
            fail("b2sum disagrees");
        }
    }
    // Decimal megabytes: 256 MiB in 0.5 s reads as about 537 MB/s, not 512.
    vexa::bench::report("hashFile of 256 MiB", double(kBytes) / ours / 1e6, "MB/s");
    vexa::bench::reportAtMost("hashFile against b2sum -l 128", ours / theirs, "x its time", 1.1);
}

void streamedGetOverTls(benchmark::State& state) {
    vexa::test::TestHttpServer server(vexa::test::TestHttpServer::Mode::Tls);
    vexa::test::HttpRoute route;
    // The body is only 1 MiB while the route's length is the full 256 MiB; the check on received
    // makes sure the whole length arrived.
    route.body = randomBytes(1 << 20);
    route.length = kBytes;
    server.serve("/big", route);
    double best = 1e9;
    for (auto _ : state) {
        uint64_t received = 0;
        const auto start = Clock::now();
        const vexa::update::HttpResult result =
            vexa::update::httpGet(server.url("/big"), {}, [&received](const uint8_t*, uint64_t count) {
                received += count;
                return true;
            });
        if (!result.ok() || received != kBytes) {
            fail("the GET failed");
        }
        best = std::min(best, seconds(start));
    }
    vexa::bench::reportAtLeast("streamed GET of 256 MiB over loopback TLS", double(kBytes) / best / 1e6, "MB/s",
                               400);
}

// Text-like bytes: words from a small random vocabulary, so the object compresses as a game's
// data files do and is made in a few seconds.
std::string gameLikeBytes(size_t count) {
    std::mt19937 random(11);
    std::vector<std::string> words;
    for (int i = 0; i < 4096; ++i) {
        std::string word;
        // Words have 3 to 10 letters, plus the space added below.
        for (int n = 3 + int(random() % 8); n > 0; --n) {
            word += char('a' + random() % 26);
        }
        words.push_back(word + ' ');
    }
    std::string bytes;
    // The last word can overshoot count by at most 10 bytes, so the 16 spare ones avoid a
    // reallocation; resize then cuts the text to the exact size.
    bytes.reserve(count + 16);
    while (bytes.size() < count) {
        bytes += words[random() % words.size()];
    }
    bytes.resize(count);
    return bytes;
}

// The yardstick for the download: the same decoding and hashing with no network or disk. Input
// goes in as 256 KiB pieces, and each piece of output is hashed before the 1 MiB buffer is reused.
// The returned seconds include finishing and comparing the hash.
double decodeAndHashFromMemory(const std::string& object, const std::string& expectedHash) {
    vexa::update::XzObject decoder;
    std::vector<uint8_t> out(1 << 20);
    vexa::update::Blake2bContext hash;
    const auto start = Clock::now();
    vexa::update::blake2b128Begin(hash);
    const auto* in = reinterpret_cast<const uint8_t*>(object.data());
    bool ended = false;
    for (size_t at = 0; at < object.size() && !ended;) {
        const size_t chunk = std::min<size_t>(262144, object.size() - at);
        size_t inPos = 0;
        while (inPos < chunk || !ended) {
            // The output position restarts each round because the buffer was just hashed, while
            // inPos carries on through the chunk.
            size_t outPos = 0;
            const auto result = decoder.run(in + at, inPos, chunk, out.data(), outPos, out.size());
            vexa::update::blake2b128Add(hash, out.data(), outPos);
            if (result == vexa::update::XzObject::StreamEnd) {
                ended = true;
            } else if (result != vexa::update::XzObject::Ok) {
                fail("the object does not decode");
            }
            // Used-up input alone does not end the chunk: a full output buffer may mean the
            // decoder holds more. A chunk that opens to 3 MiB therefore takes several rounds, and
            // only a round that leaves room in the buffer moves on to the next chunk.
            if (inPos == chunk && outPos < out.size()) {
                break;
            }
        }
        at += chunk;
    }
    if (vexa::update::blake2b128FinishHex(hash) != expectedHash) {
        fail("the decoded object has another hash");
    }
    return seconds(start);
}

// Sets up a signed 1.0.1 release over an installed 1.0.0, lets the updater find it, then times
// only the download. The bytes, the object and the hash are made once, outside the loop, as they
// are the same for each iteration.
void downloadOneObject(benchmark::State& state) {
    using vexa::update::test::ReleaseServer;
    const std::string bytes = gameLikeBytes(64u << 20);
    const std::string object = ReleaseServer::xz(bytes, LZMA_CHECK_CRC32, 1);
    const std::string hash = vexa::update::blake2b128Hex(bytes);
    double download = 1e9;
    double memory = 1e9;
    for (auto _ : state) {
        // A new server and install folder each time, so no iteration can find what an earlier one
        // downloaded.
        ReleaseServer server(vexa::test::TestHttpServer::Mode::Tls);
        vexa::test::TempDir dir;
        ReleaseServer::install(dir.path(), "1.0.0", ReleaseServer::oldFiles());
        server.serveObject(bytes, object);
        nlohmann::json manifest = {{"product", "TheVexaDemo"}, {"version", "1.0.1"},
                                   {"files", {{"big.dat", {bytes.size(), hash, object.size()}}}}};
        // Dumped once and used both for the served manifest and for the channel text built from
        // it, so the two always speak of the same bytes. The channel text is likewise signed
        // exactly as served.
        const std::string manifestText = manifest.dump();
        server.http().serveBody(ReleaseServer::path("releases/1.0.1.json"), manifestText);
        const std::string channel = ReleaseServer::channelText("1.0.1", manifestText);
        server.http().serveBody(ReleaseServer::path("stable.json"), channel);
        server.http().serveBody(ReleaseServer::path("stable.json.sig"), server.sign(channel));
        vexa::update::UpdateConfig config;
        config.product = "TheVexaDemo";
        config.baseUrl = server.baseUrl();
        config.trustedKeys = {server.publicKey()};
        vexa::update::Updater updater(config, dir.path(), "stable", "en");
        updater.start();
        // Polls for at least 30 s while the state is 1; state 3 is the offer that chooseDownload
        // needs.
        for (int i = 0; i < 3000 && updater.state() == 1; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (updater.state() != 3) {
            fail("no offer");
        }
        const auto start = Clock::now();
        updater.chooseDownload();
        // State 3 is waited through as well as 4, because the updater may not have left the offer
        // yet when the first poll comes. The 1 ms sleep keeps the polling error small beside the
        // download; 5 is the state of a finished one.
        for (int i = 0; i < 120000 && (updater.state() == 3 || updater.state() == 4); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (updater.state() != 5) {
            fail("the download failed");
        }
        download = std::min(download, seconds(start));
        memory = std::min(memory, decodeAndHashFromMemory(object, hash));
    }
    vexa::bench::report("download of a 64 MiB object over loopback TLS", download * 1000.0, "ms");
    vexa::bench::report("decoding and hashing it from memory", memory * 1000.0, "ms");
    // Each side uses its own best iteration, not necessarily the same one. A 500 ms download
    // against 400 ms from memory gives 1.25, within the goal.
    vexa::bench::reportAtMost("download against memory", download / memory, "x its time", 1.3);
}

}  // namespace

// The iteration counts are fixed, so each best is taken from two or three tries however long one
// lasts.
BENCHMARK(downloadOneObject)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(hashFileAgainstB2sum)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(streamedGetOverTls)->Iterations(3)->Unit(benchmark::kMillisecond);

VEXA_BENCH_MAIN()
