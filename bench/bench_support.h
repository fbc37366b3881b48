#pragma once

// What every side-by-side benchmark shares: both sides run in one process, their repetitions
// interleaved in random order (so a slow moment of the shared machine hits both alike), and each
// ratio is taken between the medians of the repetitions.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The command line with interleaved repetitions added, unless it sets its own.
class FairArguments {
public:
    FairArguments(int argc, char** argv, int repetitions = 9) {
        bool interleaving = false;
        bool repeated = false;
        for (int i = 0; i < argc; ++i) {
            const std::string a = argv[i];
            interleaving =
                interleaving || a.rfind("--benchmark_enable_random_interleaving", 0) == 0;
            repeated = repeated || a.rfind("--benchmark_repetitions", 0) == 0;
            args_.push_back(a);
        }
        if (!interleaving) {
            args_.push_back("--benchmark_enable_random_interleaving=true");
        }
        if (!repeated) {
            args_.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
            args_.push_back("--benchmark_report_aggregates_only=true");
        }
        for (std::string& a : args_) {
            pointers_.push_back(a.data());
        }
        pointers_.push_back(nullptr);
        count_ = static_cast<int>(args_.size());
    }
    FairArguments(const FairArguments&) = delete;
    FairArguments& operator=(const FairArguments&) = delete;

    int& ArgumentCount() { return count_; }
    char** ArgumentValues() { return pointers_.data(); }

private:
    std::vector<std::string> args_;
    std::vector<char*> pointers_;
    int count_ = 0;
};

// Shows the runs as usual and keeps, per benchmark name (with its arguments), the median of its
// repetitions: real and CPU time per iteration and every counter. A run without repetitions
// stands for its own median.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    struct Median {
        double realTime = 0;  // in the benchmark's time unit
        double cpuTime = 0;
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single) {
                continue;
            }
            Median& m = medians[Name(run)];
            m.realTime = run.GetAdjustedRealTime();
            m.cpuTime = run.GetAdjustedCPUTime();
            for (const auto& [name, counter] : run.counters) {
                m.counters[name] = counter.value;
            }
        }
    }

    // The median of the named benchmark ("Name/arg1/arg2"); null when it did not run.
    const Median* Find(const std::string& name) const {
        const auto found = medians.find(name);
        return found == medians.end() ? nullptr : &found->second;
    }

    // theirs / ours of the median real times, or 0 when either did not run.
    double Ratio(const std::string& theirs, const std::string& ours) const {
        const Median* t = Find(theirs);
        const Median* o = Find(ours);
        return t != nullptr && o != nullptr && o->realTime > 0 ? t->realTime / o->realTime : 0.0;
    }

    std::map<std::string, Median> medians;

private:
    static std::string Name(const Run& run) {
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) {
            name += "/" + run.run_name.args;
        }
        return name;
    }
};

}  // namespace bench
