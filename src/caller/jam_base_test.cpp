/*
 * Checks the JAM base code by writing real bases in a temporary directory and reading them back,
 * either from the files or from copies of their bytes in memory. The tests on damage, bounds and
 * wants share a base of three messages made by `appendJamMessage`; where bytes are to be broken,
 * each case breaks its own copy, so cases can not affect each other. What is expected is mostly
 * the list of texts that survive, oldest first, with the counters beside it. Tests of a taken lock
 * and of a failed write need a second handle or process, so they differ by platform. On failure
 * they compare the files as well as the error, since a refused post must leave nothing behind.
 */
#include "caller/jam_base.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "support/jam_area.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace briskole {
namespace {

using testing::TempDir;

// Sender, receiver, subject and address come from the shared helper, so the tests vary only the
// text. The CR belongs to the stored text and counts in every length below: "one\r" is 4 bytes.
JamPost post(std::string text = "hello\r") { return testing::ilcJamPost(std::move(text)); }

// Goes from the highest byte down, shifting earlier ones up: bytes 00 04 00 00 give 1024. The cast
// to unsigned char keeps a byte of 80h or more from being sign-extended over the bits already
// collected. There is no bounds check, so `at + 3` must lie inside `bytes`.
std::uint32_t le32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// Turns no message down, so whatever is absent from a result was left out by the limits, by damage
// or by a deleted mark.
JamWant anyText(const JamMessage&) { return JamWant::text; }

// The empty text returns the start value as it is; a final inversion would make it 0.
TEST(JamCrc, IsTheCrcOfTheLowerCasedText) {
  EXPECT_EQ(jamCrc("ALL"), 0xC4E78E22u);
  EXPECT_EQ(jamCrc("all"), 0xC4E78E22u);
  EXPECT_EQ(jamCrc(""), 0xFFFFFFFFu);
}

TEST(JamBase, AppendedMessagesReadBackAndPassTheIndependentReader) {
  TempDir dir;
  std::string base = dir.file("fsx_dat");
  testing::makeJamArea(base);
  std::string first = appendJamMessage(base, post("one\r"), 0x10);
  std::string second = appendJamMessage(base, post("two\r"), 0x10);
  // The same floor twice: the second serial still follows the first.
  EXPECT_EQ(first, "21:1/100 00000010");
  EXPECT_EQ(second, "21:1/100 00000011");
  // A floor above the serials in use wins over counting on: 0x20 is taken although 0x12 would be
  // next.
  EXPECT_EQ(appendJamMessage(base, post("three\r"), 0x20), "21:1/100 00000020");

  std::string jhr = dir.read("fsx_dat.jhr");
  EXPECT_EQ(le32At(jhr, 8), 3u);   // ModCounter
  EXPECT_EQ(le32At(jhr, 12), 3u);  // ActiveMsgs
  // Three records of 8 bytes: the CRC of the lowered receiver name, here that of "all", then the
  // offset of the message header. The first header follows the 1024-byte base header directly.
  std::string jdx = dir.read("fsx_dat.jdx");
  ASSERT_EQ(jdx.size(), 24u);
  EXPECT_EQ(le32At(jdx, 0), 0xC4E78E22u);
  EXPECT_EQ(le32At(jdx, 4), 1024u);
  EXPECT_EQ(dir.read("fsx_dat.jdt"), "one\rtwo\rthree\r");
  EXPECT_EQ(dir.read("fsx_dat.jlr"), "");

  JamArea area = readJamBase(base, anyText);
  EXPECT_TRUE(area.damage.empty());
  ASSERT_EQ(area.messages.size(), 3u);
  const JamMessage& m = area.messages[1];
  EXPECT_EQ(m.number, 2u);
  EXPECT_EQ(m.attribute, kJamLocal | kJamTypeEcho);
  EXPECT_EQ(m.dateWritten, 1798113660u);
  EXPECT_EQ(m.sender, "ibbslastcall");
  EXPECT_EQ(m.receiver, "ALL");
  EXPECT_EQ(m.subject, "ibbslastcall-data");
  EXPECT_EQ(m.msgid, second);
  EXPECT_EQ(m.text, "two\r");

  // Comes after the other checks because GTEST_SKIP leaves the test body: without the external
  // reader, everything above has still been checked.
  std::string problems = testing::jamReadCheck(base);
  if (problems == testing::kNoJamReader) GTEST_SKIP() << "the FTN lab's reader is not here";
  EXPECT_EQ(problems, "");
}

// An address has to match as a whole: 21:1/1000 begins with 21:1/100, 21:1/10 is the beginning of
// it and 21:1/100.1 is a point below it, and none of them raises the serial. A serial counts only
// with 8 hex digits. The highest one decides, not the last: 100, 180, 120 give 181.
TEST(MsgidSerial, FollowsTheBoardsOwnAndRepeatsNone) {
  auto ids = [](std::initializer_list<const char*> msgids) {
    std::vector<JamMessage> messages;
    for (const char* msgid : msgids) {
      JamMessage message;
      message.msgid = msgid;
      messages.push_back(message);
    }
    return messages;
  };
  struct Case {
    const char* name;
    std::vector<JamMessage> messages;
    std::uint32_t serial;
  } cases[] = {
      {"none yet: the floor", {}, 0x100},
      {"ours below the floor", ids({"21:1/100 00000005"}), 0x100},
      {"ours at and above it", ids({"21:1/100 00000100", "21:1/100 00000180", "21:1/100 00000120"}), 0x181},
      {"other addresses'", ids({"21:1/1000 00000500", "21:1/10 00000500", "21:1/100.1 00000500"}), 0x100},
      {"not a serial", ids({"21:1/100 0000050", "21:1/100 zzzzzzzz"}), 0x100},
      // Anyone may post a MSGID of our address: the top serial is no end.
      {"the top serial", ids({"21:1/100 ffffffff"}), 0x100},
      {"up to the top", ids({"21:1/100 fffffffe", "21:1/100 ffffffff"}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nextMsgidSerial(c.messages, "21:1/100", 0x100), c.serial);
  }
  EXPECT_EQ(ftnMsgid("21:1/100.1", 0xABC), "21:1/100.1 00000abc");
}

// The .jhr exists but is empty, which is no JAM header either. The failure must still name the
// missing .jdt, so missing files are reported before the content is judged. The listing then shows
// that opening did not create the other files.
TEST(JamBase, AMissingAreaFailsAndIsNotCreated) {
  TempDir dir;
  dir.write("fsx_dat.jhr", "");
  for (bool writing : {false, true}) {
    SCOPED_TRACE(writing ? "append" : "read");
    try {
      if (writing) {
        appendJamMessage(dir.file("fsx_dat"), post(), 1);
      } else {
        readJamBase(dir.file("fsx_dat"), anyText);
      }
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.reason(), "no such file: the echo area does not exist (the tosser's configuration creates it)");
      EXPECT_EQ(failure.file(), dir.file(writing ? "fsx_dat.jdt" : "fsx_dat.jdt"));
    }
    EXPECT_EQ(dir.listing(), "fsx_dat.jhr");
  }
}

// A base of three messages in memory, broken by `damage`.
struct Bytes {
  std::string jhr, jdt, jdx;
};

// Texts of 4, 4 and 6 bytes lie back to back in the .jdt, at offsets 0, 4 and 8. The cases that
// move or cut texts rely on these numbers.
Bytes threeMessages() {
  TempDir dir;
  std::string base = dir.file("a");
  testing::makeJamArea(base);
  for (const char* text : {"one\r", "two\r", "three\r"}) appendJamMessage(base, post(text), 1);
  return {dir.read("a.jhr"), dir.read("a.jdt"), dir.read("a.jdx")};
}

// Low byte first, the counterpart of `le32At`. It overwrites in place and does not grow the
// string, so the four bytes must exist already.
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST(JamBase, ADamagedBaseGivesTheMessagesThatCanBeRead) {
  const Bytes good = threeMessages();
  // Byte 12 is the offset field of the second index record: 8 bytes of the first record, then 4 of
  // CRC. Within the header found there, the cases below patch SubfieldLen at +8, the attributes at
  // +52, TxtOffset at +60 and TxtLen at +64; the first subfield starts at +76 with its DatLen at
  // +80.
  const std::size_t second = le32At(good.jdx, 12);  // the second message's header
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas can not capture anything; that is why the offset of
    // the second header is handed in.
    void (*damage)(Bytes&, std::size_t second);
    std::vector<std::string> texts;
    bool damaged;
  } cases[] = {
      {"nothing wrong", [](Bytes&, std::size_t) {}, {"one\r", "two\r", "three\r"}, false},
      {"deleted: left out, not damage", [](Bytes& b, std::size_t at) { put32(b.jhr, at + 52, 0x80000001); },
       {"one\r", "three\r"}, false},
      {"an empty index slot", [](Bytes& b, std::size_t) { put32(b.jdx, 12, 0xFFFFFFFF); }, {"one\r", "three\r"}, false},
      {"no base header", [](Bytes& b, std::size_t) { b.jhr[0] = 'X'; }, {}, true},
      {"a .jhr cut inside the base header", [](Bytes& b, std::size_t) { b.jhr.resize(1000); }, {}, true},
      {"index offset past the .jhr", [](Bytes& b, std::size_t) { put32(b.jdx, 12, 0x7FFFFFF0); },
       {"one\r", "three\r"}, true},
      {"index offset at the base header", [](Bytes& b, std::size_t) { put32(b.jdx, 12, 0); }, {"one\r", "three\r"},
       true},
      {"a header without its signature", [](Bytes& b, std::size_t at) { b.jhr[at] = 'X'; }, {"one\r", "three\r"}, true},
      {"SubfieldLen past the .jhr", [](Bytes& b, std::size_t at) { put32(b.jhr, at + 8, 0xFFFFFF00); },
       {"one\r", "three\r"}, true},
      {"a subfield's DatLen past SubfieldLen", [](Bytes& b, std::size_t at) { put32(b.jhr, at + 76 + 4, 5000); },
       {"one\r", "three\r"}, true},
      {"TxtLen past the .jdt", [](Bytes& b, std::size_t at) { put32(b.jhr, at + 64, 0xFFFFFFF0); },
       {"one\r", "three\r"}, true},
      {"TxtOffset past the .jdt", [](Bytes& b, std::size_t at) { put32(b.jhr, at + 60, 0xFFFFFFF0); },
       {"one\r", "three\r"}, true},
      {"the .jdx ends in a part record", [](Bytes& b, std::size_t) { b.jdx.resize(b.jdx.size() - 3); },
       {"one\r", "two\r"}, true},
      {"a .jdt cut short", [](Bytes& b, std::size_t) { b.jdt.resize(5); }, {"one\r"}, true},
      // Not how writers lay texts out, but each message still gets its own
      // bytes, read after the newer one's.
      {"a text that runs on into the next one's",
       [](Bytes& b, std::size_t at) {
         // The .jdt grows from 14 to 15 bytes. Offset 9 is the "h" of "three\r", and 6 bytes from
         // there end exactly at the new end of the file, so the range is valid and no damage is
         // expected.
         b.jdt += "X";
         put32(b.jhr, at + 60, 9);
         put32(b.jhr, at + 64, 6);
       },
       {"one\r", "hree\rX", "three\r"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    c.damage(bytes, second);
    JamBytes source(bytes.jhr, bytes.jdt, bytes.jdx);
    JamArea area = readJamArea(source, anyText);
    std::vector<std::string> texts;
    for (const JamMessage& m : area.messages) texts.push_back(m.text);
    EXPECT_EQ(texts, c.texts);
    // Only whether damage was reported is compared, not its wording. This tells a message left out
    // as deleted or as an empty slot from one lost to broken bytes.
    EXPECT_EQ(!area.damage.empty(), c.damaged);
  }
}

// The bounds are set one byte to either side of the real sizes. The budget for two messages leaves
// 75 bytes, one short of the next 76-byte header, so reading stops there with `budgetSpent` set. A
// text bound of 4 still admits "one\r" and "two\r" but not the 6 bytes of "three\r", and a
// subfield bound of 117 misses all three messages by one byte.
TEST(JamBase, ReadingKeepsToTheNewestMessagesAndItsBounds) {
  const Bytes good = threeMessages();
  struct Case {
    const char* name;
    // Fields a case does not name keep the defaults of `JamLimits`, so each case has one bound at
    // work.
    JamLimits limits;
    std::vector<std::string> texts;
    std::size_t tooLarge;
    bool budgetSpent;
  } cases[] = {
      {"the newest two records", {.records = 2}, {"two\r", "three\r"}, 0, false},
      {"the newest two texts", {.messages = 2}, {"two\r", "three\r"}, 0, false},
      // Each message costs its 76-byte header, its 118 bytes of subfields
      // and its text.
      {"a budget for the newest two", {.readBytes = 2 * (76 + 118) + 6 + 4 + 75}, {"two\r", "three\r"}, 0, true},
      {"a budget for none", {.readBytes = 75}, {}, 0, true},
      {"texts over their bound skipped, the others read", {.textBytes = 4}, {"one\r", "two\r"}, 1, false},
      {"subfields over their bound skipped", {.subfieldBytes = 117}, {}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JamBytes source(good.jhr, good.jdt, good.jdx);
    JamArea area = readJamArea(source, anyText, c.limits);
    std::vector<std::string> texts;
    for (const JamMessage& m : area.messages) texts.push_back(m.text);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(area.tooLarge, c.tooLarge);
    EXPECT_EQ(area.budgetSpent, c.budgetSpent);
  }
}

// A message skipped as too large costs the budget only its header: the
// ones behind it are still read.
TEST(JamBase, MessagesSkippedUnreadLeaveTheBudgetToTheOthers) {
  TempDir dir;
  std::string base = dir.file("a");
  testing::makeJamArea(base);
  appendJamMessage(base, post("old\r"), 1);
  // 65 texts of 65,536 bytes are 4,259,840 bytes, more than the budget of 4,194,304. Were skipped
  // texts charged to it, reading would stop before the oldest message, "old\r".
  for (int i = 0; i < 65; ++i) appendJamMessage(base, post(std::string(64 * 1024, 'x')), 1);
  JamArea area = readJamBase(base, anyText, {.readBytes = 4 * 1024 * 1024, .textBytes = 4096});
  ASSERT_EQ(area.messages.size(), 1u);
  EXPECT_EQ(area.messages[0].text, "old\r");
  EXPECT_EQ(area.tooLarge, 65u);
  // Skipped messages count as looked at: 65 too large and one kept.
  EXPECT_EQ(area.looked, 66u);
  EXPECT_FALSE(area.budgetSpent);
}

// The reader takes small pieces out of larger blocks it reads: across
// many blocks of each file, with texts near each other and far apart, each
// message still gets its own bytes.
TEST(JamBase, EveryMessageOfALargeBaseReadsBackAsWritten) {
  TempDir dir;
  std::string base = dir.file("a");
  testing::makeJamArea(base);
  // The number in front makes texts differ even where length and letter agree. Each fifth text is
  // usually long: i = 5 gives "5" and 39595 % 20000 = 19595 letters, while i = 7 gives "7" and 7
  // letters. The long lengths are multiples of 5, at most 19995, so with three digits they stay
  // within the text bound of 20000 used below.
  auto textOf = [](std::size_t i) {
    return std::to_string(i) + std::string(i % 5 == 0 ? (i * 7919) % 20000 : i % 300, static_cast<char>('a' + i % 26));
  };
  constexpr std::size_t kMessages = 700;
  for (std::size_t i = 0; i < kMessages; ++i) appendJamMessage(base, post(textOf(i)), 1);
  // Guards the premise of the test: with too small a .jhr it would pass without crossing blocks.
  // At 76 + 118 bytes for each message, 700 of them and the base header make 136,824 bytes,
  // against 131,072 asked for.
  ASSERT_GT(dir.read("a.jhr").size(), 2u * 64 * 1024);
  auto wanted = [](const JamMessage& m) { return m.number % 3 == 1 ? JamWant::header : JamWant::text; };
  // Records and messages are both raised to or kept at the number written, so neither bound drops
  // one. The read budget stays at its default of 4 MiB, which the texts and headers together do
  // not reach.
  JamArea area = readJamBase(base, wanted, {.records = kMessages, .messages = kMessages, .textBytes = 20000});
  EXPECT_TRUE(area.damage.empty());
  ASSERT_EQ(area.messages.size(), kMessages);
  // Message numbers start at 1 and `i` at 0, so i = 0, 3, 6 are the ones kept without text.
  for (std::size_t i = 0; i < kMessages; ++i) {
    const JamMessage& m = area.messages[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(m.number, i + 1);
    EXPECT_EQ(m.text, m.number % 3 == 1 ? "" : textOf(i));
    EXPECT_EQ(m.subject, "ibbslastcall-data");
    EXPECT_EQ(m.msgid.substr(0, 9), "21:1/100 ");
  }
}

// Covers the three answers at once: number 1 is turned down, yet still counts in `looked`, and
// number 2 is kept with an empty text.
TEST(JamBase, WhatIsWantedOfEachMessage) {
  const Bytes good = threeMessages();
  JamBytes source(good.jhr, good.jdt, good.jdx);
  JamArea area = readJamArea(source, [](const JamMessage& m) {
    return m.number == 3 ? JamWant::text : m.number == 2 ? JamWant::header : JamWant::nothing;
  });
  ASSERT_EQ(area.messages.size(), 2u);
  EXPECT_EQ(area.messages[0].number, 2u);
  EXPECT_EQ(area.messages[0].text, "");
  EXPECT_EQ(area.messages[1].text, "three\r");
  EXPECT_EQ(area.looked, 3u);
}

// The zeroed .jhr has the full 1024 bytes, so it is the missing signature that is refused, not the
// length. "1234" is half of an 8-byte index record. Both must be noticed before the first write,
// which the comparison of the three files shows.
TEST(JamBase, NoPostIntoABrokenBase) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"no base header", "a.jhr", std::string(1024, '\0'), "not a JAM base: it does not start with a JAM base header"},
      {"a part index record", "a.jdx", "1234", "damaged: it ends in a part record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testing::makeJamArea(dir.file("a"));
    dir.write(c.file, c.bytes);
    std::string before = dir.read("a.jhr") + dir.read("a.jdt") + dir.read("a.jdx");
    try {
      appendJamMessage(dir.file("a"), post(), 1);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.reason(), c.reason);
    }
    EXPECT_EQ(dir.read("a.jhr") + dir.read("a.jdt") + dir.read("a.jdx"), before);
  }
}

#ifdef _WIN32
TEST(JamBase, APostWaitsForTheLockOnlyBriefly) {
  TempDir dir;
  std::string base = dir.file("a");
  testing::makeJamArea(base);
  // Another program of the board, with byte 0 of the .jhr locked as
  // Windows message programs lock it.
  HANDLE other = CreateFileA((base + ".jhr").c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  OVERLAPPED at{};
  // Windows holds byte-range locks by handle, so a second handle in the same process is enough to
  // stand for another program. The range is one byte at the offset in `at`, which is 0.
  ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(appendJamMessage(base, post(), 1, std::chrono::milliseconds(300)), Failure);
  // The lower bound shows that the post kept trying for the whole wait instead of giving up at the
  // first refusal.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  // The text is the first thing a post writes, so an empty .jdt means that nothing was written
  // before the lock was held.
  EXPECT_EQ(dir.read("a.jdt"), "");
  UnlockFileEx(other, 0, 1, 0, &at);
  EXPECT_EQ(appendJamMessage(base, post(), 1, std::chrono::milliseconds(300)), "21:1/100 00000001");
  // The post let go of the lock: the other program takes it at once.
  EXPECT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
  CloseHandle(other);
}
#else
TEST(JamBase, ALinkAtTheBasesNameIsNotWrittenThrough) {
  TempDir dir;
  testing::makeJamArea(dir.file("a"));
  dir.write("elsewhere", "");
  // The name has to be free first: symlink fails on one that exists.
  ASSERT_EQ(::unlink(dir.file("a.jdt").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), dir.file("a.jdt").c_str()), 0);
  EXPECT_THROW(appendJamMessage(dir.file("a"), post(), 1), Failure);
  EXPECT_EQ(dir.read("elsewhere"), "");
  EXPECT_EQ(dir.read("a.jdx"), "");
}

// Runs `step` in a child process; its exit status.
template <typename Step>
int inChild(Step step) {
  // The child leaves by `_exit`, which skips exit handlers and the flushing of buffers inherited
  // from the test program. Test assertions made in the child would be lost with it, so `step` has
  // to report through its result.
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(step());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives 128, which differs from the results the step below returns
  // itself.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(JamBase, APostWaitsForTheLockOnlyBriefly) {
  TempDir dir;
  std::string base = dir.file("a");
  testing::makeJamArea(base);
  // Two pipes keep the processes in step: `ready` tells the test whether the lock was obtained,
  // `release` keeps the holder alive until the test is done with it.
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  // A real second process is needed here: fcntl locks belong to the process, so one taken by the
  // test itself would not conflict with that of the post.
  pid_t holder = ::fork();
  if (holder == 0) {
    // Another program of the board, with the lock on byte 0 of the .jhr.
    int fd = ::open((base + ".jhr").c_str(), O_RDWR);
    // The braces zero the structure, which leaves `l_start` at 0; with a length of 1 the lock
    // covers byte 0 alone.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    char c = ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the holder has tried for the lock. Without this wait the post could come first
  // and succeed.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  auto start = std::chrono::steady_clock::now();
  try {
    appendJamMessage(base, post(), 1, std::chrono::milliseconds(300));
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.cause(), base + ".jhr: another program has held the base's lock for 0.3 s");
  }
  auto waited = std::chrono::steady_clock::now() - start;
  // The upper bound equals the default `kJamLockWait`, so a post that ignored the 300 ms passed in
  // would fail here.
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
  EXPECT_EQ(dir.read("a.jdt"), "");
  // Once the other program lets go, the post goes in.
  (void)!::write(release[1], "x", 1);
  ::waitpid(holder, nullptr, 0);
  // The holder has been waited for by now, and its lock ended with the process, so this post can
  // not meet it any more.
  EXPECT_EQ(appendJamMessage(base, post(), 1, std::chrono::milliseconds(300)), "21:1/100 00000001");
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

TEST(JamBase, AFailedWriteTakesBackWhatWasAppended) {
  TempDir dir;
  std::string base = dir.file("a");
  testing::makeJamArea(base);
  appendJamMessage(base, post("first\r"), 1);
  // Taken after a first successful post, so taking back must cut to the former lengths and not
  // merely empty the files.
  std::string before[] = {dir.read("a.jhr"), dir.read("a.jdt"), dir.read("a.jdx")};
  // The text fits under the limit; the header, appended beyond the .jhr's
  // 1024 bytes and more, does not.
  int status = inChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // The .jhr already holds 1024 + 76 + 118 = 1218 bytes, so appending there goes past 1100,
    // while the .jdt needs only 13. With SIGXFSZ ignored the write returns an error instead of
    // ending the process. The limit is set in the child because the test program could otherwise
    // be left with it.
    struct rlimit limit {1100, 1100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      appendJamMessage(base, post("second\r"), 1);
      return 1;
    } catch (const Failure& failure) {
      // 0 means that the failure named the .jhr as intended, 2 that another file failed and 1 that
      // the post went through.
      return failure.file() == base + ".jhr" ? 0 : 2;
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("a.jhr"), before[0]);
  EXPECT_EQ(dir.read("a.jdt"), before[1]);
  EXPECT_EQ(dir.read("a.jdx"), before[2]);
}
#endif

}  // namespace
}  // namespace briskole
