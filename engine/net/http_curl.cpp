/*
 * Runs HTTPS requests side by side on one curl multi handle. Send takes a free slot, sets up its
 * easy handle and adds it to the multi handle; Poll, which joins the player loop at the first
 * accepted address, lets curl work, then takes finished slots out and runs their completions.
 * Cancel and CancelAll take a slot out without running its completion. The slots, the multi handle
 * and the in-flight count live in one NetState made at first use and guarded by no lock, so the
 * calls belong on one thread.
 */
#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/player_loop.h"
#include "engine/core/cut_text.h"
#include "engine/core/log.h"
#include "engine/net/http.h"

namespace engine {

namespace {

constexpr long kConnectionsPerHost = 6;

// One reusable transfer. curl holds the slot's address and its error buffer while the transfer
// runs, so a slot must stay where it is in memory. The generation starts at 1 because 0 marks a
// null id.
struct Slot {
    CURL* easy = nullptr;
    uint32_t generation = 1;
    bool busy = false;
    Http::Completion completion;
    HttpResponse response;
    size_t maxBodyBytes = 0;
    char errorText[CURL_ERROR_SIZE] = {};
};

// Returns the full chunk size even when part of it is dropped: curl takes another count as a write
// error and fails the transfer. With a limit of 10 and two chunks of 8 bytes, the body keeps 8 + 2
// and the length reaches 16.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* slot = static_cast<Slot*>(user);
    const size_t bytes = size * count;
    HttpResponse& response = slot->response;
    if (response.body.size() < slot->maxBodyBytes) {
        response.body.append(data, std::min(bytes, slot->maxBodyBytes - response.body.size()));
    }
    response.length += bytes;
    return bytes;
}

class HttpSystem final : public LoopSystem {
public:
    void AfterInput() override { Http::Poll(); }
    void Quitting() override { Http::CancelAll(); }
};

struct NetState {
    CURLM* multi = nullptr;
    // Slots are kept by pointer: a completion may start a new request, which may add a slot.
    std::vector<std::unique_ptr<Slot>> slots;
    size_t inFlight = 0;
    curl_slist* emptyBody = nullptr;
    HttpSystem system;
    bool joinedLoop = false;

    NetState() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        // A burst of requests to one host opens a few connections and queues the rest for them,
        // so one frame never pays for dozens of TLS handshakes at once.
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
        // Methods that normally carry a body say that this one has none; without the length a
        // server would wait for the body until the connection closes.
        emptyBody = curl_slist_append(nullptr, "Content-Length: 0");
    }
    // Busy easy handles leave the multi handle before they are freed, and the header list goes
    // after them, since their options may still point to it.
    ~NetState() {
        if (joinedLoop) {
            PlayerLoop::RemoveSystem(system);
        }
        for (auto& slot : slots) {
            if (slot->busy) {
                curl_multi_remove_handle(multi, slot->easy);
            }
            curl_easy_cleanup(slot->easy);
        }
        curl_slist_free_all(emptyBody);
        curl_multi_cleanup(multi);
        curl_global_cleanup();
    }
};

NetState& State() {
    static NetState state;
    return state;
}

// An id matches only while its slot is busy with that same request: once the request of id {0, 1}
// ends, slot 0 moves to generation 2 and the id is stale.
Slot* Find(HttpRequestId id) {
    NetState& s = State();
    if (id.IsNull() || id.index >= s.slots.size()) {
        return nullptr;
    }
    Slot* slot = s.slots[id.index].get();
    return slot->busy && slot->generation == id.generation ? slot : nullptr;
}

// Expects a busy slot, or the in-flight count would drop twice. The completion stays in the slot
// for the caller to move out or drop.
void Release(Slot& slot) {
    NetState& s = State();
    curl_multi_remove_handle(s.multi, slot.easy);
    slot.busy = false;
    ++slot.generation;
    --s.inFlight;
}

bool BodyExpected(std::string_view method) {
    return method == "PUT" || method == "POST" || method == "PATCH";
}

}  // namespace

bool Http::IsValidUrl(std::string_view url) {
    State();  // curl's global initialisation
    CURLU* parsed = curl_url();
    bool ok = curl_url_set(parsed, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK;
    if (ok) {
        // curl allocates both strings; they start as null so that freeing them is harmless when a
        // lookup fails.
        char* scheme = nullptr;
        char* host = nullptr;
        ok = curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
             curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
             std::strcmp(scheme, "https") == 0 && host[0] != '\0';
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return ok;
}

HttpRequestId Http::Send(std::string_view method, std::string_view url, const HttpOptions& options,
                         Completion completion) {
    if (!IsValidUrl(url)) {
        Log::Warning("Not an https address: {}", CutText(url, 200));
        return {};
    }
    if (url.size() > maxUrlBytes) {
        Log::Warning("An address of {} bytes is longer than the {} a server takes: {}", url.size(),
                     maxUrlBytes, CutText(url, 200));
        return {};
    }
    NetState& s = State();
    if (!s.joinedLoop) {
        PlayerLoop::AddSystem(s.system);
        s.joinedLoop = true;
    }

    uint32_t index = 0;
    while (index < s.slots.size() && s.slots[index]->busy) {
        ++index;
    }
    if (index == s.slots.size()) {
        s.slots.push_back(std::make_unique<Slot>());
        s.slots.back()->easy = curl_easy_init();
    }
    Slot& slot = *s.slots[index];
    CURL* easy = slot.easy;
    // The handle is reused, so options of its last request, such as NOBODY or a CA file, must not
    // carry over.
    curl_easy_reset(easy);
    slot.response.received = false;
    slot.response.status = 0;
    slot.response.body.clear();
    slot.response.length = 0;
    slot.maxBodyBytes = options.maxBodyBytes;
    slot.response.error.clear();
    slot.errorText[0] = '\0';
    slot.completion = std::move(completion);

    const std::string methodName(method);
    // curl copies string options, so the temporary may go after the call.
    curl_easy_setopt(easy, CURLOPT_URL, std::string(url).c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caBundlePath.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.caBundlePath.c_str());
    }
    // 0 would mean no time-out, and a value past long's range is undefined: keep to 1 ms..1 h.
    const float timeoutMs = std::isfinite(options.timeout) ? options.timeout * 1000.0f : 0.0f;
    // 10 seconds become 10000; zero, negative, infinite and NaN values end at 1 ms.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::clamp(timeoutMs, 1.0f, 3600000.0f)));
    // Keeps curl from using signals for time-outs, which would act on the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (methodName == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (methodName == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, methodName.c_str());
        if (BodyExpected(methodName)) {
            // curl keeps only the pointer to a header list, so the requests share the one that
            // NetState owns.
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, s.emptyBody);
        }
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &slot);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, slot.errorText);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &slot);

    if (curl_multi_add_handle(s.multi, easy) != CURLM_OK) {
        Log::Warning("The request to {} could not be started", url);
        // The slot was not marked busy, so the next Send can take it.
        slot.completion = nullptr;
        return {};
    }
    slot.busy = true;
    ++s.inFlight;
    return {index, slot.generation};
}

void Http::Cancel(HttpRequestId id) {
    if (Slot* slot = Find(id)) {
        Release(*slot);
        slot->completion = nullptr;
    }
}

void Http::CancelAll() {
    NetState& s = State();
    for (auto& slot : s.slots) {
        if (slot->busy) {
            Release(*slot);
            slot->completion = nullptr;
        }
    }
}

size_t Http::InFlight() {
    return State().inFlight;
}

void Http::Poll() {
    NetState& s = State();
    if (s.inFlight == 0) {
        return;
    }
    int running = 0;
    curl_multi_perform(s.multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(s.multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        char* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        auto* slot = reinterpret_cast<Slot*>(owner);
        if (slot == nullptr || !slot->busy) {
            continue;
        }
        // Copied now: Release takes the handle out of the multi handle, after which the message is
        // no longer valid.
        const CURLcode result = message->data.result;
        HttpResponse& response = slot->response;
        if (result == CURLE_OK) {
            response.received = true;
            curl_easy_getinfo(slot->easy, CURLINFO_RESPONSE_CODE, &response.status);
        } else {
            response.error =
                slot->errorText[0] != '\0' ? slot->errorText : curl_easy_strerror(result);
        }
        // The slot is free before the completion runs, so the completion may send again.
        Completion completion = std::move(slot->completion);
        slot->completion = nullptr;
        // Moved out because a Send inside the completion may refill this slot's response.
        HttpResponse delivered = std::move(response);
        Release(*slot);
        if (completion) {
            // An exception from one completion is logged here, so the other finished requests are
            // still delivered.
            try {
                completion(delivered);
            } catch (...) {
                Log::Unhandled("The completion of a web request", std::current_exception());
            }
        }
    }
}

}  // namespace engine
