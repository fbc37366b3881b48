#pragma once

#include "appframe/exception.h"

namespace Quoriel {

// An operation this platform or build does not support.
class NotImplementedException : public Exception {
public:
    NotImplementedException() : Exception("The method or operation is not implemented.") {}
};

// An operation that needs something that is not there (a service slot nobody filled).
class InvalidOperationException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace Quoriel
