#include "base/held_signals.h"

#include <csignal>

#include "base/ending_signals_posix.h"
#include "base/failure.h"

namespace briskole {
namespace {

// The signal mask belongs to the process, so the count of holds and the
// mask found by the outermost one do too. The program has one thread.
int gDepth = 0;
sigset_t gMaskBefore;

// Every signal that ends the program when it comes from outside: a kill
// by any of them waits for the last rename. The faults (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS) are the program's own and can not wait,
// nor can SIGABRT; SIGKILL and SIGSTOP can not be held at all.
sigset_t heldSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  for (int sig : kOutsideEndingSignals) sigaddset(&set, sig);
#ifdef SIGRTMIN
  // Both are calls into the C library: asked once, not for each signal.
  for (int sig = SIGRTMIN, last = SIGRTMAX; sig <= last; ++sig) sigaddset(&set, sig);
#endif
  return set;
}

}  // namespace

HeldSignals::HeldSignals(std::string_view file) {
  if (gDepth == 0) {
    sigset_t set = heldSet();
    if (sigprocmask(SIG_BLOCK, &set, &gMaskBefore) != 0) failSystem(file, "hold back signals while writing", errno);
  }
  ++gDepth;
}

HeldSignals::~HeldSignals() {
  if (held_ && --gDepth == 0) sigprocmask(SIG_SETMASK, &gMaskBefore, nullptr);
}

void HeldSignals::release() {
  if (!held_) return;
  held_ = false;
  // It follows the writing: the cause names no file.
  if (--gDepth == 0 && sigprocmask(SIG_SETMASK, &gMaskBefore, nullptr) != 0) {
    fail("", "let signals through", "the signals held while writing could not be let through: " + systemReason(errno));
  }
}

}  // namespace briskole
