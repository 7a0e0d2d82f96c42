#pragma once
// The program in a real terminal: a tmux server of its own per test.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/ansi_screen.h"
#include "support/temp_dir.h"

namespace briskole::testing {

bool tmuxAvailable();

class TmuxSession {
 public:
  // Starts the program with `args`, each one word of its command line, in
  // `dir` in a new rows x cols terminal. When the program ends, its exit
  // status and the terminal's modes (stty -a) are kept; the pane stays open.
  // The server's socket lives in the session's own temporary directory.
  TmuxSession(const std::string& dir, const std::vector<std::string>& args, int rows = 25, int cols = 80);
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
  // Runs the tmux command `arguments` (shell words, quoted by the caller) on
  // this session's server and returns its output; throws when it fails.
  std::string tmux(const std::string& arguments) const;

 private:
  TempDir state_;  // the socket, and the exit status and modes the pane leaves
  std::string socket_;
};

}  // namespace briskole::testing
