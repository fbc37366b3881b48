#pragma once

#include <cstdint>

namespace engine {

// Where a mesh or texture lives on the GPU, as the running backend sees it. A handle made by an
// earlier backend (another context) does not count: `owner` must match the backend's own number.
struct GpuHandle {
    uint32_t id = 0;
    uint32_t owner = 0;
    uint32_t uploadedVersion = 0;
};

// The running backend, told when a mesh or texture goes away so it can free its GPU copy.
class GpuResourceOwner {
public:
    virtual ~GpuResourceOwner() = default;
    virtual void ReleaseMesh(const GpuHandle& handle) = 0;
    virtual void ReleaseTexture(const GpuHandle& handle) = 0;

    static GpuResourceOwner* Current() { return current_; }
    static void SetCurrent(GpuResourceOwner* owner) { current_ = owner; }

private:
    static inline GpuResourceOwner* current_ = nullptr;
};

}  // namespace engine
