#pragma once
// The program in a real terminal: a tmux server of its own per test.

#include <chrono>
#include <functional>
#include <string>

#include "support/ansi_screen.h"
#include "support/temp_dir.h"

namespace briskole::testing {

bool tmuxAvailable();

class TmuxSession {
 public:
  // Starts `briskole args` in `dir` in a new rows x cols terminal; `before`
  // is shell text run first. When the program ends, its exit status and the
  // terminal's modes (stty -a) are kept; the pane stays open.
  TmuxSession(const std::string& dir, const std::string& args, int rows = 25, int cols = 80,
              const std::string& before = "");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names ("Enter", "Left", "C-c") or, with `literal`, text.
  void keys(const std::string& keys, bool literal = false);
  void type(const std::string& text) { keys(text, true); }
  std::string capture() const;
  AnsiScreen screen() const;
  // Cursor as tmux reports it, 1-based.
  void cursor(int& row, int& col) const;
  // Waits until `done` holds for the screen; false after `timeout`.
  bool waitFor(const std::function<bool(const AnsiScreen&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool waitForText(const std::string& utf8Text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits for the program to end and returns its exit status (-1 on timeout).
  int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  std::string sttyAfter() const;
  // The pid of the program (the pane's shell runs it as a child).
  std::string tmux(const std::string& arguments) const;

 private:
  std::string socket_;
  TempDir state_;
};

}  // namespace briskole::testing
