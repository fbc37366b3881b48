#pragma once

#include <yaml-cpp/yaml.h>

#include <string>
#include <vector>

namespace engine {

// Reads and parses YAML files on worker threads ahead of the main thread's need for them, so
// that start-up overlaps parsing with what else it waits for (the window, the GL driver). Only
// the text and the parsed document are made there; every engine object is still built on the
// main thread, from the document it takes back. Internal to the resource store.
namespace YamlPrefetch {

struct Parsed {
    bool read = false;    // the file could be read
    bool parsed = false;  // and is valid YAML: `document` holds it
    std::string text;
    YAML::Node document;
    std::string error;  // why not read, or the parser's message when not parsed
    int errorLine = 0;  // 1-based
};

// Files are named as the resource store's source names them ("Settings/settings.yaml") and read
// through it.

// The whole file; false with `error` when it cannot be read.
bool ReadText(const std::string& file, std::string& text, std::string& error);
// Reads and parses `file` now: the work of one worker, also done by the main thread itself when
// it gets to a file first.
Parsed ReadAndParse(const std::string& file);

// Starts up to `threads` workers on `files`, in their order. Earlier prefetches still running go
// on; a file already given is not given twice.
void Start(std::vector<std::string> files, unsigned threads);
// True with the result when `file` was given to Start and not yet taken: waits for a worker that
// is parsing it. A file no worker has begun yet is left to the caller (false), which is faster
// than waiting in line.
bool Take(const std::string& file, Parsed& out);
// The result for `file` without taking it: parsed now when no worker has it, waited for when one
// is parsing it. Kept for a later Take (the reference lasts until then, or until Stop).
const Parsed& Peek(const std::string& file);
// Whether `file` was given to Start (or peeked at) and not yet taken.
bool Given(const std::string& file);
// Waits for the workers and drops what was not taken.
void Stop();
// Files given and not yet taken (for tests).
size_t Pending();

}  // namespace YamlPrefetch

}  // namespace engine
