// Web requests in the frame loop, against an HTTPS server on loopback in the same process.
//
// BM_BurstOf100: 100 requests sent at once, then frames at 60 per second (each frame runs the
// player loop, whose network step is Http::Poll) until every request has completed. Counters: the
// frames it took, the longest network step of a frame in microseconds, and the frames whose
// network step alone went over the frame budget (16.7 ms; the goal is none).
//
// BM_Poll/ours and BM_Poll/curl: the cost of one frame's network step while requests wait for
// their answers (the server holds them): Http::Poll with 5 requests in flight, next to the same
// step written directly on a curl multi handle holding 5 waiting transfers of its own
// (curl_multi_perform and reading its messages). Repetitions run interleaved unless the command
// line says otherwise (bench_support.h); the ratio printed at the end is between the medians.
// and compare the medians.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "engine/app/player_loop.h"
#include "engine/net/http.h"
#include "support/https_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kHeld = 5;  // requests waiting on each side
constexpr double kBudgetMicros = 1e6 / 60.0;

struct Bench {
    fs::path dir;
    std::unique_ptr<floss_test::TestCertificates> certificates;
    std::unique_ptr<floss_test::LoopbackHttpsServer> server;
    engine::HttpOptions options;
    int port = 0;

    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> held{0};

    CURLM* rawMulti = nullptr;
    std::vector<CURL*> rawEasy;

    // Held requests go to a host name of their own, so that they do not take the connections
    // the burst uses.
    std::string Url(const std::string& path, const char* host = "bench") const {
        return "https://" + std::string(host) + ".localhost:" + std::to_string(port) + path;
    }
};

Bench* current = nullptr;

void BM_BurstOf100(benchmark::State& state) {
    double frames = 0;
    double longest = 0;
    double over = 0;
    for (auto _ : state) {
        // The count outlives the iteration: answers still in flight after a timed-out burst
        // arrive in a later poll.
        static int completed = 0;
        completed = 0;
        for (int i = 0; i < 100; ++i) {
            engine::Http::Send("GET", current->Url("/item/" + std::to_string(i)), current->options,
                               [](engine::HttpResponse& r) { completed += r.received ? 1 : 0; });
        }
        auto next = Clock::now();
        const auto deadline = next + std::chrono::seconds(10);
        while (engine::Http::InFlight() > kHeld && Clock::now() < deadline) {
            const auto start = Clock::now();
            engine::PlayerLoop::Tick(1.0f / 60.0f);
            const double micros =
                std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            longest = std::max(longest, micros);
            over += micros > kBudgetMicros ? 1 : 0;
            ++frames;
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        if (completed != 100) {
            state.SkipWithError("not every request completed");
            break;
        }
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["longest_us"] = longest;
    state.counters["over_budget"] = over;
}
BENCHMARK(BM_BurstOf100)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Poll_ours(benchmark::State& state) {
    for (auto _ : state) {
        engine::Http::Poll();
    }
}
BENCHMARK(BM_Poll_ours);

void BM_Poll_curl(benchmark::State& state) {
    for (auto _ : state) {
        int running = 0;
        curl_multi_perform(current->rawMulti, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(current->rawMulti, &left)) {
            benchmark::DoNotOptimize(m);
        }
    }
}
BENCHMARK(BM_Poll_curl);

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Both sides hold kHeld requests on the server, each waiting for its answer.
void HoldRequests(Bench& b) {
    for (int i = 0; i < kHeld; ++i) {
        engine::Http::Send("GET", b.Url("/hold", "hold"), b.options, [](engine::HttpResponse&) {});
    }
    b.rawMulti = curl_multi_init();
    for (int i = 0; i < kHeld; ++i) {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, b.Url("/hold", "hold").c_str());
        curl_easy_setopt(easy, CURLOPT_CAINFO, b.options.caBundlePath.c_str());
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 600000L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
        curl_multi_add_handle(b.rawMulti, easy);
        b.rawEasy.push_back(easy);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (b.held.load() < 2 * kHeld && Clock::now() < deadline) {
        engine::Http::Poll();
        int running = 0;
        curl_multi_perform(b.rawMulti, &running);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::FairArguments args(argc, argv, 5);
    benchmark::Initialize(&args.ArgumentCount(), args.ArgumentValues());
    if (benchmark::ReportUnrecognizedArguments(args.ArgumentCount(), args.ArgumentValues())) {
        return 1;
    }
    Bench b;
    current = &b;
    b.dir = fs::temp_directory_path() / ("floss-bench-net-" + std::to_string(::getpid()));
    b.certificates = std::make_unique<floss_test::TestCertificates>(
        b.dir, std::vector<std::string>{"bench.localhost", "hold.localhost"});
    b.server = std::make_unique<floss_test::LoopbackHttpsServer>(*b.certificates);
    b.server->Server().Get(
        "/item/.*", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("{\"path\": \"" + request.path + "\"}", "application/json");
        });
    b.server->Server().Get("/hold", [&b](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(b.mutex);
        ++b.held;
        b.released.wait_for(lock, std::chrono::seconds(600), [&b] { return b.release; });
        response.set_content("{}", "application/json");
    });
    // Kept-alive connections, as a web server keeps them: the burst's requests reuse them.
    b.server->Server().set_keep_alive_max_count(1000);
    b.port = b.server->Start();
    b.options.caBundlePath = b.certificates->AuthorityPath();
    b.options.timeout = 600.0f;

    HoldRequests(b);
    if (b.held.load() < 2 * kHeld) {
        std::fprintf(stderr, "bench_net: the server did not receive the held requests\n");
        return 1;
    }
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (const double ratio = reporter.Ratio("BM_Poll_ours", "BM_Poll_curl"); ratio > 0) {
        std::printf(
            "\nnetwork step with 5 requests waiting, ours / bare curl multi: %.2f (medians of "
            "interleaved repetitions)\n",
            ratio);
    }

    {
        std::lock_guard lock(b.mutex);
        b.release = true;
    }
    b.released.notify_all();
    engine::Http::CancelAll();
    for (CURL* easy : b.rawEasy) {
        curl_multi_remove_handle(b.rawMulti, easy);
        curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(b.rawMulti);
    b.server.reset();
    fs::remove_all(b.dir);
    return 0;
}
