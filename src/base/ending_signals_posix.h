#pragma once
// The signals whose default action ends the program, as the terminal's
// restore and the hold around a set of replacements both need them. POSIX
// only.

#include <csignal>

namespace briskole {

// Those that come from outside: a kill, a hang-up, a timer, a pipe that
// went away. SIGINT is left to each user, since Ctrl-C means more than an
// end to the form; SIGKILL and SIGSTOP can not be caught or held at all.
inline constexpr int kOutsideEndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM,
                                                SIGPIPE, SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
                                                SIGPWR,
#endif
#ifdef SIGSTKFLT
                                                SIGSTKFLT,
#endif
};

// The program's own faults and SIGABRT: they can be caught, to give the
// terminal back, but never made to wait.
inline constexpr int kFaultSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

}  // namespace briskole
