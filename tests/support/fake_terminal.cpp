/*
 * Plays a script of bytes, events and size changes to the console and records what the console
 * writes. The script is a queue that readByte uses up step by step. A frame is rendered for the
 * size the script has reached so far and goes out through writeOut, so loseOutput affects it too.
 */
#include "support/fake_terminal.h"

#include "base/failure.h"

namespace briskole::testing {

FakeTerminal& FakeTerminal::type(std::string_view bytes) {
  // The unsigned type keeps high bytes positive: 0xFF is queued as 255, not as -1.
  for (unsigned char b : bytes) script_.push_back({Step::byte, b});
  return *this;
}

FakeTerminal& FakeTerminal::then(int event) {
  script_.push_back({Step::event, event});
  return *this;
}

FakeTerminal& FakeTerminal::resize(int rows, int cols) {
  script_.push_back({Step::resize, 0, rows, cols});
  return *this;
}

void FakeTerminal::size(int& rows, int& cols) {
  rows = rows_;
  cols = cols_;
}

void FakeTerminal::show(const ScreenModel& model, bool last) {
  // A size of 0 or less falls back to the model's own.
  int rows = rows_ > 0 ? rows_ : ScreenModel::kRows;
  int cols = cols_ > 0 ? cols_ : ScreenModel::kCols;
  writeOut(renderer_.refresh(model, rows, cols) + (last ? std::string(kDefaultColours) : ""));
}

void FakeTerminal::writeOut(std::string_view bytes) {
  if (outputFails_) fail("standard output", "write", "No space left on device");
  writes_.emplace_back(bytes);
}

void FakeTerminal::writeErr(std::string_view bytes) { err_ += bytes; }

int FakeTerminal::readByte(int) {
  while (next_ < script_.size()) {
    const Step& step = script_[next_++];
    switch (step.kind) {
      case Step::byte: return step.value;
      case Step::event:
        if (step.value == kRedraw) renderer_.invalidate();
        return step.value;
      // A resize is not handed out; the loop goes on to the next step, or to kEnd when there is
      // none.
      case Step::resize:
        rows_ = step.rows;
        cols_ = step.cols;
        break;
    }
  }
  return kEnd;
}

}  // namespace briskole::testing
