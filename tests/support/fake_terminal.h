#pragma once
// A scripted terminal for testing the console without one: it hands out
// the bytes and events of its script in order, reports a size a test can
// change, and records everything the console does to it. It shows the
// screen as the POSIX terminal does, with the renderer's bytes.

#include <string>
#include <string_view>
#include <vector>

#include "console/renderer.h"
#include "console/terminal.h"

namespace briskole::testing {

class FakeTerminal : public TerminalIo {
 public:
  // Output a terminal or not (plain mode); input typed or piped.
  explicit FakeTerminal(bool outputTerminal = true, bool inputTerminal = true)
      : outputTerminal_(outputTerminal), inputTerminal_(inputTerminal) {}

  // What readByte hands out, in this order; past the end it says kEnd.
  FakeTerminal& type(std::string_view bytes);
  // kTimeout, kEnd, kInterrupted or kRedraw.
  FakeTerminal& then(int event);
  // The size changes when the script gets here, between two reads.
  FakeTerminal& resize(int rows, int cols);
  // From now on, writes to standard output fail as on a full disk.
  void loseOutput() { outputFails_ = true; }

  // Every write to standard output, one string each; and all of standard error.
  const std::vector<std::string>& writes() const { return writes_; }
  const std::string& err() const { return err_; }
  // "raw", "cooked" and "suspend", in the order they happened.
  const std::vector<std::string>& calls() const { return calls_; }

  bool outputIsTerminal() override { return outputTerminal_; }
  bool inputIsTerminal() override { return inputTerminal_; }
  void size(int& rows, int& cols) override;
  void show(const ScreenModel& model, bool last) override;
  void writeOut(std::string_view bytes) override;
  void writeErr(std::string_view bytes) override;
  void enterRaw() override { calls_.push_back("raw"); }
  void leaveRaw() override { calls_.push_back("cooked"); }
  void suspend() override { calls_.push_back("suspend"); }
  int readByte(int timeoutMs) override;

 private:
  Renderer renderer_;
  struct Step {
    enum Kind { byte, event, resize } kind;
    int value = 0;
    int rows = 0;
    int cols = 0;
  };

  bool outputTerminal_;
  bool inputTerminal_;
  int rows_ = 25;
  int cols_ = 80;
  bool outputFails_ = false;
  std::vector<Step> script_;
  std::size_t next_ = 0;
  std::vector<std::string> writes_;
  std::string err_;
  std::vector<std::string> calls_;
};

}  // namespace briskole::testing
