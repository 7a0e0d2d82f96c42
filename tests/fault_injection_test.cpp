// Every file-system call the program makes fails once, in turn (strace's
// fault injection): each run ends with a fixed message and a non-zero
// status, and every file is either as it was or completely new.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <set>
#include <sstream>
#include <unistd.h>

#include "caller/history.h"
#include "support/board.h"
#include "support/record.h"
#include "support/running_process.h"
#include "support/tracing.h"

namespace briskole {
namespace {

using namespace briskole::testing;

const char* const kCalls[] = {"openat", "read",   "write",     "close",  "rename",         "renameat",   "newfstatat", "fchmod",
                              "fchown", "flock",  "getrandom", "access", "rt_sigprocmask", "getdents64", "unlink"};

const std::set<std::string> kMessages = {
    "Can't find BRISKOLE.CFG in the current directory!",
    "Please run BRISKOLE CONFIG, you config file is corrupt/old",
    "Can't find the path to your output files....",
};

const char kHoldNotEnded[] = "briskole: the signals held while writing could not be let through: ";

// Standard error is one of `messages` and a cause that gives the injected
// error's reason; or, when only the console's output failed, that cause alone.
::testing::AssertionResult fixedMessageAndCause(const std::string& err, const std::set<std::string>& messages) {
  if (err == "briskole: standard output: Input/output error\n") return ::testing::AssertionSuccess();
  std::size_t end = err.find('\n');
  if (end == std::string::npos || messages.count(err.substr(0, end)) == 0) {
    return ::testing::AssertionFailure() << "no fixed message: " << err;
  }
  std::string cause = err.substr(end + 1);
  if (cause.rfind("briskole: ", 0) != 0 || cause.find(": Input/output error\n") == std::string::npos) {
    return ::testing::AssertionFailure() << "no cause that names the error: " << err;
  }
  return ::testing::AssertionSuccess();
}

// Why the fault tests can not run here, or "" when they can.
std::vector<std::string> underStrace(const std::vector<std::string>& trace, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"strace", "-f", "-qq"};
  argv.insert(argv.end(), trace.begin(), trace.end());
  argv.push_back(briskoleBinary());
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// How often a normal run makes the call `name`.
int callsIn(const ProcessOptions& options, const std::string& name, const std::vector<std::string>& args) {
  TempDir log;
  runProcess(underStrace({"-o", log.file("trace"), "-e", "trace=" + name}, args), options);
  std::istringstream lines(log.read("trace"));
  int n = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(name + "(", 0) == 0 || line.find(" " + name + "(") != std::string::npos) ++n;
  }
  return n;
}

// The C library's own first getrandom, at start-up (a key for its memory
// allocator), which it does without when it fails.
bool byTheCLibrary(const std::string& call, int n) { return call == "getrandom" && n == 1; }

// Runs the program in `dir` with `args` and `input` once per call of kCalls
// that a normal run makes, the nth such call failing with EIO in the nth run.
// `reset` puts the files back before every run; `check` judges each run,
// `where` naming the failed call. Returns the number of runs.
int forEachFault(const std::string& dir, const std::vector<std::string>& args, const std::string& input,
                 const std::function<void()>& reset,
                 const std::function<void(const ProcessResult& r, const std::string& where)>& check) {
  const ProcessOptions options{.dir = dir, .input = input, .closedInput = input.empty()};
  int runs = 0;
  for (const char* call : kCalls) {
    reset();
    int count = callsIn(options, call, args);
    for (int n = 1; n <= count; ++n) {
      if (byTheCLibrary(call, n)) continue;
      reset();
      std::string inject = std::string("inject=") + call + ":error=EIO:when=" + std::to_string(n);
      ProcessResult r = runProcess(underStrace({"-o", "/dev/null", "-e", inject}, args), options);
      check(r, std::string(call) + " #" + std::to_string(n));
      ++runs;
    }
  }
  return runs;
}

const std::string kRecord =
    recordBytes({.number = 12345, .name = "JOHN", .location = "", .speed = "", .time = "", .newUser = 0});

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "built with a sanitizer, whose own system calls would meet the faults";
    if (windowsProgram()) GTEST_SKIP() << "the system calls under wine are wine's, not the program's";
    if (std::string missing = straceMissing(); !missing.empty()) GTEST_SKIP() << missing;
  }
};

// The files of a board before a run: what each fault run starts from.
struct BoardFiles {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path, bytes
  std::set<std::string> textListings;                        // text/ after any run
  std::string listing;                                       // the board after any run
};

TEST_F(FaultInjection, RunModeLeavesEveryFileOldOrNew) {
  const Settings settings{"My BBS", "laston.dat", "text/last", "y"};
  Board sample;
  sample.withSettings(settings);
  const std::vector<std::string> bulletins = sample.bulletinsFor(kRecord);
  // One bulletin is already up to date, one differs at the same size (both
  // are read to compare), one differs in size. BRISKOLE.CFG is found
  // through the case rule: the directory is read too.
  const std::vector<std::pair<std::string, std::string>> plain = {
      {"BRISKOLE.CFG", settingsFile(settings)},
      {"LASTON.DAT", kRecord},
      {"text/last.rip", bulletins[0]},
      {"text/last.ans", std::string(bulletins[1].size(), 'x')},
      {"text/last.asc", "old text/last.asc"},
  };
  // The page's history is current (the caller is its newest entry), so
  // that the page a run makes is the same in every run.
  History current;
  for (const std::string& record : {callerRecords(1, 1), callerRecords(2, 2), kRecord}) {
    HistoryEntry entry;
    std::copy(record.begin(), record.end(), entry.record.begin());
    entry.seen = 1798112547 + static_cast<int>(current.entries.size()) * 60;
    current.entries.push_back(entry);
  }
  current.changed = current.entries.back().seen;
  std::vector<std::pair<std::string, std::string>> withPage = plain;
  withPage[0].second = settingsFile(settings, "html=text/last.html\r\n");
  withPage.push_back({"briskole.his", historyBytes(current)});
  withPage.push_back({"text/last.html", "old page"});
  std::vector<std::pair<std::string, std::string>> withList = plain;
  withList[0].second = settingsFile(settings, "list=text/ten\r\n");
  withList.push_back({"briskole.his", callerRecords(1, 3)});
  withList.push_back({"text/ten.rip", "old list"});
  withList.push_back({"text/ten.asc", "old list"});
  const BoardFiles boards[] = {
      {"bulletins only", plain, {"last.ans last.asc last.rip"}, "BRISKOLE.CFG LASTON.DAT text"},
      {"bulletins and a list", withList,
       {"last.ans last.asc last.rip ten.asc ten.rip", "last.ans last.asc last.rip ten.ans ten.asc ten.rip"},
       "BRISKOLE.CFG LASTON.DAT briskole.his text"},
      {"bulletins and the web page", withPage, {"last.ans last.asc last.html last.rip"},
       "BRISKOLE.CFG LASTON.DAT briskole.his text"},
  };
  for (const BoardFiles& board : boards) {
    SCOPED_TRACE(board.name);
    TempDir dir;
    dir.makeDir("text");
    auto reset = [&] {
      for (const auto& [path, bytes] : board.files) dir.write(path, bytes);
      unlink(dir.file("text/ten.ans").c_str());  // one list is new
    };
    // What each file is after a run without a fault.
    reset();
    ASSERT_EQ(runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true}).status, 0);
    std::vector<std::string> fresh;
    for (const auto& file : board.files) fresh.push_back(dir.read(file.first));
    const std::string freshAns = dir.read("text/ten.ans");
    int runs = forEachFault(dir.path(), {}, "", reset, [&](const ProcessResult& r, const std::string& where) {
      SCOPED_TRACE(where);
      // The file as a fault-free run writes it; a history written anew holds
      // the moment of its run, so its callers are compared.
      auto isFresh = [&](std::size_t i, const std::string& now) {
        if (now == fresh[i]) return true;
        if (board.files[i].first != kHistoryFileName) return false;
        std::vector<HistoryEntry> got = parseHistory(now).entries, want = parseHistory(fresh[i]).entries;
        return now.size() == fresh[i].size() &&
               std::equal(got.begin(), got.end(), want.begin(), want.end(),
                          [](const HistoryEntry& a, const HistoryEntry& b) { return a.record == b.record; });
      };
      if (r.status == 0) {
        // Only the end of the hold on signals, after every file is in place, may fail without failing the run.
        EXPECT_EQ(r.err.rfind(kHoldNotEnded, 0), 0u) << r.err;
        for (std::size_t i = 0; i < board.files.size(); ++i) {
          EXPECT_TRUE(isFresh(i, dir.read(board.files[i].first))) << board.files[i].first;
        }
      } else {
        EXPECT_TRUE(fixedMessageAndCause(r.err, kMessages));
      }
      bool allFresh = true;
      for (std::size_t i = 0; i < board.files.size(); ++i) {
        const std::string now = dir.read(board.files[i].first);
        EXPECT_TRUE(now == board.files[i].second || isFresh(i, now)) << board.files[i].first;
        allFresh = allFresh && isFresh(i, now);
      }
      // The page goes into place after the displays it shows: a new page
      // is never of bulletins that are not.
      for (std::size_t i = 0; i < board.files.size(); ++i) {
        if (board.files[i].first == "text/last.html" && isFresh(i, dir.read(board.files[i].first))) {
          EXPECT_TRUE(allFresh) << "a new page beside an old file";
        }
      }
      if (board.files.size() > plain.size()) {
        const std::string now = dir.read("text/ten.ans");
        EXPECT_TRUE(now == "<missing>" || now == freshAns) << "text/ten.ans";
      }
      EXPECT_EQ(board.textListings.count(dir.listing("text")), 1u) << dir.listing("text");
      EXPECT_EQ(dir.listing(), board.listing);
    });
    EXPECT_GT(runs, 20);
  }
}

// The watch's first update under each fault in turn: the watch logs the
// fixed message and goes on, or ends with it; the files are old or new.
TEST_F(FaultInjection, WatchModeLeavesEveryFileOldOrNew) {
  Board board;
  board.withSettings().withLastCallers(kRecord);
  const TempDir& dir = board.dir();
  const std::vector<std::string> fresh = board.bulletinsFor(kRecord);
  const char* const names[] = {"text/lastcall.rip", "text/lastcall.ans", "text/lastcall.asc"};
  auto reset = [&] {
    for (const char* name : names) dir.write(name, std::string("old ") + name);
  };
  // Started, and stopped once its first update is logged or a second has gone.
  auto watchOnce = [&](const std::vector<std::string>& trace) {
    std::vector<std::string> argv{"strace", "-f", "-qq"};
    argv.insert(argv.end(), trace.begin(), trace.end());
    argv.push_back(briskoleBinary());
    argv.push_back("WATCH");
    RunningProcess watching(argv, ProcessOptions{.dir = dir.path(), .closedInput = true});
    std::vector<std::string> lines;
    for (std::string line; (line = watching.nextLine(std::chrono::seconds(1))).front() != '(';) {
      lines.push_back(line);
      if (line.find(": wrote ") != std::string::npos || line.rfind("err: ", 0) == 0) break;
    }
    watching.signal(SIGTERM, true);
    ProcessResult r = watching.wait(std::chrono::seconds(5));
    return std::make_pair(lines, r);
  };
  int runs = 0;
  for (const char* call : kCalls) {
    reset();
    TempDir log;
    watchOnce({"-y", "-o", log.file("trace"), "-e", std::string("trace=") + call});
    std::istringstream trace(log.read("trace"));
    // The wake-up pipe between the signal handlers and the wait is the
    // watch's own: a write to it fails only when it is full, and then it
    // already holds a wake-up.
    std::set<int> ownPipe;
    int count = 0;
    for (std::string line; std::getline(trace, line);) {
      if (line.find(std::string(call) + "(") == std::string::npos) continue;
      ++count;
      if (line.find("<pipe:") != std::string::npos) ownPipe.insert(count);
    }
    for (int n = 1; n <= count; ++n) {
      if (byTheCLibrary(call, n) || ownPipe.count(n) != 0) continue;
      SCOPED_TRACE(std::string(call) + " #" + std::to_string(n));
      reset();
      auto [lines, r] =
          watchOnce({"-o", "/dev/null", "-e", std::string("inject=") + call + ":error=EIO:when=" + std::to_string(n)});
      for (const std::string& line : lines) {
        if (line.rfind("err: ", 0) != 0) continue;
        std::string text = line.substr(line.find(' ', line.find(' ', 5) + 1) + 1);  // without the time
        bool fixed = false;
        for (const std::string& message : kMessages) fixed = fixed || text.rfind(message + " (", 0) == 0;
        EXPECT_TRUE(fixed || text.rfind("briskole: ", 0) == 0) << line;
      }
      EXPECT_FALSE(r.timedOut);
      for (int i = 0; i < 3; ++i) {
        const std::string now = dir.read(names[i]);
        EXPECT_TRUE(now == std::string("old ") + names[i] || now == fresh[i]) << names[i];
      }
      EXPECT_EQ(dir.listing("text"), "lastcall.ans lastcall.asc lastcall.rip");
      EXPECT_EQ(dir.read("LASTON.DAT"), kRecord);
      ++runs;
    }
  }
  EXPECT_GT(runs, 20);
}

TEST_F(FaultInjection, ConfigModeLeavesTheSettingsOldOrNew) {
  TempDir dir;
  const std::string answers = "My BBS\n" + dir.path() + "\nout\ny\n";
  const std::string fresh = "My BBS\r\n" + dir.path() + "/LASTON.DAT\r\nout\r\ny\r\n";
  const std::string old = "old\r\nsettings\r\n";
  auto reset = [&] {
    dir.write("BRISKOLE.CFG", old);
    dir.write("laston.dat", kRecord);
  };
  // Before the second answer the path is still empty.
  const std::set<std::string> messages = {dir.path() + "/LASTON.DAT doesn't seem to exist!!!!",
                                          " doesn't seem to exist!!!!",
                                          "Can't write BRISKOLE.CFG in the current directory!"};
  int runs = forEachFault(dir.path(), {"CONFIG"}, answers, reset, [&](const ProcessResult& r, const std::string& where) {
    EXPECT_NE(r.status, 0) << where;
    EXPECT_TRUE(fixedMessageAndCause(r.err, messages)) << where;
    std::string now = dir.read("BRISKOLE.CFG");
    EXPECT_TRUE(now == old || now == fresh) << where << ": " << now;
    EXPECT_EQ(dir.listing(), "BRISKOLE.CFG laston.dat") << where;
  });
  EXPECT_GT(runs, 10);
}

}  // namespace
}  // namespace briskole
