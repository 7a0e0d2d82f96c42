// Watch mode as a process in a temporary board directory: its log lines,
// its bulletins and how it ends.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "bulletin/bulletins.h"
#include "caller/caller_fields.h"
#include "caller/caller_record.h"
#include "support/process.h"
#include "support/tracing.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string pascal(const std::string& text, std::size_t size) {
  std::string field(size, '\0');
  field[0] = static_cast<char>(text.size());
  field.replace(1, text.size(), text);
  return field;
}

std::string record(std::int32_t number, const std::string& name, const std::string& speed = "14400") {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<std::uint32_t>(number) >> (8 * i)) & 0xFF);
  return bytes + pascal(name, 37) + std::string(2, '\0') + pascal("Springfield, USA", 31) + pascal(speed, 6) +
         pascal("21:34", 9) + std::string("\0\x01\0", 3);
}

const char kSettings[] = "My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n";

// `briskole WATCH` running in `dir`, killed when the test ends early.
class Watching {
 public:
  // `before`: a command that runs the program, such as strace.
  // `args`: the program's arguments.
  explicit Watching(const std::string& dir, const std::vector<std::string>& before = {},
                    const std::vector<std::string>& args = {"WATCH"})
      : traced_(!before.empty()) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      for (int fd : {null, out[0], out[1], err[0], err[1]}) close(fd);
      if (chdir(dir.c_str()) != 0) _exit(126);
      std::vector<std::string> argv = before;
      for (const std::string& word : briskoleCommand()) argv.push_back(word);
      for (const std::string& arg : args) argv.push_back(arg);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    fds_[0] = out[0];
    fds_[1] = err[0];
  }

  ~Watching() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : fds_) close(fd);
  }

  // The next line, as "out: <text>" or "err: <text>" without its time;
  // "(none)" when none comes within `limit`.
  std::string next(std::chrono::milliseconds limit = 5s) {
    Clock::time_point end = Clock::now() + limit;
    for (;;) {
      for (int i = 0; i < 2; ++i) {
        auto newline = pending_[i].find('\n');
        if (newline == std::string::npos) continue;
        std::string line = pending_[i].substr(0, newline);
        pending_[i].erase(0, newline + 1);
        static const std::regex stamped(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (.*)$)");
        std::smatch m;
        if (!std::regex_match(line, m, stamped)) return "unstamped: " + line;
        return (i == 0 ? "out: " : "err: ") + m[1].str();
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return "(none)";
      struct pollfd p[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
      if (poll(p, 2, static_cast<int>(left)) <= 0) continue;
      bool readSome = false;
      for (int i = 0; i < 2; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        ssize_t got = read(fds_[i], buffer, sizeof buffer);
        if (got > 0) {
          pending_[i].append(buffer, static_cast<std::size_t>(got));
          readSome = true;
        }
      }
      if (!readSome) return "(ended)";
    }
  }

  // To the program itself, also when it runs under another command.
  void signal(int sig) { kill(traced_ ? programPid() : pid_, sig); }

  // The exit status once it has ended; -1 when it has not within `limit`
  // (it is then killed) or died of a signal.
  int status(std::chrono::milliseconds limit = 5s) {
    Clock::time_point end = Clock::now() + limit;
    int status = 0;
    for (;;) {
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) break;
      if (Clock::now() >= end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t programPid() const {
    std::string children = shell("cat /proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
    return static_cast<pid_t>(std::stol(children));
  }

  bool traced_;
  pid_t pid_ = -1;
  int fds_[2] = {-1, -1};
  std::string pending_[2];
};

const char kStarted[] = "out: BRISKOLE v1.20 watching LASTON.DAT, briskole.cfg";
const char kWroteJohn[] = "out: JOHN Q PUBLIC, caller 12,345: wrote lastcall.rip, lastcall.ans, lastcall.asc";

class WatchMode : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.makeDir("text");
    dir.write("LASTON.DAT", record(12345, "JOHN Q PUBLIC"));
    dir.write("briskole.cfg", kSettings);
  }
  // Started, with the first update done.
  std::unique_ptr<Watching> start() {
    auto watching = std::make_unique<Watching>(dir.path());
    EXPECT_EQ(watching->next(), kStarted);
    EXPECT_EQ(watching->next(), kWroteJohn);
    return watching;
  }
  std::string bulletins() const {
    return dir.read("text/lastcall.rip") + dir.read("text/lastcall.ans") + dir.read("text/lastcall.asc");
  }
  static std::string bulletinsFor(const Settings& settings, const std::string& caller) {
    CallerFields fields = deriveCallerFields(decodeCallerRecord(caller), settings);
    return ripBulletin(settings, fields) + ansiBulletin(settings, fields) + asciiBulletin(settings, fields);
  }
  const Settings settings{"My BBS", "LASTON.DAT", "text/lastcall", "y"};
  TempDir dir;
};

TEST_F(WatchMode, ARecordWrittenInPiecesGivesOneUpdateWithTheFinalRecord) {
  auto watching = start();
  EXPECT_EQ(bulletins(), bulletinsFor(settings, record(12345, "JOHN Q PUBLIC")));
  const std::string mary = record(4711, "MARY SMITH", "2400");
  int fd = open(dir.file("LASTON.DAT").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  for (std::size_t at = 0; at < mary.size(); at += 23) {
    ASSERT_EQ(write(fd, mary.data() + at, 23), 23);
    std::this_thread::sleep_for(50ms);
  }
  close(fd);
  EXPECT_EQ(watching->next(), "out: MARY SMITH, caller 4,711: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  EXPECT_EQ(watching->next(600ms), "(none)");
  EXPECT_EQ(bulletins(), bulletinsFor(settings, mary));
  EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg text");
}

TEST_F(WatchMode, StopSignalsEndItWithStatusZero) {
  for (int sig : {SIGTERM, SIGINT}) {
    // Bulletins that are current would not be written again at the start.
    for (const char* extension : {"rip", "ans", "asc"}) unlink(dir.file(std::string("text/lastcall.") + extension).c_str());
    auto watching = start();
    watching->signal(sig);
    EXPECT_EQ(watching->status(), 0) << sig;
    EXPECT_EQ(watching->next(), "(ended)") << sig;
  }
}

TEST_F(WatchMode, AStopInTheMiddleOfAnUpdateWaitsForItsEnd) {
  if (std::string missing = straceMissing(); !missing.empty()) GTEST_SKIP() << missing;
  // Each rename is held back for 300 ms, so that the update lasts long
  // enough for the stop to come in its middle.
  Watching watching(dir.path(), {"strace", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
                                 "inject=rename,renameat,renameat2:delay_enter=300000"});
  EXPECT_EQ(watching.next(), kStarted);
  EXPECT_EQ(watching.next(), kWroteJohn);
  const std::string mary = record(4711, "MARY SMITH");
  dir.write("LASTON.DAT", mary);
  std::this_thread::sleep_for(400ms);  // the quiet period, then into the first rename
  watching.signal(SIGTERM);
  EXPECT_EQ(watching.next(), "out: MARY SMITH, caller 4,711: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  EXPECT_EQ(watching.status(), 0);
  EXPECT_EQ(bulletins(), bulletinsFor(settings, mary));
  EXPECT_EQ(runProcess({"ls", "-A", dir.file("text")}, {}).out, "lastcall.ans\nlastcall.asc\nlastcall.rip\n");
}

TEST_F(WatchMode, ACorruptRecordIsLoggedAndTheNextGoodOneWritten) {
  auto watching = start();
  const std::string johns = bulletins();
  dir.write("LASTON.DAT", record(1, "BAD SPEED", "9E99"));
  EXPECT_EQ(watching->next(), "err: Please run BRISKOLE CONFIG, you config file is corrupt/old "
                              "(LASTON.DAT: the speed \"9E99\" is too large)");
  EXPECT_EQ(bulletins(), johns);
  dir.write("LASTON.DAT", record(2, "GOOD"));
  EXPECT_EQ(watching->next(), "out: GOOD, caller 2: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  EXPECT_EQ(bulletins(), bulletinsFor(settings, record(2, "GOOD")));
}

TEST_F(WatchMode, QuietKeepsOnlyTheFailures) {
  const std::string johns = bulletinsFor(settings, record(12345, "JOHN Q PUBLIC"));
  Watching watching(dir.path(), {}, {"-q", "WATCH"});
  auto waitFor = [&](const std::string& want) {
    for (Clock::time_point end = Clock::now() + 5s; bulletins() != want && Clock::now() < end;) {
      std::this_thread::sleep_for(20ms);
    }
    return bulletins() == want;
  };
  ASSERT_TRUE(waitFor(johns));
  dir.write("LASTON.DAT", record(1, "BAD SPEED", "9E99"));
  // The first line of all: neither the start nor the update was said.
  EXPECT_EQ(watching.next(), "err: Please run BRISKOLE CONFIG, you config file is corrupt/old "
                             "(LASTON.DAT: the speed \"9E99\" is too large)");
  dir.write("LASTON.DAT", record(2, "GOOD"));
  EXPECT_TRUE(waitFor(bulletinsFor(settings, record(2, "GOOD"))));
  EXPECT_EQ(watching.next(600ms), "(none)");
}

// Under systemd: the journal stamps the lines and reads their priority.
TEST_F(WatchMode, TheJournalGetsPrioritiesInsteadOfTimes) {
  dir.write("briskole.cfg", std::string(kSettings) + "list=text/lastten\r\n");
  dir.write("briskole.his", "damaged");
  // JOURNAL_STREAM names the pipe that is the program's standard output.
  Watching watching(dir.path(),
                    {"sh", "-c", "JOURNAL_STREAM=$(stat -L -c %d:%i /proc/$$/fd/1) exec \"$@\"", "sh"});
  EXPECT_EQ(watching.next(), "unstamped: <6>BRISKOLE v1.20 watching LASTON.DAT, briskole.cfg");
  // Standard output and error are two pipes: their lines may come in either order.
  std::set<std::string> update = {watching.next(), watching.next()};
  EXPECT_EQ(update, (std::set<std::string>{
                        "unstamped: <5>briskole: briskole.his was damaged (7 bytes after its last whole record); "
                        "kept its 0 whole records",
                        "unstamped: <6>JOHN Q PUBLIC, caller 12,345: wrote lastcall.rip, lastcall.ans, lastcall.asc, "
                        "lastten.rip, lastten.ans, lastten.asc"}));
  dir.write("LASTON.DAT", record(1, "BAD SPEED", "9E99"));
  EXPECT_EQ(watching.next(), "unstamped: <3>Please run BRISKOLE CONFIG, you config file is corrupt/old "
                             "(LASTON.DAT: the speed \"9E99\" is too large)");
}

// A stream the service's children inherit the variable with is not the journal.
TEST_F(WatchMode, AnotherStreamKeepsItsTimes) {
  Watching watching(dir.path(), {"sh", "-c", "JOURNAL_STREAM=1:1 exec \"$@\"", "sh"});
  EXPECT_EQ(watching.next(), kStarted);
  EXPECT_EQ(watching.next(), kWroteJohn);
}

TEST_F(WatchMode, AFileDeletedShowsNothingUntilItIsBack) {
  auto watching = start();
  const std::string johns = bulletins();
  unlink(dir.file("LASTON.DAT").c_str());
  EXPECT_EQ(watching->next(600ms), "(none)");
  EXPECT_FALSE(dir.exists("LASTON.DAT"));
  EXPECT_EQ(bulletins(), johns);
  dir.write("LASTON.DAT", record(7, "BACK AGAIN"));
  EXPECT_EQ(watching->next(), "out: BACK AGAIN, caller 7: wrote lastcall.rip, lastcall.ans, lastcall.asc");
}

TEST_F(WatchMode, EditedSettingsAreFollowed) {
  dir.makeDir("other");
  dir.write("other/LASTON.DAT", record(99, "OTHER NODE"));
  auto watching = start();
  // A new board name: the bulletins follow.
  dir.write("briskole.cfg", "New Name\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n");
  EXPECT_EQ(watching->next(), kWroteJohn);
  EXPECT_EQ(bulletins(), bulletinsFor({"New Name", "LASTON.DAT", "text/lastcall", "y"}, record(12345, "JOHN Q PUBLIC")));
  // Another last-callers file: it is watched instead of the old one.
  const Settings other{"New Name", "other/LASTON.DAT", "text/lastcall", "y"};
  dir.write("briskole.cfg", "New Name\r\nother/LASTON.DAT\r\ntext/lastcall\r\ny\r\n");
  EXPECT_EQ(watching->next(), "out: watching other/LASTON.DAT, briskole.cfg");
  EXPECT_EQ(watching->next(), "out: OTHER NODE, caller 99: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  dir.write("LASTON.DAT", record(1, "OLD FILE"));
  EXPECT_EQ(watching->next(600ms), "(none)");
  // Settings that can not be read are logged; the last good ones stay.
  dir.write("briskole.cfg", "New Name\r\nLASTON.DAT\r\n");
  EXPECT_EQ(watching->next(), "err: Please run BRISKOLE CONFIG, you config file is corrupt/old "
                              "(briskole.cfg: the file ends before the fourth setting)");
  dir.write("other/LASTON.DAT", record(100, "STILL WATCHED"));
  EXPECT_EQ(watching->next(), "out: STILL WATCHED, caller 100: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  EXPECT_EQ(bulletins(), bulletinsFor(other, record(100, "STILL WATCHED")));
}

TEST_F(WatchMode, HangUpReadsTheSettingsAgain) {
  dir.makeDir("elsewhere");
  ASSERT_EQ(link(dir.file("briskole.cfg").c_str(), dir.file("elsewhere/cfg").c_str()), 0);
  auto watching = start();
  // Changed through a link in another directory, so that no event tells
  // of it before the slow check: only the hang-up does.
  std::string renamed = "Renamed BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n";
  int fd = open(dir.file("elsewhere/cfg").c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, renamed.data(), renamed.size()), static_cast<ssize_t>(renamed.size()));
  close(fd);
  watching->signal(SIGHUP);
  EXPECT_EQ(watching->next(2s), kWroteJohn);
  EXPECT_EQ(bulletins(),
            bulletinsFor({"Renamed BBS", "LASTON.DAT", "text/lastcall", "y"}, record(12345, "JOHN Q PUBLIC")));
}

TEST_F(WatchMode, SettingsThatCanNotBeReadAtTheStartEndIt) {
  struct Case {
    const char* settings;  // nullptr: no settings file
    int status;
    const char* line;
  } cases[] = {
      {nullptr, 2, "err: Can't find BRISKOLE.CFG in the current directory! (briskole.cfg: No such file or directory)"},
      {"a\r\nLASTON.DAT\r\n", 3,
       "err: Please run BRISKOLE CONFIG, you config file is corrupt/old "
       "(briskole.cfg: the file ends before the fourth setting)"},
  };
  for (const Case& c : cases) {
    unlink(dir.file("briskole.cfg").c_str());
    if (c.settings != nullptr) dir.write("briskole.cfg", c.settings);
    Watching watching(dir.path());
    EXPECT_EQ(watching.next(), c.line);
    EXPECT_EQ(watching.status(), c.status);
    EXPECT_EQ(runProcess({"ls", "-A", dir.file("text")}, {}).out, "");
  }
}

TEST_F(WatchMode, ALogThatCanNotBeWrittenEndsItWithStatus70) {
  ProcessResult r = runProcess({"sh", "-c", briskoleShellCommand() + " WATCH > /dev/full; echo $?"},
                               ProcessOptions{dir.path(), "", true});
  EXPECT_EQ(r.out, "70\n");
  EXPECT_NE(r.err.find(" briskole: write standard output: No space left on device\n"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace briskole
