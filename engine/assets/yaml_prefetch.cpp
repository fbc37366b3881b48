#include "engine/assets/yaml_prefetch.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/assets/resources.h"

namespace engine::YamlPrefetch {

namespace {

struct Entry {
    enum class State { Waiting, Parsing, Done } state = State::Waiting;
    Parsed result;
};

struct Workers {
    std::mutex mutex;
    std::condition_variable done;
    std::map<std::string, Entry> entries;  // by the file's path
    std::vector<std::string> queue;        // in the order given
    size_t next = 0;
    unsigned active = 0;  // workers still taking files
    std::vector<std::thread> threads;

    // Destroying a std::thread that is still joinable ends the program, so the workers are joined
    // before the members go.
    ~Workers() { Join(); }

    void Join() {
        // The threads are moved out and joined without the lock, because workers need it to store
        // their result and leave.
        std::vector<std::thread> running;
        {
            std::lock_guard lock(mutex);
            running.swap(threads);
            next = queue.size();  // nothing more is begun
        }
        for (std::thread& t : running) {
            t.join();
        }
    }

    void Work() {
        std::unique_lock lock(mutex);
        while (next < queue.size()) {
            // A copy, since Start may grow the queue while the lock is released.
            const std::string file = queue[next++];
            auto it = entries.find(file);
            if (it == entries.end() || it->second.state != Entry::State::Waiting) {
                continue;  // taken by the main thread meanwhile
            }
            it->second.state = Entry::State::Parsing;
            lock.unlock();
            Parsed result = ReadAndParse(file);
            lock.lock();
            // The entry stays while it is being parsed: Take waits for it, Stop joins first.
            Entry& entry = entries[file];
            entry.result = std::move(result);
            entry.state = Entry::State::Done;
            // One condition serves all entries, so every waiter is woken to check its own.
            done.notify_all();
        }
        // The lock is still the one under which the queue was found empty, so Start either adds
        // its files in time for this loop or sees one worker fewer and starts another.
        --active;
    }
};

Workers& GetWorkers() {
    static Workers workers;
    return workers;
}

}  // namespace

bool ReadText(const std::string& file, std::string& text, std::string& error) {
    return Resources::Source().Read(file, text, error);
}

Parsed ReadAndParse(const std::string& file) {
    Parsed out;
    if (!ReadText(file, out.text, out.error)) {
        return out;
    }
    out.read = true;
    try {
        out.document = YAML::Load(out.text);
        out.parsed = true;
    } catch (const YAML::Exception& e) {
        out.error = e.msg;
        out.errorLine = e.mark.line + 1;
    }
    return out;
}

void Start(std::vector<std::string> files, unsigned threads) {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads to spare: files are parsed as they are loaded.
    (void)files;
    (void)threads;
#else
    Workers& w = GetWorkers();
    std::lock_guard lock(w.mutex);
    bool added = false;
    for (std::string& file : files) {
        std::string key = std::move(file);
        if (w.entries.emplace(key, Entry{}).second) {
            w.queue.push_back(std::move(key));
            added = true;
        }
    }
    if (!added) {
        return;
    }
    if (w.active == 0) {
        // Workers of earlier prefetches are past their last lock: join them rather than
        // keeping one finished thread for every later prefetch of a file or two.
        for (std::thread& t : w.threads) {
            t.join();
        }
        w.threads.clear();
    }
    while (w.active < threads) {
        ++w.active;
        w.threads.emplace_back([&w] { w.Work(); });
    }
#endif
}

bool Take(const std::string& file, Parsed& out) {
    Workers& w = GetWorkers();
    std::unique_lock lock(w.mutex);
    auto it = w.entries.find(file);
    if (it == w.entries.end()) {
        return false;
    }
    if (it->second.state == Entry::State::Waiting) {
        w.entries.erase(it);  // the caller parses it now
        return false;
    }
    w.done.wait(lock, [&] { return it->second.state == Entry::State::Done; });
    out = std::move(it->second.result);
    w.entries.erase(it);
    return true;
}

const Parsed& Peek(const std::string& file) {
    Workers& w = GetWorkers();
    const std::string& key = file;
    std::unique_lock lock(w.mutex);
    auto it = w.entries.find(key);
    if (it == w.entries.end() || it->second.state == Entry::State::Waiting) {
        it = w.entries.try_emplace(key).first;
        it->second.state = Entry::State::Parsing;  // no worker begins it now
        lock.unlock();
        Parsed result = ReadAndParse(file);
        lock.lock();
        it->second.result = std::move(result);
        it->second.state = Entry::State::Done;
        w.done.notify_all();
        return it->second.result;
    }
    w.done.wait(lock, [&] { return it->second.state == Entry::State::Done; });
    return it->second.result;
}

bool Given(const std::string& file) {
    Workers& w = GetWorkers();
    std::lock_guard lock(w.mutex);
    return w.entries.count(file) != 0;
}

void Stop() {
    Workers& w = GetWorkers();
    // Must come before the lock below, as Join takes the same mutex and the workers need it to
    // finish.
    w.Join();
    std::lock_guard lock(w.mutex);
    w.entries.clear();
    w.queue.clear();
    w.next = 0;
}

size_t Pending() {
    Workers& w = GetWorkers();
    std::lock_guard lock(w.mutex);
    return w.entries.size();
}

}  // namespace engine::YamlPrefetch
