// Dispatch, connect and disconnect cost of the event bus next to Boost.Signals2 (single-threaded),
// libsigc++ 2 and a plain loop over std::function; ends with a table of ratios to the bus.
#include <benchmark/benchmark.h>
#include <sigc++/sigc++.h>

#include <algorithm>
#include <boost/signals2.hpp>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "appframe/event.h"
#include "bench_support.h"

namespace {

namespace signals2 = boost::signals2;

// Every peer runs the same handler: a lambda that bumps a counter through a captured pointer.

struct Floss {
    using Handle = Quoriel::Event<>::Subscriber;
    Quoriel::Event<> event;

    Handle Connect(long* counter) {
        // The subscriber itself serves as the handle: += and later -= are both given it.
        const Handle handler = [counter] { ++*counter; };
        event += handler;
        return handler;
    }
    void Disconnect(const Handle& handle) { event -= handle; }
    void Call() { event.Call(); }
};

struct Signals2 {
    using Handle = signals2::connection;
    // The dummy mutex makes locking a no-op, so Signals2 is not charged for thread safety that
    // this single-threaded comparison does not use.
    signals2::signal_type<void(), signals2::keywords::mutex_type<signals2::dummy_mutex>>::type
        signal;

    Handle Connect(long* counter) {
        return signal.connect([counter] { ++*counter; });
    }
    void Disconnect(Handle& handle) { handle.disconnect(); }
    void Call() { signal(); }
};

struct Sigc {
    using Handle = sigc::connection;
    sigc::signal<void()> signal;

    Handle Connect(long* counter) {
        return signal.connect([counter] { ++*counter; });
    }
    void Disconnect(Handle& handle) { handle.disconnect(); }
    void Call() { signal.emit(); }
};

// The plain loop; ids beside the functions make disconnection possible.
struct StdFunction {
    using Handle = std::uint64_t;
    // Parallel to ids: the function at an index belongs to the id at the same index, so both
    // vectors must grow and shrink together.
    std::vector<std::function<void()>> handlers;
    std::vector<std::uint64_t> ids;
    std::uint64_t nextId = 0;

    Handle Connect(long* counter) {
        handlers.emplace_back([counter] { ++*counter; });
        // Ids start at 1 and are not reused, so a stale handle finds nothing in Disconnect.
        ids.push_back(++nextId);
        return nextId;
    }
    void Disconnect(Handle handle) {
        const auto found = std::find(ids.begin(), ids.end(), handle);
        if (found != ids.end()) {
            // Erasing keeps the call order but shifts every later function down. ConnectDisconnect
            // removes from the front each time, so 64 handlers cost 63 + 62 + ... + 0 = 2016
            // shifts per iteration.
            handlers.erase(handlers.begin() + (found - ids.begin()));
            ids.erase(found);
        }
    }
    void Call() {
        for (const auto& handler : handlers) {
            handler();
        }
    }
};

template <class Peer>
void Dispatch(benchmark::State& state) {
    // The count comes from the Arg values in RegisterPeer. Connecting happens before the timed
    // loop, so only Call is measured; with 0 handlers that is the cost of an empty dispatch.
    const auto handlers = static_cast<int>(state.range(0));
    Peer peer;
    long counter = 0;
    for (int i = 0; i < handlers; ++i) {
        // The handle can be dropped: destroying a Signals2 or sigc++ connection object leaves its
        // slot connected.
        peer.Connect(&counter);
    }
    for (auto _ : state) {
        peer.Call();
    }
    benchmark::DoNotOptimize(counter);
    // Every side must have run every handler on every call, or its time says nothing.
    if (counter != static_cast<long>(state.iterations()) * handlers) {
        state.SkipWithError("the handlers ran a different number of times than called");
    }
    state.SetItemsProcessed(state.iterations() * handlers);
}

// Connecting into a new signal, which is then dropped: set-up and teardown included.
template <class Peer>
void Connect(benchmark::State& state) {
    const auto handlers = static_cast<int>(state.range(0));
    long counter = 0;
    for (auto _ : state) {
        Peer peer;
        for (int i = 0; i < handlers; ++i) {
            auto handle = peer.Connect(&counter);
            benchmark::DoNotOptimize(handle);
        }
    }
    state.SetItemsProcessed(state.iterations() * handlers);
}

// Subscription churn on a signal that lives on, as pooled objects do: connect N handlers, then
// disconnect them in the order they were connected.
template <class Peer>
void ConnectDisconnect(benchmark::State& state) {
    const auto handlers = static_cast<int>(state.range(0));
    Peer peer;
    long counter = 0;
    std::vector<typename Peer::Handle> handles;
    // Reserved outside the loop, and clear keeps the capacity, so the vector's own allocations
    // stay out of the timing.
    handles.reserve(static_cast<std::size_t>(handlers));
    for (auto _ : state) {
        for (int i = 0; i < handlers; ++i) {
            handles.push_back(peer.Connect(&counter));
        }
        for (auto& handle : handles) {
            peer.Disconnect(handle);
        }
        handles.clear();
    }
    // One item is a connect together with its disconnect.
    state.SetItemsProcessed(state.iterations() * handlers);
}

// Index 0 is the baseline of the ratios. The order must match peerTitles and the RegisterPeer
// calls in main.
const char* const peers[] = {"Floss", "Signals2", "Sigc", "StdFunction"};
const char* const peerTitles[] = {"Floss", "Signals2", "sigc++ 2", "std::function"};

template <class Peer>
void RegisterPeer(const std::string& peer) {
    // The library appends the argument, giving names such as "Dispatch/Floss/16". PrintRatios
    // rebuilds these names to find the times, so a changed family name or count has to be changed
    // there too.
    benchmark::RegisterBenchmark(("Dispatch/" + peer).c_str(), &Dispatch<Peer>)
        ->Arg(0)
        ->Arg(1)
        ->Arg(4)
        ->Arg(16)
        ->Arg(64);
    benchmark::RegisterBenchmark(("Connect/" + peer).c_str(), &Connect<Peer>)
        ->Arg(1)
        ->Arg(4)
        ->Arg(16)
        ->Arg(64);
    benchmark::RegisterBenchmark(("ConnectDisconnect/" + peer).c_str(), &ConnectDisconnect<Peer>)
        ->Arg(1)
        ->Arg(4)
        ->Arg(16)
        ->Arg(64);
}

// Shows the runs as usual and keeps their CPU times by name for the ratio table.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    CollectingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // With repetitions, the median stands for the benchmark.
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[name] = run.GetAdjustedCPUTime();
                medians_[name] = true;
            } else if (run.run_type == Run::RT_Iteration && !medians_[name]) {
                times[name] = run.GetAdjustedCPUTime();
            }
        }
    }

    std::map<std::string, double> times;

private:
    std::map<std::string, bool> medians_;
};

void PrintRatios(const std::map<std::string, double>& times) {
    std::printf(
        "\nCPU time of each peer divided by the event bus's (above 1: the peer is slower)\n");
    std::printf("%-18s %8s %12s", "benchmark", "handlers", "Floss (ns)");
    for (std::size_t p = 1; p < std::size(peers); ++p) {
        std::printf(" %14s", peerTitles[p]);
    }
    std::printf("\n");
    for (const char* family : {"Dispatch", "Connect", "ConnectDisconnect"}) {
        for (const int handlers : {0, 1, 4, 16, 64}) {
            // Returns 0 for a benchmark without a time, whether filtered out, failed or not
            // registered; the callers treat 0 as missing.
            const auto time = [&](const char* peer) {
                const auto found =
                    times.find(std::string(family) + "/" + peer + "/" + std::to_string(handlers));
                return found == times.end() ? 0.0 : found->second;
            };
            const double ours = time(peers[0]);
            // Nothing to divide by, so the row is dropped. This is also how the 0 row disappears
            // for Connect and ConnectDisconnect, which are registered from 1 up.
            if (ours <= 0.0) {
                continue;
            }
            std::printf("%-18s %8d %12.1f", family, handlers, ours);
            for (std::size_t p = 1; p < std::size(peers); ++p) {
                const double theirs = time(peers[p]);
                if (theirs > 0.0) {
                    // The times are per iteration, covering all handlers of the row: 30 ns against
                    // 12 ns for the bus prints 2.50.
                    std::printf(" %14.2f", theirs / ours);
                } else {
                    std::printf(" %14s", "-");
                }
            }
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterPeer<Floss>(peers[0]);
    RegisterPeer<Signals2>(peers[1]);
    RegisterPeer<Sigc>(peers[2]);
    RegisterPeer<StdFunction>(peers[3]);

    bench::FairArguments args(argc, argv);
    // Initialize removes the flags it recognises from the arguments, so whatever the next check
    // still finds is reported as unknown and ends the program with 1.
    benchmark::Initialize(&args.ArgumentCount(), args.ArgumentValues());
    if (benchmark::ReportUnrecognizedArguments(args.ArgumentCount(), args.ArgumentValues())) {
        return 1;
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to follow the run, because the reporter fills its times while the benchmarks report.
    PrintRatios(reporter.times);
    benchmark::Shutdown();
    return 0;
}
