// Runs with the sysop's own art: templates found, read and filled before
// anything is written, SAUCE records added, and bad templates that leave
// the old bulletins as they were.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "support/jam_area.h"
#include "support/process.h"
#include "support/record.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

std::string annRecord() {
  return recordBytes({.number = 12345, .name = "ANN|LEE", .location = "Oslo", .speed = "28800", .time = "09:15"});
}

const char kSettings[] = "Art BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\nlist=text/lastten\r\n";

class ArtRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.makeDir("text");
    dir.makeDir("art");
    dir.write("LASTON.DAT", annRecord());
  }
  ProcessResult run(const std::string& ownLines) {
    dir.write("briskole.cfg", kSettings + ownLines);
    return runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  }
  // The bulletins and lists the built-in writers make for this board.
  std::string builtIn(const std::string& file) {
    TempDir plain;
    plain.makeDir("text");
    plain.write("LASTON.DAT", annRecord());
    plain.write("briskole.cfg", kSettings);
    ProcessResult r = runBriskole({}, ProcessOptions{.dir = plain.path(), .closedInput = true});
    EXPECT_EQ(r.status, 0) << r.err;
    return plain.read(file);
  }
  TempDir dir;
};

TEST_F(ArtRun, EachTemplateThatExistsMakesItsForm) {
  dir.write("art/mine.rip", "!|@0A0A@NAME:^9@|@0A1A@SPEED@\r\n");
  dir.write("art/MINE.ANS", "\x1b[1m@NAME:>9@ @BBS@\x1b[0m\r\n\x1A" "SAUCE00 not art");  // found by its case
  dir.write("art/ten.top.asc", "@BBS@: @COUNT@\r\n");
  dir.write("art/ten.mid.asc", "@POS@ @NAME@");
  dir.write("art/ten.mid.ans", "@POS@.");
  dir.write("art/ten.bot.rip", "no middle: the built-in list");
  ProcessResult r = run("art=art/mine\r\nlistart=art/ten\r\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("text/lastcall.rip"), "!|@0A0A ANN?LEE|@0A1A28,800\r\n%PA\r\n");
  EXPECT_EQ(dir.read("text/lastcall.ans"), "\x1b[1m  ANN?LEE Art BBS\x1b[0m\r\n%PA\r\n");
  EXPECT_EQ(dir.read("text/lastcall.asc"), builtIn("text/lastcall.asc"));
  EXPECT_EQ(dir.read("text/lastten.asc"), "Art BBS: 1\r\n1 ANN?LEE\r\n%PA\r\n");
  EXPECT_EQ(dir.read("text/lastten.ans"), "1.\r\n%PA\r\n");
  EXPECT_EQ(dir.read("text/lastten.rip"), builtIn("text/lastten.rip"));
}

TEST_F(ArtRun, ABadTemplateLeavesEveryBulletinAsItWas) {
  for (const char* file : {"text/lastcall.rip", "text/lastcall.ans", "text/lastcall.asc", "text/lastten.ans"}) {
    dir.write(file, "old");
  }
  dir.makeDir("art/dir.ans");
  struct Case {
    const char* name;
    std::string lines;
    std::string cause;
  } cases[] = {
      {"larger than 64 KiB", "art=art/big\r\n",
       "art/big.ans: larger than 64 KiB (edit the art= line, or mend the file; CONFIG keeps it)"},
      {"a directory", "art=art/dir\r\n", "art/dir.ans: "},
      {"a list part even without its middle", "listart=art/big\r\n",
       "art/big.top.ans: larger than 64 KiB (edit the listart= line, or mend the file; CONFIG keeps it)"},
      {"a directory that does not exist", "art=nowhere/mine\r\n",
       "nowhere/mine.rip: the art's directory does not exist (edit the art= line, or mend the file; CONFIG keeps "
       "it)"},
  };
  dir.write("art/big.ans", std::string(64 * 1024 + 1, 'x'));
  dir.write("art/big.top.ans", std::string(64 * 1024 + 1, 'x'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult r = run(c.lines);
    // A template is read with the settings that name it.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("Please run BRISKOLE CONFIG, you config file is corrupt/old"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("briskole: " + c.cause), std::string::npos) << r.err;
    EXPECT_EQ(dir.listing("text"), "lastcall.ans lastcall.asc lastcall.rip lastten.ans");
    EXPECT_EQ(dir.read("text/lastcall.rip"), "old");
    EXPECT_EQ(dir.read("text/lastten.ans"), "old");
  }
  EXPECT_FALSE(dir.exists("briskole.his"));
}

// A template named as a file the run writes would be overwritten by it,
// or, while it is not there, be that file at the next run: the run stops
// before it writes anything, and the sysop's art stays as it is.
TEST_F(ArtRun, ATemplateThatIsAFileTheRunWritesStopsTheRun) {
  dir.write("text/lastcall.ans", "the sysop's art @NAME@");
  dir.write("art/ten.mid.asc", "@POS@ @NAME@");
  dir.makeDir("echo");
  makeJamArea(dir.file("echo/ilc"));
  const std::string area = dir.read("echo/ilc.jhr");
  struct Case {
    const char* name;
    std::string lines;
    std::string cause;
  } cases[] = {
      {"the bulletins' names", "art=text/lastcall\r\n",
       "the template \"text/lastcall.rip\" is the bulletin \"text/lastcall.rip\" (edit the art= line; CONFIG keeps "
       "it)"},
      {"the bulletins' names in another case, no template there yet", "art=text/LASTCALL\r\n",
       "the template \"text/LASTCALL.rip\" is the bulletin \"text/lastcall.rip\" (edit the art= line; CONFIG keeps "
       "it)"},
      {"a list template as the feed", "listart=art/ten\r\njson=art/ten.mid.asc\r\n",
       "the JSON feed \"art/ten.mid.asc\" is the template \"art/ten.mid.asc\" (edit the json= line; CONFIG keeps "
       "it)"},
      {"the InterBBS area's header as the web page", "ilcarea=echo/ilc\r\nilclist=text/ilc\r\nhtml=echo/ilc.jhr\r\n",
       "the web page \"echo/ilc.jhr\" is the InterBBS area's file \"echo/ilc.jhr\" (edit the html= line; CONFIG "
       "keeps it)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult r = run(c.lines);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, programLines("Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: briskole.cfg: " +
                                  c.cause + "\n"));
    EXPECT_EQ(dir.listing("text"), "lastcall.ans");
    EXPECT_EQ(dir.read("text/lastcall.ans"), "the sysop's art @NAME@");
    EXPECT_EQ(dir.read("art/ten.mid.asc"), "@POS@ @NAME@");
    EXPECT_EQ(dir.read("echo/ilc.jhr"), area);
  }
}

TEST_F(ArtRun, AFifoIsNotWaitedOn) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
  ASSERT_EQ(mkfifo(dir.file("art/fifo.asc").c_str(), 0600), 0);
  ProcessResult r = run("art=art/fifo\r\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(r.timedOut);
  EXPECT_NE(r.err.find("briskole: art/fifo.asc: "), std::string::npos) << r.err;
  EXPECT_EQ(dir.listing("text"), "");
#endif
}

TEST_F(ArtRun, AFileOfExactly64KiBIsATemplate) {
  dir.write("art/mine.asc", std::string(64 * 1024 - 6, '.') + "@TIME@");
  ProcessResult r = run("art=art/mine\r\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("text/lastcall.asc"), std::string(64 * 1024 - 6, '.') + "09:15\r\n%PA\r\n");
}

std::string today() {
  std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", std::localtime(&now));
  return text;
}

std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST_F(ArtRun, SauceRecordsOnEveryAnsAndAscAndNoRip) {
  // An editor's record and comments at the end of the template are left out.
  std::string comments = "COMNT" + std::string(64, 'c');
  std::string editorRecord = "SAUCE00" + std::string(97, ' ') + std::string("", 1) + std::string(23, '\0');
  dir.write("art/mine.ans", "@NAME@\r\nline 2\r\n" + comments + editorRecord);
  std::string board = "Art BBS With A Name Longer Than Twenty";
  dir.write("briskole.cfg", board + "\r\nLASTON.DAT\r\ntext/lastcall\r\nn\r\nlist=text/lastten\r\nart=art/mine\r\nsauce=yes\r\n");
  ProcessResult r = runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  ASSERT_EQ(r.status, 0) << r.err;
  struct Case {
    const char* file;
    const char* title;
    char fileType;
  } cases[] = {
      {"text/lastcall.ans", "Last caller", 1},
      {"text/lastcall.asc", "Last caller", 0},
      {"text/lastten.ans", "Last callers", 1},
      {"text/lastten.asc", "Last callers", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string file = dir.read(c.file);
    ASSERT_GT(file.size(), 129u);
    std::size_t art = file.size() - 129;
    EXPECT_EQ(file.find('\x1A'), art);
    std::string record = file.substr(art + 1);
    EXPECT_EQ(record.substr(0, 7), "SAUCE00");
    EXPECT_EQ(record.substr(7, 35), (c.title + std::string(35, ' ')).substr(0, 35));
    EXPECT_EQ(record.substr(42, 20), board.substr(0, 20));
    EXPECT_EQ(record.substr(62, 20), std::string(20, ' '));
    EXPECT_EQ(record.substr(82, 8), today());
    EXPECT_EQ(littleEndian(record, 90, 4), art);
    EXPECT_EQ(record[94], 1);
    EXPECT_EQ(record[95], c.fileType);
    EXPECT_EQ(littleEndian(record, 96, 2), 80u);
    std::string before = file.substr(0, art);
    EXPECT_EQ(littleEndian(record, 98, 2), static_cast<std::uint32_t>(std::count(before.begin(), before.end(), '\n')));
    EXPECT_EQ(record.substr(100, 6), std::string(6, '\0'));
    EXPECT_EQ(record.substr(106), "IBM VGA" + std::string(15, '\0'));
  }
  EXPECT_EQ(dir.read("text/lastcall.ans").substr(0, 18), "ANN?LEE\r\nline 2\r\n\x1A");
  EXPECT_EQ(dir.read("text/lastcall.rip").find('\x1A'), std::string::npos);
  EXPECT_EQ(dir.read("text/lastten.rip").find('\x1A'), std::string::npos);
}

}  // namespace
}  // namespace briskole
