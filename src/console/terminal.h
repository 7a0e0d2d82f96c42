#pragma once
// The program's standard input, output and error as the console uses them.
// The POSIX implementation lives in terminal_posix.cpp, the Windows one in
// terminal_win32.cpp; tests use fakes.

#include <memory>
#include <string_view>

#include "console/screen_model.h"

namespace briskole {

class TerminalIo {
 public:
  virtual ~TerminalIo() = default;

  // Standard output is a terminal that understands escape sequences.
  virtual bool outputIsTerminal() = 0;
  virtual bool inputIsTerminal() = 0;
  // The terminal's size; 0 x 0 when it can not be told.
  virtual void size(int& rows, int& cols) = 0;

  // A terminal that draws character cells itself (the Windows console)
  // brings its screen up to `model` and returns true; false means the
  // console sends the renderer's escape sequences through writeOut.
  virtual bool drawCells(const ScreenModel& model) { (void)model; return false; }

  // Each call is one write; a failure throws Failure.
  virtual void writeOut(std::string_view bytes) = 0;
  virtual void writeErr(std::string_view bytes) = 0;

  // Raw mode for line editing; leaveRaw restores the modes found.
  virtual void enterRaw() = 0;
  virtual void leaveRaw() = 0;

  static constexpr int kTimeout = -1;
  static constexpr int kEnd = -2;
  static constexpr int kInterrupted = -3;
  // The next input byte, or kTimeout after `timeoutMs` (never when negative),
  // kEnd at the end of input, kInterrupted after SIGINT. Read errors fail.
  virtual int readByte(int timeoutMs) = 0;
};

// Standard input, output and error of this process.
std::unique_ptr<TerminalIo> makePosixTerminal();

// Standard input, output and error of this process, on the system the
// program was built for (terminal_posix.cpp or terminal_win32.cpp).
std::unique_ptr<TerminalIo> makeTerminal();

}  // namespace briskole
