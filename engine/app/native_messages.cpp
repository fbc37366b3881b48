/*
 * Passes messages from any thread to the scene through a pair of vectors. Send appends to
 * `pending` under the mutex; Deliver swaps the vectors and works through its batch unlocked.
 */
#include "engine/app/native_messages.h"

#include <mutex>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
struct Message {
    std::string object, method, argument;
};
struct Queue {
    std::mutex mutex;
    std::vector<Message> pending;
    std::vector<Message> delivering;
};
Queue& Q() {
    static Queue q;
    return q;
}
}  // namespace

void NativeMessages::Send(std::string objectName, std::string method, std::string argument) {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.pending.push_back({std::move(objectName), std::move(method), std::move(argument)});
}

int NativeMessages::Deliver() {
    Queue& q = Q();
    {
        std::lock_guard lock(q.mutex);
        if (q.pending.empty()) {
            return 0;
        }
        q.delivering.swap(q.pending);
    }
    int count = 0;
    // The lock is released by now, so a receiver may call Send without a deadlock; its message
    // waits in `pending` for the next Deliver.
    for (const Message& m : q.delivering) {
        if (Scene::Active().SendMessage(m.object, m.method, m.argument)) {
            ++count;
        } else {
            Log::Warning("Native message {} to '{}' has no receiver", m.method, m.object);
        }
    }
    // Keeps the capacity, which the next swap hands back to the senders.
    q.delivering.clear();
    return count;
}

void NativeMessages::Clear() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.pending.clear();
}

}  // namespace engine
