#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// How requests are made. Peer certificates and host names are always verified.
struct HttpOptions {
    std::string caBundlePath;  // PEM file of the trusted roots; empty: the system's store
    float timeout = 10.0f;     // seconds for the whole request, connection included (1 ms to 1 h)
    // Bytes of the body kept; the rest is read and counted, not kept, so a huge answer costs
    // no memory and the caller still learns its length.
    size_t maxBodyBytes = 1u << 20;
};

// The outcome of one request. `received` is true when a response arrived and its body was read,
// whatever its status; otherwise `error` says why not (no connection, refused certificate,
// time-out) and `body` holds what arrived before the failure. `body` holds at most the options'
// `maxBodyBytes`; `length` is the length of the whole body as it arrived.
struct HttpResponse {
    bool received = false;
    long status = 0;
    std::string body;
    size_t length = 0;
    std::string error;

    bool BodyCut() const { return length > body.size(); }
};

struct HttpRequestId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return generation == 0; }
};

// HTTPS requests without a body, many at once, none blocking a frame: the transfers advance and
// complete while the player loop polls them, once per frame after the input. Completions run on
// the main thread, between frames; a request still in flight when the application quits is
// cancelled without its completion. Request slots are reused, so a steady stream of requests
// creates no new transfer objects.
class Http {
public:
    using Completion = std::function<void(HttpResponse& response)>;

    // The longest address sent: what common servers take on a request line. A longer one would
    // be refused by the server with an answer that reads as anything but the reason.
    static constexpr size_t maxUrlBytes = 8192;

    // Starts a request with the method named (GET, PUT, PATCH...). Returns a null id, and never
    // calls `completion`, when the address is not an absolute https address or is longer than
    // `maxUrlBytes`.
    static HttpRequestId Send(std::string_view method, std::string_view url,
                              const HttpOptions& options, Completion completion);
    // Whether `url` parses as an absolute https address with a host.
    static bool IsValidUrl(std::string_view url);

    // Drops a request; its completion is not called. Stale ids are ignored.
    static void Cancel(HttpRequestId id);
    static void CancelAll();
    static size_t InFlight();

    // Advances the transfers without waiting and delivers the completed ones. The loop system
    // calls it each frame; tests and tools without a loop may call it themselves.
    static void Poll();
};

}  // namespace engine
