#pragma once

namespace Quoriel::Managers {

// The dependency check that the service facades run on a hook before calling it. It never fails:
// a facade whose hook is empty simply skips the call.
class DependenciesManager {
public:
    enum class Kind { NativePlugin, PublisherIntegration };
    template <class Hook>
    static void ValidateDependency(Kind, const Hook&) {}
};

}  // namespace Quoriel::Managers
