// The native messages the "events" object receives: the input is the method name, a newline and
// the argument. A message either raises its event, is ignored, or is refused with the
// framework's own error.

#include <string>

#include "appframe/events.h"
#include "appframe/events_receiver.h"
#include "appframe/exception.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    static engine::Weak<Quoriel::Events::Receiver> receiver;
    if (!receiver) {
        receiver = &engine::Scene::Active()
                        .CreateObject("events")
                        .AddComponent<Quoriel::Events::Receiver>();
    }
    const std::string_view input = fuzz::Text(data, size);
    const size_t newline = input.find('\n');
    const std::string_view method = input.substr(0, newline);
    const std::string argument(newline == std::string_view::npos ? std::string_view()
                                                                 : input.substr(newline + 1));
    try {
        receiver->OnMessage(method, argument);
    } catch (const Quoriel::Exception&) {
    }
    return 0;
}
