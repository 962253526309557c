// The updater's transport and digests: hashing a 256 MiB file against b2sum -l 128, and a
// streamed GET of 256 MiB over loopback TLS from the test server.
#include "support/http/test_http_server.h"
#include "support/test_support.h"
#include "update/http_get.h"
#include "update/update_hash.h"

#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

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

std::string randomBytes(size_t count) {
    std::mt19937_64 random(7);
    std::string bytes(count, '\0');
    for (size_t i = 0; i + 8 <= count; i += 8) {
        const uint64_t value = random();
        std::memcpy(&bytes[i], &value, 8);
    }
    return bytes;
}

void hashFileAgainstB2sum(benchmark::State& state) {
    vexa::test::TempDir dir;
    const std::filesystem::path file = dir / "big.bin";
    {
        const std::string block = randomBytes(1 << 20);
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr) {
            fail("cannot write the file to hash");
        }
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
        const vexa::test::ProcessResult result = vexa::test::runProcess({"/usr/bin/b2sum", "-l", "128", file.string()});
        theirs = std::min(theirs, seconds(start));
        if (result.exitCode != 0 || result.out.substr(0, 32) != hex) {
            fail("b2sum disagrees");
        }
    }
    vexa::bench::report("hashFile of 256 MiB", double(kBytes) / ours / 1e6, "MB/s");
    vexa::bench::report("hashFile against b2sum -l 128", ours / theirs, "x its time (goal <= 1.1)");
}

void streamedGetOverTls(benchmark::State& state) {
    vexa::test::TestHttpServer server(vexa::test::TestHttpServer::Mode::Tls);
    vexa::test::HttpRoute route;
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
    vexa::bench::report("streamed GET of 256 MiB over loopback TLS", double(kBytes) / best / 1e6,
                        "MB/s (goal >= 400)");
}

}  // namespace

BENCHMARK(hashFileAgainstB2sum)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(streamedGetOverTls)->Iterations(3)->Unit(benchmark::kMillisecond);

VEXA_BENCH_MAIN()
