/*
 * Checks how a caller record is decoded from bytes and how it is read from a file. The decoding
 * tests build a record in memory and alter or shorten it, to pin down length bytes, the signed
 * flag and absent bytes. The file tests each work in a directory of their own, and several compare
 * its listing afterwards to show that reading created or renamed nothing.
 */
#include "caller/caller_record.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/failure.h"
#include "support/record.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using testing::TempDir;

// A record of caller `number` with only `name` and the new-user `flag` set.
std::string bareRecord(std::int32_t number, const std::string& name, std::int16_t flag) {
  return testing::recordBytes({.number = number, .name = name, .location = "", .speed = "", .time = "", .newUser = flag});
}

TEST(CallerRecord, DecodesTheFields) {
  CallerRecord rec = decodeCallerRecord(testing::recordBytes(
      {.number = -2, .name = "JOHN Q PUBLIC", .location = "Springfield", .speed = "14400", .time = "21:34", .newUser = 1}));
  EXPECT_EQ(rec.callerNumber, -2);
  EXPECT_EQ(pascalToString(rec.callerName), "JOHN Q PUBLIC");
  EXPECT_EQ(pascalToString(rec.location), "Springfield");
  EXPECT_EQ(pascalToString(rec.speedText), "14400");
  EXPECT_EQ(pascalToString(rec.logonTime), "21:34");
  EXPECT_EQ(rec.newUserFlag, 1);
}

TEST(CallerRecord, LengthBytes) {
  std::string bytes = bareRecord(0, "", 0);
  // Fills the 36 storage bytes behind the name's length byte at offset 4, which stays 0, so the
  // text must still read as empty.
  for (int i = 0; i < 36; ++i) bytes[5 + i] = static_cast<char>('A' + i % 26);
  EXPECT_EQ(pascalToString(decodeCallerRecord(bytes).callerName), "");  // length 0
  // 200 is more than the 36 bytes of storage, so the text is all 36 letters, A to Z and then A to
  // J, and does not run on into the location.
  bytes[4] = static_cast<char>(200);
  EXPECT_EQ(pascalToString(decodeCallerRecord(bytes).callerName), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ");
  bytes[4] = 3;
  bytes[5] = '\0';  // any byte may be text
  // The count is needed here: without it the string would end at its leading zero byte.
  EXPECT_EQ(pascalToString(decodeCallerRecord(bytes).callerName), std::string("\0BC", 3));
}

TEST(CallerRecord, NewUserFlagIsSigned) {
  struct Case {
    std::int16_t flag;
    // 0x8000 has only the sign bit set, and 0x0100 only a bit of the high byte, so a decoder that
    // dropped either would fail here.
    std::int16_t decoded;
  } cases[] = {{1, 1}, {0, 0}, {-1, -1}, {static_cast<std::int16_t>(0x8000), -32768}, {0x0100, 256}};
  for (const auto& c : cases) {
    EXPECT_EQ(decodeCallerRecord(bareRecord(0, "", c.flag)).newUserFlag, c.decoded);
  }
}

TEST(CallerRecord, MissingBytesReadAsZero) {
  std::string full = bareRecord(0x01020304, "AB", 1);
  // Seven bytes are the four of the number, the name's length byte and "AB"; the flag at offset 90
  // is past them.
  CallerRecord shortRecord = decodeCallerRecord(full.substr(0, 7));
  EXPECT_EQ(shortRecord.callerNumber, 0x01020304);
  EXPECT_EQ(pascalToString(shortRecord.callerName), std::string("AB", 2));
  EXPECT_EQ(shortRecord.newUserFlag, 0);
  EXPECT_EQ(decodeCallerRecord(full.substr(0, 91)).newUserFlag, 1);  // low byte only
  CallerRecord empty = decodeCallerRecord("");
  EXPECT_EQ(empty.callerNumber, 0);
  EXPECT_EQ(pascalToString(empty.location), "");
}

TEST(ReadCallerRecord, FromFiles) {
  TempDir dir;
  // The bytes of 'x' are a second record, which a read of one record must leave alone.
  dir.write("LASTON.DAT", bareRecord(7, "CHER", 0) + std::string(92, 'x'));
  EXPECT_EQ(readLastCaller(dir.file("LASTON.DAT")).record().callerNumber, 7);

  // The number's two upper bytes are absent and read as zero, which gives 5 in little-endian
  // order. The size is given because the text holds a zero byte.
  dir.write("short.dat", std::string("\x05\x00", 2));
  EXPECT_EQ(readLastCaller(dir.file("short.dat")).record().callerNumber, 5);

  dir.write("empty.dat", "");
  EXPECT_EQ(readLastCaller(dir.file("empty.dat")).record().callerNumber, 0);
}

TEST(ReadCallerRecord, FoundUnderAnotherCaseAndLeftUnchanged) {
  TempDir dir;
  std::string bytes = bareRecord(42, "X", 0);
  dir.write("laston.dat", bytes);
  // The file may now only be read, so opening it must not ask for write access.
  chmod(dir.file("laston.dat").c_str(), 0444);
  EXPECT_EQ(readLastCaller(dir.file("LASTON.DAT")).record().callerNumber, 42);
  EXPECT_EQ(dir.listing(), "laston.dat");
  EXPECT_EQ(dir.read("laston.dat"), bytes);
}

TEST(ReadCallerRecord, ExactNameWinsThenFirstInByteOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "names that differ only in case are one name on Windows";
#endif
  TempDir dir;
  // The three names differ only in case, so the test needs a file system that keeps them apart.
  dir.write("laston.dat", bareRecord(1, "", 0));
  dir.write("Laston.dat", bareRecord(2, "", 0));
  dir.write("LASTON.dat", bareRecord(3, "", 0));
  EXPECT_EQ(readLastCaller(dir.file("laston.dat")).record().callerNumber, 1);
  EXPECT_EQ(readLastCaller(dir.file("LASTON.DAT")).record().callerNumber, 3);  // "LASTON.dat" < "Laston.dat"
}

TEST(ReadCallerRecord, AMissingFileReadsAsNoBytesAndIsNotCreated) {
  TempDir dir;
  LastCaller last = readLastCaller(dir.file("LASTON.DAT"));
  EXPECT_TRUE(last.missing);
  EXPECT_EQ(last.bytes, "");
  EXPECT_EQ(last.record().callerNumber, 0);
  EXPECT_EQ(dir.listing(), "");
}

TEST(ReadCallerRecord, MissingDirectoryOrUnreadableFileFails) {
  TempDir dir;
  // A missing directory is an error, unlike a missing file in a directory that exists.
  EXPECT_THROW(readLastCaller(dir.file("nowhere/LASTON.DAT")), Failure);
  dir.makeDir("sub");
  EXPECT_THROW(readLastCaller(dir.file("sub")), Failure);  // a directory can not be read
  // Neither failed read left a file or a directory behind.
  EXPECT_EQ(dir.listing(), "sub");
}

}  // namespace
}  // namespace briskole
