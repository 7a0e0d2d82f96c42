#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace briskole::testing {

namespace {

std::string environmentOr(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

}  // namespace

std::string briskoleBinary() { return environmentOr("BRISKOLE_WINDOWS_BINARY", BRISKOLE_BINARY); }

std::vector<std::string> briskoleCommand() {
  std::string emulator = windowsProgram() ? environmentOr("BRISKOLE_WINE", "/usr/lib/wine/wine64") : BRISKOLE_EMULATOR;
  if (emulator.empty()) return {briskoleBinary()};
  return {emulator, briskoleBinary()};
}

std::vector<std::string> briskoleCommandCopiedTo(const std::string& dir) {
  std::vector<std::string> command = briskoleCommand();
  std::string copy = dir + "/briskole";
  shell("cp " + shellQuote(briskoleBinary()) + " " + shellQuote(copy) + " && chmod 0755 " + shellQuote(copy));
  command.back() = copy;
  return command;
}

bool windowsProgram() { return !environmentOr("BRISKOLE_WINDOWS_BINARY", "").empty(); }

bool fileSizeLimits() { return true; }

std::string briskoleShellCommand() {
  std::string command;
  for (const std::string& word : briskoleCommand()) command += (command.empty() ? "" : " ") + shellQuote(word);
  return command;
}

ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  using Clock = std::chrono::steady_clock;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // A group of its own, so that a timeout also ends what the child started.
    setpgid(0, 0);
    // The runner ignores SIGPIPE; every child starts as a shell would start it.
    signal(SIGPIPE, SIG_DFL);
    if (options.closedInput) {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
    } else {
      dup2(inPipe[0], 0);
    }
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execvp(args[0], args.data());
    _exit(127);
  }
  // Also here: a kill on timeout must not miss a child that has not run yet.
  setpgid(pid, pid);
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  if (options.input.empty()) {
    close(inPipe[1]);
    inPipe[1] = -1;
  }
  ProcessResult result;
  const auto deadline = Clock::now() + options.timeout;
  bool outOpen = true, errOpen = true;
  int status = 0;
  bool reaped = false;
  for (;;) {
    // A child may close its output and go on running: wait for its exit too.
    if (!outOpen && !errOpen && waitpid(pid, &status, WNOHANG) == pid) {
      reaped = true;
      break;
    }
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      result.timedOut = true;
      break;
    }
    struct pollfd fds[3] = {
        {outOpen ? outPipe[0] : -1, POLLIN, 0},
        {errOpen ? errPipe[0] : -1, POLLIN, 0},
        {inPipe[1], POLLOUT, 0},
    };
    int wait = static_cast<int>(outOpen || errOpen ? left : std::min<long long>(left, 10));
    if (poll(fds, 3, wait) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll");
    }
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        if (got <= 0) {
          (i == 0 ? outOpen : errOpen) = false;
        } else {
          (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
        }
      }
    }
    if (inPipe[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR))) {
      ssize_t put = write(inPipe[1], options.input.data() + written, options.input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 || written == options.input.size()) {
        close(inPipe[1]);
        inPipe[1] = -1;
      }
    }
  }
  if (inPipe[1] >= 0) close(inPipe[1]);
  close(outPipe[0]);
  close(errPipe[0]);
  if (result.timedOut) {
    kill(-pid, SIGKILL);
    ADD_FAILURE() << argv[0] << " still running after " << options.timeout.count()
                  << " ms: killed with its process group";
  }
  while (!reaped) {
    if (waitpid(pid, &status, 0) == pid) reaped = true;
    else if (errno != EINTR) throw std::runtime_error("waitpid");
  }
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::string shellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::string shell(const std::string& command) {
  ProcessResult r = runProcess({"/bin/sh", "-c", command}, {});
  if (r.status != 0) throw std::runtime_error("command failed: " + command + "\n" + r.err);
  return r.out;
}

}  // namespace briskole::testing
