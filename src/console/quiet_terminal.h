#pragma once
// Standard output silenced, for runs from cron and logoff scripts: the
// console goes plain and what it prints is dropped, while standard error
// (failures, notices) and standard input pass through.

#include "console/terminal.h"

namespace briskole {

class QuietTerminal : public TerminalIo {
 public:
  explicit QuietTerminal(TerminalIo& io) : io_(io) {}

  bool outputIsTerminal() override { return false; }
  bool inputIsTerminal() override { return io_.inputIsTerminal(); }
  void size(int& rows, int& cols) override { rows = cols = 0; }
  // Plain output only: there is no screen to draw.
  void show(const ScreenModel&, bool) override {}
  void writeOut(std::string_view bytes) override { (void)bytes; }
  void writeErr(std::string_view bytes) override { io_.writeErr(bytes); }
  void enterRaw() override { io_.enterRaw(); }
  void leaveRaw() override { io_.leaveRaw(); }
  int readByte(int timeoutMs) override { return io_.readByte(timeoutMs); }

 private:
  TerminalIo& io_;
};

}  // namespace briskole
