/*
 * Drives the program in a detached tmux pane and reads back what a user would see. The
 * constructor's script runs the program, then leaves its status and the terminal's modes as files
 * in state_, where waitForExit() and sttyAfter() find them; the screen, the cursor and the pane's
 * data are asked of the server through tmux(). Keys and output travel on their own time, so a test
 * has to wait before it checks a screen or cursor. sttyAfter() is complete only once waitForExit()
 * has returned a status.
 */
#include "support/tmux.h"

#include <algorithm>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <thread>

#include "support/process.h"

namespace briskole::testing {
namespace {

bool cookedModes(const std::string& stty) {
  // stty -a puts a minus before a mode that is off. The blanks around "echo" keep it from matching
  // "-echo", "echoe" or "echok".
  return stty.find(" icanon") != std::string::npos && stty.find("-icanon") == std::string::npos &&
         stty.find(" echo ") != std::string::npos;
}

// Characters in UTF-8 `text`.
std::size_t utf8Length(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a character and are not counted.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

::testing::AssertionResult modesAndFlags(const TmuxSession& t, const std::string& stty) {
  std::string flags = t.tmux("display-message -p -t 0 '#{cursor_flag} #{wrap_flag}'");
  if (!cookedModes(stty)) return ::testing::AssertionFailure() << "terminal modes: " << stty;
  if (flags != "1 1\n") return ::testing::AssertionFailure() << "cursor and wrap flags: " << flags;
  return ::testing::AssertionSuccess();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return "";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

bool tmuxAvailable() { return system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& dir, const std::vector<std::string>& args, int rows, int cols,
                         const std::string& before)
    : socket_(state_.file("socket")) {
  // Terminal tests are built for the host only (CMakeLists.txt): the program
  // runs without an emulator, or behind wine for the Windows build.
  std::string command = briskoleShellCommand();
  for (const std::string& arg : args) command += " " + shellQuote(arg);
  std::string status = shellQuote(state_.file("status"));
  // wine leaves the terminal's signal keys on, so Ctrl-C would also end
  // the pane's shell before it saves the program's status.
  std::string shield = (windowsProgram() ? "trap '' INT; " : "") + (before.empty() ? "" : before + "; ");
  // The status is written under another name and moved into place last, so waitForExit() never
  // reads half of it and the modes are complete by then. The sleep keeps the pane, and with it its
  // screen, open.
  std::string script = shield + "cd " + shellQuote(dir) + "; " + command + "; echo $? > " + status + ".tmp; stty -a > " +
                       shellQuote(state_.file("stty")) + " 2>&1; mv " + status + ".tmp " + status +
                       "; exec sleep 600";
  // The status line would take a row: switch it off before the program starts.
  tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
       " 'sleep 600' \\; set-option -g status off \\; set-option -g remain-on-exit on");
  try {
    // The first sleep held the pane while the options were set; -k replaces it. The script is
    // quoted twice: once for the shell that runs tmux, once for the shell that tmux starts.
    tmux("respawn-pane -k -t 0 -e TERM=xterm-256color " + shellQuote("sh -c " + shellQuote(script)));
  } catch (...) {
    // The destructor does not run for an object whose constructor throws.
    tmux("kill-server");
    throw;
  }
}

TmuxSession::~TmuxSession() {
  try {
    tmux("kill-server");
  } catch (...) {
  }
}

std::string TmuxSession::tmux(const std::string& arguments) const {
  return shell("tmux -S " + shellQuote(socket_) + " " + arguments);
}

void TmuxSession::keys(const std::string& keys, bool literal) {
  tmux(std::string("send-keys -t 0 ") + (literal ? "-l " : "") + shellQuote(keys));
}

std::string TmuxSession::capture() const { return tmux("capture-pane -e -p -t 0"); }

AnsiScreen TmuxSession::screen() const {
  AnsiScreen screen;
  screen.readCapture(capture());
  return screen;
}

void TmuxSession::cursor(int& row, int& col) const {
  std::string out = tmux("display-message -p -t 0 '#{cursor_y} #{cursor_x}'");
  std::istringstream in(out);
  in >> row >> col;
  // tmux counts from 0, the tests from 1.
  ++row;
  ++col;
}

bool TmuxSession::waitFor(const std::function<bool(const AnsiScreen&)>& done,
                          std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done(screen())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  // The screen may have changed during the last sleep.
  return done(screen());
}

bool TmuxSession::waitForText(const std::string& utf8Text, std::chrono::milliseconds timeout) const {
  return waitFor(
      [&](const AnsiScreen& s) {
        for (int r = 1; r <= 25; ++r) {
          if (s.row(r).find(utf8Text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

int TmuxSession::waitForExit(std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string status = readFile(state_.file("status"));
    if (!status.empty()) return std::stoi(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return -1;
}

std::string TmuxSession::sttyAfter() const { return readFile(state_.file("stty")); }

std::string TmuxSession::paneTty() const { return firstLine(tmux("display-message -p -t 0 '#{pane_tty}'")); }

std::string TmuxSession::programPid() const {
  // pane_pid is the shell's; the program is its newest child.
  std::string shellPid = firstLine(tmux("display-message -p -t 0 '#{pane_pid}'"));
  return firstLine(shell("pgrep -n -P " + shellPid));
}

void TmuxSession::startShell(const std::string& dir) {
  // The constructor's program is given time to end; -k then replaces what is left in the pane.
  waitForExit();
  // exec keeps the pane's pid on the interactive shell, so programPid() finds what is started in
  // it.
  tmux("respawn-pane -k -t 0 -e TERM=xterm-256color " + shellQuote("cd " + shellQuote(dir) + " && PS1='$ ' exec sh -i"));
  waitForText("$");
}

void TmuxSession::typeLine(const std::string& line) {
  type(line);
  keys("Enter");
}

bool TmuxSession::waitForCursor(int row, int col) const {
  return waitFor([&](const AnsiScreen&) {
    int r = 0, c = 0;
    cursor(r, c);
    return r == row && c == col;
  });
}

std::string TmuxSession::joinedLines(int cols) const {
  std::string out;
  // -S - starts at the top of the history. -J joins wrapped lines but keeps trailing blanks, which
  // are cut below.
  std::string capture = tmux("capture-pane -p -J -S - -t 0");
  for (std::size_t start = 0; start < capture.size();) {
    std::size_t end = capture.find('\n', start);
    if (end == std::string::npos) end = capture.size();
    std::string line = capture.substr(start, end - start);
    // With `cols` at 60, a line of 60 characters goes on without a newline, and one of 59 gets its
    // own.
    bool wrapped = windowsProgram() && cols > 0 && utf8Length(line) == static_cast<std::size_t>(cols);
    out += wrapped ? line : line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    start = end + 1;
  }
  return out;
}

void TmuxSession::hideCursorAndWrap() const {
  // Written to the pane's device, the sequences act on the terminal as the program's own output
  // would. tmux takes them in later, so its flags are awaited.
  shell("printf '\\033[?25l\\033[?7l' > " + shellQuote(paneTty()));
  waitFor([&](const AnsiScreen&) { return tmux("display-message -p -t 0 '#{cursor_flag} #{wrap_flag}'") == "0 0\n"; });
}

::testing::AssertionResult cursorAt(const TmuxSession& t, int row, int col) {
  // Asks once and does not wait.
  int r = 0, c = 0;
  t.cursor(r, c);
  if (r == row && c == col) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the cursor is at " << r << "," << c << ", not " << row << "," << col;
}

::testing::AssertionResult restored(const TmuxSession& t) { return modesAndFlags(t, t.sttyAfter()); }

::testing::AssertionResult givenBack(const TmuxSession& t) {
  return modesAndFlags(t, shell("stty -a < " + shellQuote(t.paneTty())));
}

bool rawModes(const TmuxSession& t) {
  return shell("stty -a < " + shellQuote(t.paneTty())).find("-icanon") != std::string::npos;
}

bool processStopped(const std::string& pid) {
  // 200 looks 10 ms apart: at least 2 seconds before giving up.
  for (int i = 0; i < 200; ++i) {
    if (shell("ps -o stat= -p " + pid).find('T') != std::string::npos) return true;
    usleep(10000);
  }
  return false;
}

}  // namespace briskole::testing
