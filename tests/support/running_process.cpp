/*
 * Runs a child process over three pipes and collects its two outputs and its exit. The constructor
 * forks and keeps the parent's pipe ends; nextLine() and wait() both go through readSome(), the
 * one place that reads output into pending_ and feeds input_, so the child gets no further input
 * while neither is called. wait() hands out what nextLine() has left and gives up the pid, after
 * which the destructor has no process to kill. runProcess() does all of this in one call.
 */
#include "support/running_process.h"

#include <gtest/gtest.h>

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

RunningProcess::RunningProcess(const std::vector<std::string>& argv, const ProcessOptions& options)
    : input_(options.closedInput ? "" : options.input) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // A group of its own, so that a kill also ends what the child started.
    setpgid(0, 0);
    // The runner ignores SIGPIPE; every child starts as a shell would start it.
    ::signal(SIGPIPE, SIG_DFL);
    dup2(options.closedInput ? open("/dev/null", O_RDONLY) : in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must not keep in[1]: with a write end of its own open, it would never see the end
    // of its input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // a SIGQUIT leaves no core file in the board
    execvp(args[0], args.data());
    // _exit, not exit: the child's copy of the parent's buffers and exit handlers must not run
    // here. 127 is the shell's status for a command that cannot be found.
    _exit(127);
  }
  // Also here: a kill must not miss a child that has not run yet.
  setpgid(pid_, pid_);
  ::signal(SIGPIPE, SIG_IGN);
  close(in[0]);
  // With the write ends open here, the outputs would not reach their end when the child is gone.
  close(out[1]);
  close(err[1]);
  fds_[0] = out[0];
  fds_[1] = err[0];
  input_fd_ = in[1];
  // A write to a full pipe must not block: the child may itself be stuck on a full output pipe,
  // which readSome() has to empty.
  fcntl(input_fd_, F_SETFL, fcntl(input_fd_, F_GETFL) | O_NONBLOCK);
  if (input_.empty()) closeInput();
}

// Leaves `other` with -1 for the pid and the descriptors, so that its destructor neither kills the
// child nor closes the pipes.
RunningProcess::RunningProcess(RunningProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      fds_{std::exchange(other.fds_[0], -1), std::exchange(other.fds_[1], -1)},
      input_fd_(std::exchange(other.input_fd_, -1)),
      input_(std::move(other.input_)),
      written_(other.written_),
      pending_{std::move(other.pending_[0]), std::move(other.pending_[1])} {}

RunningProcess::~RunningProcess() {
  // With a pid_ of -1, kill(-pid_) would go to process 1.
  if (pid_ > 0) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {fds_[0], fds_[1], input_fd_}) {
    if (fd >= 0) close(fd);
  }
}

void RunningProcess::closeInput() {
  if (input_fd_ >= 0) close(input_fd_);
  input_fd_ = -1;
}

int RunningProcess::readSome(std::chrono::milliseconds limit) {
  if (fds_[0] < 0 && fds_[1] < 0) return -1;
  // poll() passes over a descriptor of -1, so a closed output or input needs no case of its own.
  struct pollfd p[3] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}, {input_fd_, POLLOUT, 0}};
  int ready = poll(p, 3, static_cast<int>(limit.count()));
  if (ready < 0 && errno != EINTR) throw std::runtime_error("poll");
  if (ready <= 0) return 0;
  for (int i = 0; i < 2; ++i) {
    if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    ssize_t got = read(fds_[i], buffer, sizeof buffer);
    if (got > 0) {
      pending_[i].append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      close(fds_[i]);
      fds_[i] = -1;
    }
  }
  if (input_fd_ >= 0 && (p[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
    ssize_t put = write(input_fd_, input_.data() + written_, input_.size() - written_);
    if (put > 0) written_ += static_cast<std::size_t>(put);
    // When all is written, closing gives the child the end of its input. A full pipe (EAGAIN)
    // stays open for the next round.
    if ((put < 0 && errno != EAGAIN && errno != EINTR) || written_ == input_.size()) closeInput();
  }
  return ready;
}

// Lines waiting in the standard output come first, so the order between the two outputs is not
// kept. A last line without a newline is not returned; it stays in pending_ for wait().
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

// An output held open by a process the child started keeps this waiting up to `limit`, even when
// the child itself has exited.
ProcessResult RunningProcess::wait(std::chrono::milliseconds limit) {
  ProcessResult result;
  const Clock::time_point end = Clock::now() + limit;
  int status = 0;
  // Both outputs to their end, then the exit: a child may close its output
  // and go on running.
  for (bool reaped = false; !reaped;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(-pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    if (readSome(std::min(left, std::chrono::milliseconds(10))) < 0) {
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) reaped = true;
      else if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid");
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Reaped: the number may be given to another process, so the destructor must not use it.
  pid_ = -1;
  closeInput();
  result.out = std::exchange(pending_[0], "");
  result.err = std::exchange(pending_[1], "");
  if (WIFEXITED(status) && !result.timedOut) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

int shellStatus(const ProcessResult& result) {
  // Tested first: the SIGKILL of a timeout would otherwise give 128 + 9 = 137.
  if (result.timedOut) return -1;
  return result.signal != 0 ? 128 + result.signal : result.status;
}

ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessResult result = RunningProcess(argv, options).wait(options.timeout);
  if (result.timedOut) {
    ADD_FAILURE() << argv[0] << " still running after " << options.timeout.count()
                  << " ms: killed with its process group";
  }
  return result;
}

RunningProcess startBriskole(const std::vector<std::string>& args, const ProcessOptions& options) {
  std::vector<std::string> argv = briskoleCommand();
  argv.insert(argv.end(), args.begin(), args.end());
  return RunningProcess(argv, options);
}

}  // namespace briskole::testing
