#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace engine {

// Hands the latest value from one producer thread to one consumer thread without locks: the
// producer fills its buffer and publishes it; the consumer always reads the most recent complete
// one. Neither waits for the other, and nothing is copied.
template <class T>
class TripleBuffer {
public:
    // Producer side: the buffer to fill (it holds what was written two publications ago).
    T& Back() { return buffers_[back_]; }
    void Publish() {
        const uint8_t old =
            middle_.exchange(static_cast<uint8_t>(back_ | kFresh), std::memory_order_acq_rel);
        back_ = old & kIndex;
    }

    // Consumer side: the latest published buffer (the previous one if nothing new came).
    const T& Latest() {
        if ((middle_.load(std::memory_order_acquire) & kFresh) != 0) {
            const uint8_t old = middle_.exchange(front_, std::memory_order_acq_rel);
            front_ = old & kIndex;
        }
        return buffers_[front_];
    }

private:
    static constexpr uint8_t kIndex = 3;
    static constexpr uint8_t kFresh = 4;

    std::array<T, 3> buffers_{};
    uint8_t back_ = 0;
    std::atomic<uint8_t> middle_{1};
    uint8_t front_ = 2;
};

}  // namespace engine
