// Every file-system call the program makes fails once, in turn (strace's
// fault injection): each run ends with a fixed message and a non-zero
// status, and every file is either as it was or completely new.

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <sstream>

#include "bulletin/bulletins.h"
#include "caller/caller_fields.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

const char* const kCalls[] = {"openat", "read", "write", "close", "rename", "newfstatat", "fchmod", "getdents64", "access", "unlink"};

const std::set<std::string> kMessages = {
    "Can't find BRISKOLE.CFG in the current directory!",
    "Please run BRISKOLE CONFIG, you config file is corrupt/old",
    "Can't find the path to your output files....",
};

// Standard error is one of `messages` and a cause that gives the injected
// error's reason.
::testing::AssertionResult fixedMessageAndCause(const std::string& err, const std::set<std::string>& messages) {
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

// A sanitizer's runtime makes system calls of its own, which the injected
// faults would hit: these tests are for the program as it ships.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool straceWorks() {
  return runProcess({"strace", "-qq", "-o", "/dev/null", "true"}, {}).status == 0;
}

std::vector<std::string> underStrace(const std::vector<std::string>& trace, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"strace", "-f", "-qq"};
  argv.insert(argv.end(), trace.begin(), trace.end());
  argv.push_back(briskoleBinary());
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// How often a normal run makes the call `name`.
int callsIn(const std::string& dir, const std::string& name, const std::vector<std::string>& args,
            const std::string& input) {
  TempDir log;
  ProcessOptions options{dir, input, input.empty()};
  runProcess(underStrace({"-o", log.file("trace"), "-e", "trace=" + name}, args), options);
  std::istringstream lines(log.read("trace"));
  int n = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(name + "(", 0) == 0 || line.find(" " + name + "(") != std::string::npos) ++n;
  }
  return n;
}

const std::string kRecord = std::string("\x39\x30\0\0\x04JOHN", 9) + std::string(83, '\0');

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "built with a sanitizer";
    if (windowsProgram()) GTEST_SKIP() << "the system calls under wine are wine's, not the program's";
    if (!straceWorks()) GTEST_SKIP() << "strace can not trace here";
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
  auto reset = [&] {
    dir.write("BRISKOLE.CFG", cfg);  // found through the case rule: the directory is read too
    dir.write("LASTON.DAT", kRecord);
    for (const auto& b : bulletins) dir.write(b.first, "old " + b.first);
  };
  reset();
  int injected = 0;
  for (const char* call : kCalls) {
    int count = callsIn(dir.path(), call, {}, "");
    std::cout << "run mode: " << call << " x" << count << "\n";
    for (int n = 1; n <= count; ++n) {
      reset();
      ProcessOptions options{dir.path(), "", true};
      ProcessResult r = runProcess(
          underStrace({"-o", "/dev/null", "-e", std::string("inject=") + call + ":error=EIO:when=" + std::to_string(n)}, {}),
          options);
      std::string where = std::string(call) + " #" + std::to_string(n);
      EXPECT_NE(r.status, 0) << where;
      EXPECT_TRUE(fixedMessageAndCause(r.err, kMessages)) << where;
      for (const auto& b : bulletins) {
        std::string now = dir.read(b.first);
        EXPECT_TRUE(now == "old " + b.first || now == b.second) << where << " " << b.first;
      }
      EXPECT_EQ(runProcess({"ls", "-A", dir.file("text")}, {}).out, "last.ans\nlast.asc\nlast.rip\n") << where;
      EXPECT_EQ(dir.read("LASTON.DAT"), kRecord) << where;
      EXPECT_EQ(dir.listing(), "BRISKOLE.CFG LASTON.DAT text") << where;
      ++injected;
    }
  }
  EXPECT_GT(injected, 20);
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
  reset();
  // Before the second answer the path is still empty.
  const std::set<std::string> messages = {dir.path() + "/LASTON.DAT doesn't seem to exist!!!!",
                                          " doesn't seem to exist!!!!",
                                          "Can't write BRISKOLE.CFG in the current directory!"};
  int injected = 0;
  for (const char* call : kCalls) {
    int count = callsIn(dir.path(), call, {"CONFIG"}, answers);
    std::cout << "configuration mode: " << call << " x" << count << "\n";
    for (int n = 1; n <= count; ++n) {
      reset();
      ProcessOptions options{dir.path(), answers, false};
      ProcessResult r = runProcess(
          underStrace({"-o", "/dev/null", "-e", std::string("inject=") + call + ":error=EIO:when=" + std::to_string(n)},
                      {"CONFIG"}),
          options);
      std::string where = std::string(call) + " #" + std::to_string(n);
      EXPECT_NE(r.status, 0) << where;
      EXPECT_TRUE(fixedMessageAndCause(r.err, messages)) << where;
      std::string now = dir.read("BRISKOLE.CFG");
      EXPECT_TRUE(now == old || now == fresh) << where << ": " << now;
      EXPECT_EQ(dir.listing(), "BRISKOLE.CFG laston.dat") << where;
      ++injected;
    }
  }
  EXPECT_GT(injected, 10);
}

}  // namespace
}  // namespace briskole
