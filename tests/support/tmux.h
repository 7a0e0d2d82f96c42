#pragma once
// The program in a real terminal: a tmux server of its own per test.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
  // `before` are shell commands the pane runs first (`trap '' TERM`, as
  // nohup or cron leave a signal ignored).
  TmuxSession(const std::string& dir, const std::vector<std::string>& args, int rows = 25, int cols = 80,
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
  // Runs the tmux command `arguments` (shell words, quoted by the caller) on
  // this session's server and returns its output; throws when it fails.
  std::string tmux(const std::string& arguments) const;

  // The pane's terminal device.
  std::string paneTty() const;
  // The pid of the program the pane's shell runs.
  std::string programPid() const;
  // Replaces the program in the pane with an interactive shell with job
  // control in `dir`, in which the test types command lines as the
  // operator would.
  void startShell(const std::string& dir);
  void typeLine(const std::string& line);
  // Waits until the cursor is at (row, col), 1-based.
  bool waitForCursor(int row, int col) const;
  // The whole history of the pane, wrapped lines joined, trailing blanks
  // dropped. wine draws a console's own wrap as separate lines: for the
  // Windows build, a line that fills all `cols` goes on in the next.
  std::string joinedLines(int cols = 0) const;
  // As in the middle of a refresh: the cursor hidden and autowrap off.
  void hideCursorAndWrap() const;

 private:
  TempDir state_;  // the socket, and the exit status and modes the pane leaves
  std::string socket_;
};

// The cursor is at (row, col), 1-based.
::testing::AssertionResult cursorAt(const TmuxSession& t, int row, int col);

// After the program has ended: cooked mode, the cursor visible and autowrap on.
::testing::AssertionResult restored(const TmuxSession& t);

// The terminal as the user has it now: cooked modes, the cursor visible and
// autowrap on (for a program that has not ended yet, or under a shell).
::testing::AssertionResult givenBack(const TmuxSession& t);

// The pane's terminal is in raw mode now.
bool rawModes(const TmuxSession& t);

// Waits until the process `pid` is stopped (job control).
bool processStopped(const std::string& pid);

}  // namespace briskole::testing
