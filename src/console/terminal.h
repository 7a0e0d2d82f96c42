#pragma once
// The program's standard input, output and error as the console uses them.
// The POSIX implementation lives in terminal_posix.cpp, the Windows one in
// terminal_win32.cpp; tests use fakes.

#include <memory>
#include <string_view>

#include "base/text_charset.h"
#include "console/screen_model.h"

namespace briskole {

// Shows the cursor and turns autowrap back on: the end of every refresh, and
// what a terminal is given back with when the program stops or dies.
inline constexpr std::string_view kRestoreSequence = "\x1b[?7h\x1b[?25h";
// Selects the terminal's own default colours, for whatever the shell shows
// after the program.
inline constexpr std::string_view kDefaultColours = "\x1b[0m";

class TerminalIo {
 public:
  virtual ~TerminalIo() = default;

  // Standard output is a terminal that understands escape sequences.
  virtual bool outputIsTerminal() = 0;
  virtual bool inputIsTerminal() = 0;
  // The terminal's size; 0 x 0 when it can not be told.
  virtual void size(int& rows, int& cols) = 0;

  // Brings the screen up to `model`, drawing only the cells that changed
  // since the last call, and leaves the cursor at the model's, visible.
  // With `last` the program is done with the screen: a terminal whose
  // colours the drawing changed is given its own back. A failure throws
  // Failure.
  virtual void show(const ScreenModel& model, bool last) = 0;

  // The bytes that show() sends for the cells' glyphs: UTF-8 (the default)
  // or CP437. A terminal that draws cells itself has no use for it.
  virtual void setCharset(Charset) {}

  // Each call is one write; a failure throws Failure.
  virtual void writeOut(std::string_view bytes) = 0;
  virtual void writeErr(std::string_view bytes) = 0;

  // Raw mode for line editing; leaveRaw restores the modes found.
  virtual void enterRaw() = 0;
  virtual void leaveRaw() = 0;
  // Ctrl-Z: gives the terminal back and stops the program as the shell's
  // job control does; returns once the program is continued, in the modes it
  // had. Where there is no job control it does nothing.
  virtual void suspend() {}

  static constexpr int kTimeout = -1;
  static constexpr int kEnd = -2;
  static constexpr int kInterrupted = -3;
  static constexpr int kRedraw = -4;
  // The next input byte, or kTimeout after `timeoutMs` (never when negative),
  // kEnd at the end of input, kInterrupted after SIGINT, kRedraw when the
  // terminal no longer shows what was drawn (its size changed, or the
  // program was continued after a stop; the next show() draws every cell).
  // Read errors fail.
  virtual int readByte(int timeoutMs) = 0;
};

// Standard input, output and error of this process, on the system the
// program was built for (terminal_posix.cpp or terminal_win32.cpp).
std::unique_ptr<TerminalIo> makeTerminal();

}  // namespace briskole
