#pragma once
// Holding back the signals that end a run from outside (interrupt,
// terminate, hang-up, quit and every other one whose default ends the
// program, but the faults) while files are being replaced, so that a run
// that is killed never leaves a temporary file or a half-updated set.

#include <string>
#include <string_view>

namespace briskole {

// While one of these lives, those signals are blocked; ones that arrive
// take effect when the outermost hold ends. Holds nest.
class HeldSignals {
 public:
  // `file` is named in the cause when the signals can not be held.
  explicit HeldSignals(std::string_view file);
  // Ends the hold if release() was not called, ignoring errors.
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  // Ends the hold; fails, naming no file, when the signals can not be let
  // through again.
  void release();

 private:
  bool held_ = true;
};

}  // namespace briskole
