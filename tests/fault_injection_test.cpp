// Every file-system call the program makes fails once, in turn (strace's
// fault injection): each run ends with a fixed message and a non-zero
// status, and every file is either as it was or completely new.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "bulletin/bulletins.h"
#include "caller/caller_fields.h"
#include "support/process.h"
#include "support/tracing.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

const char* const kCalls[] = {"openat", "read",   "write",     "close",  "rename",         "newfstatat", "fchmod",
                              "fchown", "flock",  "getrandom", "access", "rt_sigprocmask", "getdents64", "unlink"};

const std::set<std::string> kMessages = {
    "Can't find BRISKOLE.CFG in the current directory!",
    "Please run BRISKOLE CONFIG, you config file is corrupt/old",
    "Can't find the path to your output files....",
};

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

const std::string kRecord = std::string("\x39\x30\0\0\x04JOHN", 9) + std::string(83, '\0');

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "built with a sanitizer, whose own system calls would meet the faults";
    if (windowsProgram()) GTEST_SKIP() << "the system calls under wine are wine's, not the program's";
    if (std::string missing = straceMissing(); !missing.empty()) GTEST_SKIP() << missing;
  }
};

TEST_F(FaultInjection, RunModeLeavesEveryBulletinOldOrNew) {
  TempDir dir;
  dir.makeDir("text");
  const std::string cfg = "My BBS\r\nlaston.dat\r\ntext/last\r\ny\r\n";
  Settings settings{"My BBS", "laston.dat", "text/last", "y"};
  CallerFields fields = deriveCallerFields(decodeCallerRecord(kRecord), settings);
  const std::pair<std::string, std::string> bulletins[] = {
      {"text/last.rip", ripBulletin(settings, fields)},
      {"text/last.ans", ansiBulletin(settings, fields)},
      {"text/last.asc", asciiBulletin(settings, fields)},
  };
  // One bulletin is already up to date, one differs at the same size (both
  // are read to compare), one differs in size.
  const std::string sameSizeAns(bulletins[1].second.size(), 'x');
  auto reset = [&] {
    dir.write("BRISKOLE.CFG", cfg);  // found through the case rule: the directory is read too
    dir.write("LASTON.DAT", kRecord);
    dir.write(bulletins[0].first, bulletins[0].second);
    dir.write(bulletins[1].first, sameSizeAns);
    dir.write(bulletins[2].first, "old " + bulletins[2].first);
  };
  const std::string old[] = {bulletins[0].second, sameSizeAns, "old " + bulletins[2].first};
  int runs = forEachFault(dir.path(), {}, "", reset, [&](const ProcessResult& r, const std::string& where) {
    EXPECT_NE(r.status, 0) << where;
    EXPECT_TRUE(fixedMessageAndCause(r.err, kMessages)) << where;
    for (int i = 0; i < 3; ++i) {
      std::string now = dir.read(bulletins[i].first);
      EXPECT_TRUE(now == old[i] || now == bulletins[i].second) << where << " " << bulletins[i].first;
    }
    EXPECT_EQ(runProcess({"ls", "-A", dir.file("text")}, {}).out, "last.ans\nlast.asc\nlast.rip\n") << where;
    EXPECT_EQ(dir.read("LASTON.DAT"), kRecord) << where;
    EXPECT_EQ(dir.listing(), "BRISKOLE.CFG LASTON.DAT text") << where;
  });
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
