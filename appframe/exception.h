#pragma once

#include <stdexcept>

namespace Quoriel {

// The error the framework raises for the failures it names; the message is the text to report.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Quoriel

namespace Quoriel {

// A lookup by a key that is not there.
class KeyNotFoundException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace Quoriel

namespace Quoriel {

// A position outside a list.
class IndexOutOfRangeException : public Exception {
public:
    IndexOutOfRangeException()
        : Exception(
              "Index was out of range. Must be non-negative and less than the size of the "
              "collection. (Parameter 'index')") {}
};

}  // namespace Quoriel
