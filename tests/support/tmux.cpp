#include "support/tmux.h"

#include <fstream>
#include <sstream>
#include <thread>

#include "support/process.h"

namespace briskole::testing {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return "";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

bool tmuxAvailable() { return system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& dir, const std::vector<std::string>& args, int rows, int cols)
    : socket_(state_.file("socket")) {
  // Terminal tests are built for the host only (CMakeLists.txt): the program
  // runs without an emulator, or behind wine for the Windows build.
  std::string command = briskoleShellCommand();
  for (const std::string& arg : args) command += " " + shellQuote(arg);
  std::string status = shellQuote(state_.file("status"));
  // wine leaves the terminal's signal keys on, so Ctrl-C would also end
  // the pane's shell before it saves the program's status.
  std::string shield = windowsProgram() ? "trap '' INT; " : "";
  std::string script = shield + "cd " + shellQuote(dir) + "; " + command + "; echo $? > " + status + ".tmp; stty -a > " +
                       shellQuote(state_.file("stty")) + " 2>&1; mv " + status + ".tmp " + status +
                       "; exec sleep 600";
  // The status line would take a row: switch it off before the program starts.
  tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
       " 'sleep 600' \\; set-option -g status off \\; set-option -g remain-on-exit on");
  try {
    tmux("respawn-pane -k -t 0 -e TERM=xterm-256color " + shellQuote("sh -c " + shellQuote(script)));
  } catch (...) {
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

}  // namespace briskole::testing
