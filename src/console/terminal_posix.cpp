// The console's connection to a POSIX terminal: termios, window size,
// signals and the single write of each refresh.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "base/failure.h"
#include "base/files.h"
#include "console/terminal.h"

namespace briskole {
namespace {

// State the signal handlers need; written before they are installed.
struct termios gSavedModes;
volatile sig_atomic_t gRawActive = 0;
volatile sig_atomic_t gInterrupted = 0;

constexpr char kRestoreSequence[] = "\x1b[?7h\x1b[?25h";

void restoreTerminalFromSignal() {
  if (gRawActive) tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSavedModes);
  ssize_t ignored = write(STDOUT_FILENO, kRestoreSequence, sizeof kRestoreSequence - 1);
  (void)ignored;
}

// SIGTERM and SIGHUP: give the terminal back, then die of the signal as usual.
void onFatalSignal(int sig) {
  restoreTerminalFromSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void onInterrupt(int) { gInterrupted = 1; }

void install(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns EINTR
  sigaction(sig, &action, nullptr);
}

class PosixTerminal : public TerminalIo {
 public:
  PosixTerminal() {
    const char* term = std::getenv("TERM");
    outputTerminal_ = term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0 &&
                      isatty(STDOUT_FILENO) == 1;
    if (outputTerminal_) {
      install(SIGTERM, onFatalSignal);
      install(SIGHUP, onFatalSignal);
    }
  }

  bool outputIsTerminal() override { return outputTerminal_; }

  bool inputIsTerminal() override {
    if (inputTerminal_ < 0) inputTerminal_ = isatty(STDIN_FILENO) == 1 ? 1 : 0;
    return inputTerminal_ == 1;
  }

  void size(int& rows, int& cols) override {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) {
      rows = cols = 0;
      return;
    }
    rows = ws.ws_row;
    cols = ws.ws_col;
  }

  void writeOut(std::string_view bytes) override {
    if (!writeAll(STDOUT_FILENO, bytes)) failSystem("standard output", "write");
  }

  void writeErr(std::string_view bytes) override {
    if (!writeAll(STDERR_FILENO, bytes)) failSystem("standard error", "write");
  }

  void enterRaw() override {
    if (gRawActive) return;
    if (tcgetattr(STDIN_FILENO, &gSavedModes) != 0) failSystem("the terminal", "set the modes of");
    struct termios raw = gSavedModes;
    raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    gRawActive = 1;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
      gRawActive = 0;
      failSystem("the terminal", "set the modes of");
    }
  }

  void leaveRaw() override {
    if (!gRawActive) return;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSavedModes);
    gRawActive = 0;
  }

  int readByte(int timeoutMs) override {
    if (!interruptInstalled_) {
      install(SIGINT, onInterrupt);
      interruptInstalled_ = true;
    }
    for (;;) {
      if (gInterrupted) return kInterrupted;
      if (next_ < filled_) return buffer_[next_++];
      if (timeoutMs >= 0) {
        struct pollfd pfd {STDIN_FILENO, POLLIN, 0};
        int ready = poll(&pfd, 1, timeoutMs);
        if (ready < 0) {
          if (errno == EINTR) continue;
          failSystem("standard input", "wait for");
        }
        if (ready == 0) return kTimeout;
      }
      ssize_t n = read(STDIN_FILENO, buffer_, sizeof buffer_);
      if (n > 0) {
        filled_ = static_cast<std::size_t>(n);
        next_ = 1;
        return buffer_[0];
      }
      if (n == 0) return kEnd;
      if (errno == EINTR) continue;
      failSystem("standard input", "read");
    }
  }

 private:
  bool outputTerminal_ = false;
  int inputTerminal_ = -1;
  bool interruptInstalled_ = false;
  unsigned char buffer_[4096];
  std::size_t filled_ = 0;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<TerminalIo> makePosixTerminal() { return std::make_unique<PosixTerminal>(); }

std::unique_ptr<TerminalIo> makeTerminal() { return makePosixTerminal(); }

}  // namespace briskole
