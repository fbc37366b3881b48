#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace engine {

// One input happening, in screen pixels with the origin at the bottom left.
struct InputEvent {
    enum class Kind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp };
    Kind kind = Kind::PointerMove;
    glm::vec2 position{0.0f};
    int touchId = 0;  // which finger; 0 for the mouse
    int key = 0;      // for key events: one of the Key values
};

enum class Key { Space = 1, Escape = 2, Back = 3 };

// The pointer as game code sees it for the current frame.
struct PointerState {
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};  // movement since the previous frame
    bool held = false;      // down now
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
};

// Where a frame's input events come from: the window backend, or a script in tests and demos.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events of frame `frame` (counting from 1) to `out`.
    virtual void Poll(long frame, std::vector<InputEvent>& out) = 0;
};

// Input events given in advance, by frame number: tests, the headless demo, replays.
class ScriptedInput final : public InputSource {
public:
    ScriptedInput& At(long frame, InputEvent event);
    ScriptedInput& Press(long frame, glm::vec2 position);
    ScriptedInput& Release(long frame, glm::vec2 position);
    ScriptedInput& Move(long frame, glm::vec2 position);
    void Poll(long frame, std::vector<InputEvent>& out) override;

private:
    struct Timed {
        long frame;
        InputEvent event;
    };
    std::vector<Timed> events_;  // kept sorted by frame, stable for equal frames
};

// The current frame's input state. With multi-touch off only the first finger counts.
class Input {
public:
    static const PointerState& Pointer() { return pointer_; }
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool MultiTouchEnabled() { return multiTouch_; }
    static void SetMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }
    static int TouchCount() { return touchCount_; }
    static glm::vec3 GyroRotationRate() { return gyroRate_; }
    static void SetGyroRotationRate(const glm::vec3& rate) { gyroRate_ = rate; }
    // Whether the platform reports the gyroscope (off where there is none, as on desktop).
    static bool GyroEnabled() { return gyroEnabled_; }
    static void SetGyroEnabled(bool enabled) { gyroEnabled_ = enabled; }
    // Events of this frame in arrival order (for pointer-event routing).
    static const std::vector<InputEvent>& FrameEvents() { return frameEvents_; }

    // Driven by the player loop: clears the per-frame flags, then applies this frame's events.
    static void BeginFrame();
    static void Apply(const InputEvent& event);
    static std::vector<InputEvent>& PendingEvents() { return frameEvents_; }
    static void Reset();

private:
    static inline PointerState pointer_{};
    static inline glm::vec2 lastPosition_{0.0f};
    static inline bool multiTouch_ = true;
    static inline int touchCount_ = 0;
    static inline int primaryTouch_ = -1;
    static inline glm::vec3 gyroRate_{0.0f};
    static inline bool gyroEnabled_ = false;
    static inline unsigned keysHeld_ = 0;
    static inline unsigned keysDown_ = 0;
    static inline std::vector<InputEvent> frameEvents_{};
};

}  // namespace engine
