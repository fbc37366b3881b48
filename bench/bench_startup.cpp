// Start to first frame: the game against the least program that shows one (startup_minimal: the
// same SDL window and GL context, one clear and one swap). Each run starts the program as a new
// process and times it until the program says its first frame is shown; the process then ends
// untimed. Start to menu: the game again, timed until its boot has gone through its list and the
// menu comes (the event ApplicationStarted); that process is then stopped. The game opens its
// window only on a display: without one, the benchmark runs itself again under a virtual X server
// (xvfb-run, from the setup's packages). Both game runs are also timed on a copy of the game's
// files with only its first five levels, to show what the number of levels costs the start.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"

extern char** environ;

namespace {

constexpr const char* kFirstFrame = "first frame shown";
constexpr const char* kMenu = "event ApplicationStarted";

struct Run {
    std::vector<std::string> argv;
    const char* marker;
    bool stopAtMarker;  // the rest of the run is of no interest: stop the process there
};

// Seconds from the start of the run until it prints its marker; negative when it never does.
double TimeToMarker(const Run& run) {
    const std::vector<std::string>& argv = run.argv;
    int out[2];
    if (pipe(out) != 0) {
        return -1.0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    double seconds = -1.0;
    if (spawned == 0) {
        std::string seen;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
            seen.append(buffer, static_cast<size_t>(n));
            if (seconds < 0.0 && seen.find(run.marker) != std::string::npos) {
                seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (run.stopAtMarker) {
                    kill(pid, SIGTERM);
                }
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return seconds;
}

void Startup(benchmark::State& state, Run run) {
    for (auto _ : state) {
        const double seconds = TimeToMarker(run);
        if (seconds < 0.0) {
            state.SkipWithError((run.argv[0] + " never said '" + run.marker + "'").c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// A copy of the game's files under `to` with only the first `levels` levels (their data and
// templates); false when it cannot be made.
bool CopyWithLevels(const std::filesystem::path& to, int levels) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(to, ec);
    fs::copy(FLOSS_ASSETS_DIR, to, fs::copy_options::recursive, ec);
    if (ec) {
        return false;
    }
    for (const char* folder : {"LevelData", "Prefabs/Levels"}) {
        for (const fs::directory_entry& e : fs::directory_iterator(to / folder, ec)) {
            // level.data.NNN.yaml and level.NNN.yaml: the number is the name's last part but one.
            const std::string stem = e.path().stem().string();
            const size_t dot = stem.rfind('.');
            if (dot != std::string::npos && std::atoi(stem.c_str() + dot + 1) >= levels) {
                fs::remove(e.path(), ec);
            }
        }
    }
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::vector<char*> again = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
        for (int i = 0; i < argc; ++i) {
            again.push_back(argv[i]);
        }
        again.push_back(nullptr);
        execvp("xvfb-run", again.data());
        std::fprintf(stderr, "bench_startup: no display, and xvfb-run cannot start\n");
        return 1;
    }
    const std::string data = "/tmp/flossrun-bench-startup-" + std::to_string(getpid());
    const std::string five = data + "-five-levels";
    if (!CopyWithLevels(five, 5)) {
        std::fprintf(stderr, "bench_startup: the copy of the game's files cannot be made\n");
        return 1;
    }
    const Run runs[] = {
        {{FLOSS_STARTUP_MINIMAL}, kFirstFrame, false},
        {{FLOSS_FLOSSRUN, "--frames", "1", "--data-dir", data}, kFirstFrame, false},
        // The frame limit only ends a run whose boot never finishes.
        {{FLOSS_FLOSSRUN, "--frames", "2000", "--data-dir", data}, kMenu, true},
        {{FLOSS_FLOSSRUN, "--frames", "1", "--data-dir", data, "--assets", five},
         kFirstFrame,
         false},
        {{FLOSS_FLOSSRUN, "--frames", "2000", "--data-dir", data, "--assets", five}, kMenu, true},
    };
    const char* names[] = {"Startup/Minimal", "Startup/Floss", "Startup/FlossMenu",
                           "Startup/FlossFiveLevels", "Startup/FlossMenuFiveLevels"};
    for (int i = 0; i < 5; ++i) {
        benchmark::RegisterBenchmark(names[i], Startup, runs[i])
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    bench::FairArguments args(argc, argv);
    benchmark::Initialize(&args.ArgumentCount(), args.ArgumentValues());
    if (benchmark::ReportUnrecognizedArguments(args.ArgumentCount(), args.ArgumentValues())) {
        return 1;
    }
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ratio = reporter.Ratio("Startup/Floss", "Startup/Minimal");
    if (ratio > 0.0) {
        std::printf(
            "\nstart to first frame, game / minimal SDL program: %.2f (goal <= 1.50; medians of "
            "interleaved repetitions; display %s)\n",
            ratio, std::getenv("DISPLAY"));
    }
    const double menu = reporter.Ratio("Startup/FlossMenu", "Startup/Floss");
    if (menu > 0.0) {
        std::printf(
            "start to menu / start to first frame, the game: %.2f (goal <= 3.00); start to menu / "
            "the minimal program's first frame: %.2f\n",
            menu, reporter.Ratio("Startup/FlossMenu", "Startup/Minimal"));
    }
    const double levels = reporter.Ratio("Startup/Floss", "Startup/FlossFiveLevels");
    if (levels > 0.0) {
        std::printf(
            "all levels / five levels: start to first frame %.2f, start to menu %.2f (goal: "
            "about 1)\n",
            levels, reporter.Ratio("Startup/FlossMenu", "Startup/FlossMenuFiveLevels"));
    }
    std::system(("rm -rf " + data + " " + five).c_str());
    return 0;
}
