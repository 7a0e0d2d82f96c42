// Measures watch mode on a board in a temporary directory: what it costs
// while no one calls, how long a new record takes to reach all three
// bulletins, and whether memory or descriptors grow over many updates.
//
//   watch_bench BRISKOLE [DIR]
//
// BRISKOLE is the program to run as `BRISKOLE WATCH`; the board is made
// in a new directory under DIR (default /dev/shm, else /tmp).

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/watch_log.h"
#include "app/watch_mode.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "watch_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

std::string pascal(const std::string& text, std::size_t size) {
  std::string field(size, '\0');
  field[0] = static_cast<char>(text.size());
  field.replace(1, text.size(), text);
  return field;
}

std::string record(std::int32_t number) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<std::uint32_t>(number) >> (8 * i)) & 0xFF);
  return bytes + pascal("CALLER " + std::to_string(number), 37) + std::string(2, '\0') +
         pascal("Springfield, USA", 31) + pascal("14400", 6) + pascal("21:34", 9) + std::string("\0\x01\0", 3);
}

// One write, as most BBSes write the record.
void writeRecord(const std::string& path, std::int32_t number) {
  std::string bytes = record(number);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || close(fd) != 0) {
    die("write " + path);
  }
}

void writeText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) die(path);
}

// A field of /proc/PID/status, such as "VmRSS" (in KiB).
long statusField(pid_t pid, const std::string& name) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (f == nullptr) die("status");
  char line[256];
  long value = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, name.c_str(), name.size()) == 0 && line[name.size()] == ':') {
      value = std::atol(line + name.size() + 1);
    }
  }
  std::fclose(f);
  return value;
}

// User plus system time of PID so far, in clock ticks.
long cpuTicks(pid_t pid) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (f == nullptr) die("stat");
  char buffer[1024];
  std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  buffer[n] = '\0';
  // Fields after the command name, which is in parentheses: state is 3,
  // utime 14 and stime 15.
  const char* p = std::strrchr(buffer, ')');
  long utime = 0, stime = 0;
  std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime);
  return utime + stime;
}

int openDescriptors(pid_t pid) {
  DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  if (dir == nullptr) die("fd");
  int n = 0;
  while (dirent* entry = readdir(dir)) n += entry->d_name[0] != '.';
  closedir(dir);
  return n;
}

// The lines a child writes on the pipe at `fd`.
class Lines {
 public:
  explicit Lines(int fd) : fd_(fd) {}
  // The next line; throws when none comes within `limit`.
  std::string next(std::chrono::milliseconds limit = 10s) {
    Clock::time_point end = Clock::now() + limit;
    for (;;) {
      auto newline = pending_.find('\n');
      if (newline != std::string::npos) {
        std::string line = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      struct pollfd p {fd_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) throw std::runtime_error("no line in time");
      char buffer[4096];
      ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) throw std::runtime_error("the watch ended");
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }
  // Skips lines until one that holds `text`.
  void until(const std::string& text) {
    while (next().find(text) == std::string::npos) {
    }
  }

 private:
  int fd_;
  std::string pending_;
};

struct Child {
  pid_t pid;
  int out;
};

// Runs `body` in a child in `dir` whose standard output is a pipe.
template <typename Body>
Child spawn(const std::string& dir, Body body) {
  int fds[2];
  if (pipe(fds) != 0) die("pipe");
  pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    _exit(body());
  }
  close(fds[1]);
  return {pid, fds[0]};
}

int stop(const Child& child) {
  kill(child.pid, SIGTERM);
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void idleAndLatency(const std::string& binary, const std::string& board) {
  Child child = spawn(board, [&] {
    execl(binary.c_str(), binary.c_str(), "WATCH", static_cast<char*>(nullptr));
    return 127;
  });
  Lines lines(child.out);
  lines.next();
  lines.until("wrote");

  // Idle: two slow checks fall in 10.5 s; nothing else should wake it.
  long ticks = cpuTicks(child.pid);
  long switches = statusField(child.pid, "voluntary_ctxt_switches") + statusField(child.pid, "nonvoluntary_ctxt_switches");
  std::this_thread::sleep_for(10500ms);
  long idleTicks = cpuTicks(child.pid) - ticks;
  long wakeUps = statusField(child.pid, "voluntary_ctxt_switches") +
                 statusField(child.pid, "nonvoluntary_ctxt_switches") - switches;
  std::printf("idle, 10.5 s: %ld wake-ups, %ld ms of CPU; resident %ld KiB, peak %ld KiB\n", wakeUps,
              idleTicks * 1000 / sysconf(_SC_CLK_TCK), statusField(child.pid, "VmRSS"),
              statusField(child.pid, "VmHWM"));

  int notify = inotify_init1(IN_CLOEXEC);
  if (notify < 0 || inotify_add_watch(notify, (board + "/text").c_str(), IN_MOVED_TO) < 0) die("inotify");
  auto lastBulletinInPlace = [&] {
    for (bool done = false; !done;) {
      alignas(struct inotify_event) char buffer[4096];
      ssize_t got = read(notify, buffer, sizeof buffer);
      if (got <= 0) die("read inotify");
      for (char* p = buffer; p < buffer + got;) {
        auto* event = reinterpret_cast<struct inotify_event*>(p);
        p += sizeof(struct inotify_event) + event->len;
        if (event->len > 0 && std::strcmp(event->name, "lastcall.asc") == 0) done = true;
      }
    }
  };
  auto report = [](const char* what, std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    std::size_t n = ms.size();
    std::printf("latency, %s, %zu updates: median %.1f ms, worst %.1f ms\n", what, n,
                n % 2 != 0 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2, ms.back());
  };

  // Latency: from the writer's close of a new record to the rename of the
  // last bulletin.
  std::vector<double> ms;
  for (int i = 1; i <= 100; ++i) {
    writeRecord(board + "/LASTON.DAT", 1000 + i);
    Clock::time_point written = Clock::now();
    lastBulletinInPlace();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - written).count());
    lines.until("caller " + briskole::withThousands(1000 + i) + ":");
  }
  report("writer closes the file", ms);

  // And from the last write of a writer that keeps the file open, which
  // waits for the 250 ms quiet period. The close afterwards is a change
  // too, with nothing new.
  ms.clear();
  for (int i = 1; i <= 20; ++i) {
    std::string bytes = record(2000 + i);
    int fd = open((board + "/LASTON.DAT").c_str(), O_WRONLY);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) die("write");
    Clock::time_point written = Clock::now();
    lastBulletinInPlace();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - written).count());
    lines.until("caller " + briskole::withThousands(2000 + i) + ":");
    close(fd);
    std::this_thread::sleep_for(50ms);
  }
  close(notify);
  report("writer keeps the file open", ms);
  std::printf("stopped by SIGTERM: status %d\n", stop(child));
}

void manyUpdates(const std::string& board, int updates) {
  // The loop itself, with a quiet period of 1 ms, so that many updates
  // take seconds rather than hours. A caller the bulletins do not show yet,
  // so that the first update writes them: current ones are left alone.
  writeRecord(board + "/LASTON.DAT", 0);
  Child child = spawn(board, [] {
    auto io = briskole::makeTerminal();
    return briskole::runWatchMode(*io, briskole::WatchTimes{1ms, 5000ms});
  });
  Lines lines(child.out);
  lines.next();
  lines.until("wrote");
  long rssFirst = 0, fdsFirst = 0;
  Clock::time_point start = Clock::now();
  for (int i = 1; i <= updates; ++i) {
    writeRecord(board + "/LASTON.DAT", i);
    lines.until("caller " + briskole::withThousands(i) + ":");
    if (i == 100) {
      rssFirst = statusField(child.pid, "VmRSS");
      fdsFirst = openDescriptors(child.pid);
    }
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%d updates in a row (%.1f s): resident %ld KiB after 100, %ld KiB after all; "
              "descriptors %ld and %d\n",
              updates, seconds, rssFirst, statusField(child.pid, "VmRSS"), fdsFirst, openDescriptors(child.pid));
  stop(child);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: watch_bench BRISKOLE [DIR]\n");
    return 2;
  }
  std::string parent = argc > 2 ? argv[2] : "/dev/shm";
  if (access(parent.c_str(), W_OK) != 0) parent = "/tmp";
  std::string pattern = parent + "/briskole-watch-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) die("mkdtemp");
  const std::string board = pattern;
  if (mkdir((board + "/text").c_str(), 0755) != 0) die("mkdir");
  writeText(board + "/briskole.cfg", "My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n");
  writeRecord(board + "/LASTON.DAT", 1);
  std::printf("board in %s\n", board.c_str());
  int status = 0;
  try {
    idleAndLatency(argv[1], board);
    manyUpdates(board, 10000);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "watch_bench: %s\n", error.what());
    status = 1;
  }
  for (const char* name : {"/text/lastcall.rip", "/text/lastcall.ans", "/text/lastcall.asc", "/text", "/LASTON.DAT",
                           "/briskole.cfg", "/.briskole.lock", ""}) {
    remove((board + name).c_str());
  }
  return status;
}
