#include "support/running_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace briskole::testing {

using Clock = std::chrono::steady_clock;

RunningProcess::RunningProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    setpgid(0, 0);
    ::signal(SIGPIPE, SIG_DFL);
    int input = options.closedInput || options.input.empty() ? open("/dev/null", O_RDONLY) : in[0];
    dup2(input, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(126);
    struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // a SIGQUIT leaves no core file in the board
    execvp(args[0], args.data());
    _exit(127);
  }
  setpgid(pid_, pid_);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  ::signal(SIGPIPE, SIG_IGN);
  for (std::size_t put = 0; put < options.input.size();) {
    ssize_t n = write(in[1], options.input.data() + put, options.input.size() - put);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) put += static_cast<std::size_t>(n);
  }
  close(in[1]);
  fds_[0] = out[0];
  fds_[1] = err[0];
}

RunningProcess::RunningProcess(RunningProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      fds_{std::exchange(other.fds_[0], -1), std::exchange(other.fds_[1], -1)},
      pending_{std::move(other.pending_[0]), std::move(other.pending_[1])} {}

RunningProcess::~RunningProcess() {
  if (pid_ > 0) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : fds_) {
    if (fd >= 0) close(fd);
  }
}

int RunningProcess::readSome(std::chrono::milliseconds limit) {
  if (fds_[0] < 0 && fds_[1] < 0) return -1;
  struct pollfd p[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
  int ready = poll(p, 2, static_cast<int>(limit.count()));
  if (ready < 0 && errno != EINTR) throw std::runtime_error("poll");
  if (ready <= 0) return 0;
  for (int i = 0; i < 2 && ready > 0; ++i) {
    if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    ssize_t got = read(fds_[i], buffer, sizeof buffer);
    if (got > 0) {
      pending_[i].append(buffer, static_cast<std::size_t>(got));
    } else {
      close(fds_[i]);
      fds_[i] = -1;
    }
  }
  return ready;
}

std::string RunningProcess::nextLine(std::chrono::milliseconds limit) {
  const Clock::time_point end = Clock::now() + limit;
  for (;;) {
    for (int i = 0; i < 2; ++i) {
      std::size_t newline = pending_[i].find('\n');
      if (newline == std::string::npos) continue;
      std::string line = pending_[i].substr(0, newline);
      pending_[i].erase(0, newline + 1);
      return (i == 0 ? "out: " : "err: ") + line;
    }
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return "(none)";
    if (readSome(left) < 0) return "(ended)";
  }
}

void RunningProcess::signal(int sig, bool toItsChild) const {
  pid_t to = pid_;
  if (toItsChild) {
    std::string children = shell("cat /proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
    to = static_cast<pid_t>(std::stol(children));
  }
  kill(to, sig);
}

ProcessResult RunningProcess::wait(std::chrono::milliseconds limit) {
  ProcessResult result;
  const Clock::time_point end = Clock::now() + limit;
  int status = 0;
  for (;;) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (Clock::now() >= end) {
      result.timedOut = true;
      kill(-pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    if (readSome(std::chrono::milliseconds(10)) < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pid_ = -1;
  // What is still in the pipes; a grandchild that keeps them open is not waited for.
  while (readSome(std::chrono::milliseconds(0)) > 0) {
  }
  result.out = pending_[0];
  result.err = pending_[1];
  pending_[0].clear();
  pending_[1].clear();
  if (WIFEXITED(status) && !result.timedOut) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

RunningProcess startBriskole(const std::vector<std::string>& args, const ProcessOptions& options) {
  std::vector<std::string> argv = briskoleCommand();
  argv.insert(argv.end(), args.begin(), args.end());
  return RunningProcess(argv, options);
}

}  // namespace briskole::testing
