#pragma once
// The one way a failing operation reports: it throws Failure, and the
// mode's top level decides what the operator is shown.

#include <stdexcept>
#include <string>

namespace briskole {

// The one exception type that carries a failure to the mode's top level.
// `what()` is a short technical description, shown only when a handler fails.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Never returns: throws Failure.
[[noreturn]] inline void fail(const std::string& what) { throw Failure(what); }

}  // namespace briskole
