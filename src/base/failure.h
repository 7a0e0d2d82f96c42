#pragma once
// The one way a failing operation reports: it throws Failure, and the
// mode's top level decides what the operator is shown. A Failure names
// what failed, so that the operator is told the real cause under the
// stage's fixed message.

#include <stdexcept>
#include <cstddef>
#include <string>
#include <string_view>

namespace briskole {

// The one exception type that carries a failure to the mode's top level.
// It holds the file (or directory) the operation was on, which may be
// empty, the operation ("open", "rename", ...) and the reason: the
// system's message, or the program's own words.
class Failure : public std::runtime_error {
 public:
  Failure(std::string file, std::string operation, std::string reason);

  const std::string& file() const { return file_; }
  const std::string& operation() const { return operation_; }
  const std::string& reason() const { return reason_; }
  // What the operator can do about it, where running CONFIG would not
  // help; may be empty.
  const std::string& fix() const { return fix_; }
  // The line shown under a trap's message: "<file>: <reason>", or the
  // reason alone when no file is named, then " (<fix>)" when there is one;
  // a file name longer than kQuotedMax bytes is cut there, with its length
  // said. what() gives the same text.
  std::string cause() const;
  // The same failure with `fix`, unless it has one already.
  Failure withFix(std::string fix) const;
  // The same failure, naming `file` when it names none yet.
  Failure inFile(const std::string& file) const;

 private:
  Failure(std::string file, std::string operation, std::string reason, std::string fix);

  std::string file_;
  std::string operation_;
  std::string reason_;
  std::string fix_;
};

// Runs `step` and returns what it returns; a failure in it that names no
// file is said to be about `file`, whose contents caused it.
template <typename Step>
auto withFile(const std::string& file, Step step) {
  try {
    return step();
  } catch (const Failure& failure) {
    throw failure.inFile(file);
  }
}

// At most this much of a value from a file is quoted in a cause.
inline constexpr std::size_t kQuotedMax = 200;

// `text` in double quotes for a cause; a longer one cut to kQuotedMax
// bytes, with its whole length said: "AAAA..." (65,530 bytes).
std::string quoted(std::string_view text);

// Never returns: throws Failure. (Views, so that a caller builds no
// string for a failure that does not come.)
[[noreturn]] void fail(std::string_view file, std::string_view operation, std::string_view reason);

// Never returns: throws Failure with the system's message for `error`, a
// POSIX error number (errno, or one of its E constants), as its reason.
[[noreturn]] void failSystem(std::string_view file, std::string_view operation, int error);

// The system's message for the POSIX error number `error`. On Windows the
// causes the program names itself (no such file, the file exists) read as
// Windows words them elsewhere.
std::string systemReason(int error);

}  // namespace briskole
