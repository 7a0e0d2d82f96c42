// The Windows file layer: what a bulletin keeps when it is replaced, a node
// that has it open, only regular files read, Ctrl-Break held back while
// writing, paths in code page 437 and with "\". What is the same on every
// system is tested in files_test.cpp.

#include "base/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <windows.h>

#include "base/failure.h"
#include "base/files_win32.h"
#include "base/held_signals.h"
#include "support/console_win32.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using testing::TempDir;
using namespace std::chrono_literals;

// A failed query returns INVALID_FILE_ATTRIBUTES, which has every bit set, so a missing file would
// pass for a read-only one. The tests that expect the attribute therefore read the file as well.
DWORD attributesOf(const std::string& path) { return GetFileAttributesW(widePath(path, "test").c_str()); }

// What a node does while it shows the bulletin: it has the file open and
// lets others read it, but not rename or delete it.
HANDLE openLikeANode(const std::string& path) {
  // Without FILE_SHARE_DELETE, a rename or delete of the file fails until this handle is closed,
  // which is up to the caller.
  return CreateFileW(widePath(path, "test").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(ReplaceFileWin32, KeepsTheReadOnlyAttributeAndTheStoredName) {
  TempDir dir;
  dir.write("LASTCALL.ANS", "old");
  ASSERT_TRUE(SetFileAttributesW(widePath(dir.file("LASTCALL.ANS"), "test").c_str(), FILE_ATTRIBUTE_READONLY));
  // The name differs from the stored one in case only, so it means the same file; the listing must
  // still show the upper-case spelling.
  replaceFile(dir.file("lastcall.ans"), "new");
  EXPECT_EQ(dir.listing(), "LASTCALL.ANS");
  EXPECT_EQ(dir.read("LASTCALL.ANS"), "new");
  EXPECT_NE(attributesOf(dir.file("LASTCALL.ANS")) & FILE_ATTRIBUTE_READONLY, 0u);

  // The other direction: a file that was not read-only must not become so by being replaced.
  dir.write("plain.asc", "old");
  replaceFile(dir.file("plain.asc"), "new");
  EXPECT_EQ(attributesOf(dir.file("plain.asc")) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST(ReplaceFileWin32, WaitsForANodeThatHasTheBulletinOpen) {
  TempDir dir;
  dir.write("last.asc", "old");
  HANDLE node = openLikeANode(dir.file("last.asc"));
  ASSERT_NE(node, INVALID_HANDLE_VALUE);
  // The handle closes after 300 ms, well inside kReplaceRetry, so replaceFile can only succeed by
  // trying again after its first refusal.
  std::thread closeSoon([node] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CloseHandle(node);
  });
  replaceFile(dir.file("last.asc"), "new");
  closeSoon.join();
  EXPECT_EQ(dir.read("last.asc"), "new");
  EXPECT_EQ(dir.listing(), "last.asc");
}

TEST(ReplaceFileWin32, GivesUpAfterTenSecondsWithTheOldFileAndNoTemporary) {
  TempDir dir;
  dir.write("last.asc", "old");
  // Read-only, so that the failed replacement also has to leave the attribute as it was, which is
  // checked at the end.
  ASSERT_TRUE(SetFileAttributesW(widePath(dir.file("last.asc"), "test").c_str(), FILE_ATTRIBUTE_READONLY));
  HANDLE node = openLikeANode(dir.file("last.asc"));
  ASSERT_NE(node, INVALID_HANDLE_VALUE);
  auto start = std::chrono::steady_clock::now();
  try {
    replaceFile(dir.file("last.asc"), "new");
    ADD_FAILURE() << "replaced a file that a node has open";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.file(), dir.file("last.asc"));
    EXPECT_FALSE(failure.reason().empty());
  }
  auto waited = std::chrono::steady_clock::now() - start;
  CloseHandle(node);
  // The lower bound shows that the retries went on for the whole of kReplaceRetry, with 100 ms of
  // slack; the upper one that they stop soon after it.
  EXPECT_GE(waited, kReplaceRetry - std::chrono::milliseconds(100));
  EXPECT_LT(waited, kReplaceRetry + std::chrono::milliseconds(3000));
  EXPECT_EQ(dir.read("last.asc"), "old");
  EXPECT_NE(attributesOf(dir.file("last.asc")) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(dir.listing(), "last.asc");
}

TEST(OpenForReadingWin32, OnlyARegularFileIsOpenedAndNothingWaits) {
  TempDir dir;
  dir.makeDir("directory.dat");
  // The process id keeps test runs that overlap from using the same pipe name.
  const std::string pipe = "\\\\.\\pipe\\briskole-test-" + std::to_string(GetCurrentProcessId());
  // Outbound from the server, so a client may open it for reading. Nothing is ever written to it:
  // a read would block, which the one-second limit below would show.
  HANDLE server = CreateNamedPipeW(widePath(pipe, "test").c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0,
                                   nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir.file("directory.dat"), "Is a directory"},
      {"NUL", "not a regular file (a character device)"},
      {dir.file("NUL"), "not a regular file (a character device)"},
      {pipe, "not a regular file (a pipe)"},
  };
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    try {
      FileHandle file;
      openForReading(c.path, file);
      ADD_FAILURE() << "opened " << c.path;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.cause(), c.path + ": " + c.reason);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << c.path;
  }
  CloseHandle(server);
}

// Written on the console's handler thread and read by the test's, hence atomic. 0 means that no
// event was seen since the last reset.
std::atomic<long long> gBreakSeenAt{0};

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Stands for the handlers the program has before its first hold; it takes
// the event, so that the test process lives on.
BOOL WINAPI noteBreak(DWORD event) {
  // FALSE passes other events, such as Ctrl-C, on to the next handler.
  if (event != CTRL_BREAK_EVENT) return FALSE;
  gBreakSeenAt = nowMs();
  return TRUE;
}

bool breakSeenWithin(std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (gBreakSeenAt == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
  return gBreakSeenAt != 0;
}

TEST(HeldSignalsWin32, CtrlBreakWaitsForTheHoldToEnd) {
  // This has to come before the first hold of the process: Windows calls the handler registered
  // last first, so waitForTheHold then runs ahead of noteBreak and can keep the event from it.
  ASSERT_TRUE(SetConsoleCtrlHandler(noteBreak, TRUE));
  gBreakSeenAt = 0;
  if (!testing::sendConsoleEvent(CTRL_BREAK_EVENT)) GTEST_SKIP() << "no console event can be sent here (wine refuses GenerateConsoleCtrlEvent)";
  // An event without a hold has to arrive first; otherwise the silence during the hold below would
  // prove nothing.
  ASSERT_TRUE(breakSeenWithin(2s)) << "Ctrl-Break never came";
  {
    HeldSignals outer("last.rip");
    HeldSignals inner("last.ans");  // holds nest
    gBreakSeenAt = 0;
    ASSERT_TRUE(testing::sendConsoleEvent(CTRL_BREAK_EVENT));
    // Gives the handler thread time to start and to reach its wait, or to call noteBreak if the
    // hold fails.
    std::this_thread::sleep_for(300ms);
    // The depth goes from 2 to 1, so the event object stays unset and the handler goes on waiting.
    inner.release();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(gBreakSeenAt, 0) << "acted on during the hold";
    // Taken before the release, so that the handler can not record an earlier time when the hold
    // works.
    long long releasedAt = nowMs();
    outer.release();
    ASSERT_TRUE(breakSeenWithin(2s));
    EXPECT_GE(gBreakSeenAt, releasedAt);
  }
  // Left in place, it would swallow Ctrl-Break for the rest of the test process.
  SetConsoleCtrlHandler(noteBreak, FALSE);
}

TEST(FilesWin32, PathsAreCodePage437WithEitherSeparator) {
  TempDir dir;
  dir.makeDir("sub");
  // 84h is "ä" in code page 437, and so in the name the system stores.
  std::string name = dir.file("sub") + "\\b\x84r.asc";
  replaceFile(name, "text");
  // The listing is in UTF-8, where "ä" is C3h A4h.
  EXPECT_EQ(dir.listing("sub"), "b\xC3\xA4r.asc");
  FileHandle file;
  // Only the ASCII letters change case here; 84h stays the lower-case "ä".
  ASSERT_EQ(openForReading(dir.file("sub/B\x84R.ASC"), file), LookupResult::opened);
  char buffer[8];
  EXPECT_EQ(std::string(buffer, file.readUpTo(buffer, sizeof buffer)), "text");
  file.close();
  // The answer has the stored spelling, in code page 437 again, and keeps the "\" it was asked
  // with.
  EXPECT_EQ(existingNameOrSelf(dir.file("sub\\B\x84R.ASC")), dir.file("sub\\b\x84r.asc"));

  FileHandle none;
  EXPECT_EQ(openForReading(dir.file("sub\\missing.dat"), none), LookupResult::missing);
  EXPECT_EQ(openForReading(dir.file("nowhere\\missing.dat"), none), LookupResult::noDirectory);
  // The length 4 keeps the zero byte and the "b" after it in the string. Were the path cut at the
  // zero, a file "a" would turn up in the listing below.
  EXPECT_THROW(replaceFile(dir.file("sub") + std::string("\\a\0b", 4), "x"), Failure);
  EXPECT_EQ(dir.listing("sub"), "b\xC3\xA4r.asc");
}

// A killed run's temporary file beside a bulletin named with "\\" is
// found by the bulletin's own name, as the temporary file was named.
TEST(RemoveLeftTemporariesWin32, FindsTheLeftoversOfNamesWithEitherSeparator) {
  TempDir dir;
  dir.makeDir("sub");
  dir.write("sub/.last.rip.0123456789abcdef.tmp", "");
  dir.write("sub/.last.asc.0123456789abcdef.tmp", "");
  // One bulletin is named with "\" and one with "/"; both leftovers must go.
  removeLeftTemporaries({dir.file("sub") + "\\last.rip", dir.file("sub/last.asc")});
  EXPECT_EQ(dir.listing("sub"), "");
}

TEST(FilesWin32, CausesAreTheSystemsMessages) {
  TempDir dir;
  try {
    replaceFile(dir.file("nowhere\\last.asc"), "x");
    ADD_FAILURE() << "wrote into a missing directory";
  } catch (const Failure& failure) {
    // Compared with systemMessage and not with fixed words, since the text depends on the system's
    // language.
    EXPECT_EQ(failure.reason(), systemMessage(ERROR_PATH_NOT_FOUND));
  }
  std::string message = systemMessage(ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(message.empty());
  EXPECT_NE(message.back(), '\n');
  EXPECT_NE(message.back(), '.');
}

}  // namespace
}  // namespace briskole
