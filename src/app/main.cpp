#include <csignal>
#include <string>
#include <vector>

#include "app/dispatch.h"

int main(int argc, char** argv) {
  // A write beyond the file-size limit must fail like any other write, so
  // that the temporary file is removed and the old bulletin stays.
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto io = briskole::makeTerminal();
  return briskole::runProgram(args, *io);
}
