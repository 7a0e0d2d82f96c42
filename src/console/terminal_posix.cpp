// The console's connection to a POSIX terminal: termios, window size,
// signals and the single write of each refresh.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "base/ending_signals_posix.h"
#include "base/failure.h"
#include "base/files.h"
#include "console/renderer.h"
#include "console/terminal.h"

namespace briskole {
namespace {

// What the signal handlers share with the program. The handlers use the
// two sets of modes only while gRawActive is set, and enterRaw fills both
// before it sets it, so a signal at any moment finds them complete.
struct termios gSavedModes;  // the modes found, given back on every way out
struct termios gRawModes;    // taken again when the program is continued
volatile sig_atomic_t gRawActive = 0;
volatile sig_atomic_t gOutputTerminal = 0;
// SIGINT ends the program like the other signals, except while a key is
// awaited: then it only sets gInterrupted, and the answer shows "*Break*".
volatile sig_atomic_t gReading = 0;
volatile sig_atomic_t gInterrupted = 0;
volatile sig_atomic_t gRedraw = 0;
// A byte written here wakes the wait for a key (the self-pipe), so that a
// signal that comes just before the wait starts is not missed.
int gWakeRead = -1;
int gWakeWrite = -1;

// The signals whose default action ends the program (and the real-time
// ones, below). SIGPIPE is among them: output to a terminal that went
// away; so are the faults and SIGABRT, whose handler gives the terminal
// back before the program dies of them all the same.

void writeFromSignal(std::string_view bytes) {
  ssize_t ignored = write(STDOUT_FILENO, bytes.data(), bytes.size());
  (void)ignored;
}

// How the modes are changed: after the output is sent, keeping the keys
// typed ahead (TCSAFLUSH would throw away what was typed while the program
// started or drew the screen).
constexpr int kModeChange = TCSADRAIN;

// Only async-signal-safe calls from here to the handlers' end.
void giveTerminalBack() {
  if (gRawActive) tcsetattr(STDIN_FILENO, kModeChange, &gSavedModes);
  if (gOutputTerminal) {
    writeFromSignal(kRestoreSequence);
    writeFromSignal(kDefaultColours);
  }
}

void wake() {
  if (gWakeWrite < 0) return;
  char byte = 0;
  ssize_t ignored = write(gWakeWrite, &byte, 1);
  (void)ignored;
}

void takeTerminalAgain() {
  if (gRawActive) tcsetattr(STDIN_FILENO, kModeChange, &gRawModes);
  gRedraw = 1;
  wake();
}

// Gives the terminal back, then dies of the signal as it would have: the
// signal is blocked while its handler runs and strikes on the return.
void onEndingSignal(int sig) {
  giveTerminalBack();
  signal(sig, SIG_DFL);
  raise(sig);
}

void onInterrupt(int sig) {
  if (!gReading) {
    onEndingSignal(sig);
    return;
  }
  int savedErrno = errno;
  gInterrupted = 1;
  wake();
  errno = savedErrno;
}

void install(int sig, void (*handler)(int), bool restart);

// Ctrl-Z or SIGTSTP: the terminal in the user's modes while stopped; raw
// mode and a full redraw once continued.
void onStop(int) {
  int savedErrno = errno;
  giveTerminalBack();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the program stops here
  install(SIGTSTP, onStop, true);
  // Also when the stop did not happen (a process group without a shell's job control).
  takeTerminalAgain();
  errno = savedErrno;
}

// A stop from outside (SIGSTOP) does not pass through onStop.
void onContinue(int) {
  int savedErrno = errno;
  takeTerminalAgain();
  errno = savedErrno;
}

void onResize(int) {
  int savedErrno = errno;
  gRedraw = 1;
  wake();
  errno = savedErrno;
}

// A signal the program was started with ignored (nohup, a background job
// of a script) stays ignored. `restart`: system calls go on after the
// handler, so that a resize does not fail a file operation with EINTR; the
// wait for a key does not (poll never restarts) and notices the flags.
void install(int sig, void (*handler)(int), bool restart) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = restart ? SA_RESTART : 0;
  if (sigaction(sig, &action, &previous) == 0 && previous.sa_handler == SIG_IGN) {
    sigaction(sig, &previous, nullptr);
  }
}

// gReading is set only while the program waits for a key.
class ReadingScope {
 public:
  ReadingScope() { gReading = 1; }
  ~ReadingScope() { gReading = 0; }
  ReadingScope(const ReadingScope&) = delete;
  ReadingScope& operator=(const ReadingScope&) = delete;
};

class PosixTerminal : public TerminalIo {
 public:
  PosixTerminal() {
    // Output to a file or pipe, the usual case of a logoff script, needs no
    // walk of the environment for TERM.
    outputTerminal_ = isatty(STDOUT_FILENO) == 1;
    if (outputTerminal_) {
      const char* term = std::getenv("TERM");
      outputTerminal_ = term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
    }
    if (outputTerminal_) {
      gOutputTerminal = 1;
      // From the start, so that no signal can leave the cursor hidden or
      // autowrap off in the middle of a refresh.
      for (int sig : kOutsideEndingSignals) install(sig, onEndingSignal, false);
      for (int sig : kFaultSignals) install(sig, onEndingSignal, false);
#ifdef SIGRTMIN
      for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, onEndingSignal, false);
#endif
      install(SIGINT, onInterrupt, false);
      install(SIGTSTP, onStop, true);
      install(SIGCONT, onContinue, true);
      install(SIGWINCH, onResize, true);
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

  void setCharset(Charset charset) override { renderer_.setCharset(charset); }

  // The renderer's escape sequences, in one write.
  void show(const ScreenModel& model, bool last) override {
    int rows = 0, cols = 0;
    size(rows, cols);
    if (rows <= 0 || cols <= 0) {
      rows = ScreenModel::kRows;
      cols = ScreenModel::kCols;
    }
    std::string bytes = renderer_.refresh(model, rows, cols);
    if (last) bytes += kDefaultColours;
    writeOut(bytes);
  }

  void writeOut(std::string_view bytes) override {
    if (!writeAll(STDOUT_FILENO, bytes)) failSystem("standard output", "write", errno);
  }

  void writeErr(std::string_view bytes) override {
    if (!writeAll(STDERR_FILENO, bytes)) failSystem("standard error", "write", errno);
  }

  void enterRaw() override {
    if (gRawActive) return;
    if (tcgetattr(STDIN_FILENO, &gSavedModes) != 0) failSystem("the terminal", "set the modes of", errno);
    gRawModes = gSavedModes;
    gRawModes.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    gRawModes.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
    gRawModes.c_cflag |= CS8;
    gRawModes.c_cc[VMIN] = 1;
    gRawModes.c_cc[VTIME] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gRawActive = 1;
    if (tcsetattr(STDIN_FILENO, kModeChange, &gRawModes) != 0) {
      gRawActive = 0;
      failSystem("the terminal", "set the modes of", errno);
    }
  }

  void leaveRaw() override {
    if (!gRawActive) return;
    tcsetattr(STDIN_FILENO, kModeChange, &gSavedModes);
    gRawActive = 0;
  }

  void suspend() override { raise(SIGTSTP); }

  int readByte(int timeoutMs) override {
    if (!readerReady_) {
      // Answers piped in with plain output: only Ctrl-C has to be heard.
      if (!outputTerminal_) install(SIGINT, onInterrupt, false);
      int ends[2];
      if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
        gWakeRead = ends[0];
        gWakeWrite = ends[1];
      }
      readerReady_ = true;
    }
    ReadingScope reading;
    for (;;) {
      if (gInterrupted) return kInterrupted;
      if (gRedraw) {
        gRedraw = 0;
        renderer_.invalidate();
        return kRedraw;
      }
      if (next_ < filled_) return buffer_[next_++];
      struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
      int ready = poll(fds, gWakeRead >= 0 ? 2 : 1, timeoutMs);
      if (ready < 0) {
        if (errno == EINTR) continue;
        failSystem("standard input", "wait for", errno);
      }
      if (ready == 0) return kTimeout;
      if (gWakeRead >= 0 && fds[1].revents != 0) {
        char drained[64];
        while (read(gWakeRead, drained, sizeof drained) > 0) {
        }
      }
      if (fds[0].revents == 0) continue;
      ssize_t n = read(STDIN_FILENO, buffer_, sizeof buffer_);
      if (n > 0) {
        filled_ = static_cast<std::size_t>(n);
        next_ = 1;
        return buffer_[0];
      }
      if (n == 0) return kEnd;
      if (errno == EINTR || errno == EAGAIN) continue;
      failSystem("standard input", "read", errno);
    }
  }

 private:
  Renderer renderer_;
  bool outputTerminal_ = false;
  int inputTerminal_ = -1;
  bool readerReady_ = false;
  unsigned char buffer_[4096];
  std::size_t filled_ = 0;
  std::size_t next_ = 0;
};

}  // namespace


std::unique_ptr<TerminalIo> makeTerminal() { return std::make_unique<PosixTerminal>(); }

}  // namespace briskole
