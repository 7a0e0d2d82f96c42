// The JSON feed of the last callers as a run writes it: a document that a
// JSON reader takes, whose texts give back the callers' own bytes, written
// only when it changes.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <regex>

#include "caller/history.h"
#include "caller/interbbs.h"
#include "caller/jam_base.h"
#include "support/jam_area.h"
#include "support/process.h"
#include "support/record.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

const char kFour[] = "My \"BBS\" \\ \x8E\r\nLASTON.DAT\r\ntext/lastcall\r\nn\r\n";

// Every byte 00h-FFh in the callers' texts: the names 32 bytes each, the
// locations and times the rest of them again, quotes and backslashes
// among them.
std::string hostileLaston() {
  std::string laston;
  for (int block = 7; block >= 0; --block) {
    std::string name, location, time;
    for (int b = 0; b < 32; ++b) name += static_cast<char>(block * 32 + b);
    for (int b = 0; b < 30; ++b) location += static_cast<char>((block * 32 + b + 16) % 256);
    for (int b = 0; b < 8; ++b) time += static_cast<char>(255 - block * 32 - b);
    laston += recordBytes({.number = 100 + block,
                           .name = name,
                           .location = location,
                           .speed = "\"\\\x7F\x01\xFF",
                           .time = time,
                           .newUser = 0});
  }
  return laston;
}

// Reads the feed with Python's JSON reader and prints each text of it as
// the code-page-437 bytes it stands for, in hexadecimal: the board's name,
// then each caller's number, name, location, speed, logon, new and seen.
const char kReader[] = R"(
import json, sys
def cp437(s):
    return ''.join('%02x' % (ord(c) if ord(c) < 0x80 else c.encode('cp437')[0]) for c in s)
feed = json.load(open(sys.argv[1], encoding='utf-8'))
print(cp437(feed['bbs']), feed['updated'])
for c in feed['callers']:
    print(c['number'], cp437(c['name']), cp437(c['location']), cp437(c['speed']), cp437(c['logon']),
          json.dumps(c['new']), json.dumps(c['seen']))
)";

std::string hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

class JsonFeedRun : public ::testing::Test {
 protected:
  // Python's JSON reader is the feed's judge; .ci/json.sh installs it.
  void SetUp() override {
    if (runProcess({"python3", "-c", "import json"}, ProcessOptions{}).status != 0) {
      GTEST_SKIP() << "python3 is not installed (bash .ci/json.sh installs it)";
    }
    dir.makeDir("text");
  }
  ProcessResult run() { return runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true}); }
  std::string readBack() {
    dir.write("reader.py", kReader);
    ProcessResult r = runProcess({"python3", dir.file("reader.py"), dir.file("feed.json")}, ProcessOptions{});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  TempDir dir;
};

TEST_F(JsonFeedRun, AHostileCallerComesBackAsItsBytes) {
  dir.write("briskole.cfg", std::string(kFour) + "list=text/lastten\r\ncount=15\r\njson=feed.json\r\n");
  dir.write("LASTON.DAT", hostileLaston());
  ProcessResult r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(runProcess({"python3", "-m", "json.tool", dir.file("feed.json")}, ProcessOptions{}).status, 0);

  std::string want = hex("My \"BBS\" \\ \x8E") + " ";
  // The history was started now: its entries are of unknown date.
  want += "[-0-9]+T[:0-9]+Z\n";
  for (int block = 7; block >= 0; --block) {
    std::string record = hostileLaston().substr((7 - block) * 92, 92);
    want += std::to_string(100 + block) + " " + hex(record.substr(5, 32)) + " " + hex(record.substr(44, 30)) + " " +
            hex("\"\\\x7F\x01\xFF") + " " + hex(record.substr(81, 8)) + " false null\n";
  }
  EXPECT_TRUE(std::regex_match(readBack(), std::regex(want))) << readBack();
}

TEST_F(JsonFeedRun, TheCallersNewestFirstWithTheirMoments) {
  dir.write("briskole.cfg", std::string(kFour) + "list=text/lastten\r\ncount=2\r\nhide=the sysop\r\njson=feed.json\r\n");
  dir.write("LASTON.DAT", recordBytes({.number = 1, .name = "MARY"}));
  ASSERT_EQ(run().status, 0);
  dir.write("LASTON.DAT", recordBytes({.number = 2, .name = "THE SYSOP"}));
  ASSERT_EQ(run().status, 0);
  std::time_t before = std::time(nullptr);
  dir.write("LASTON.DAT", recordBytes({.number = 3, .name = "JOHN"}) + recordBytes({.number = 2, .name = "THE SYSOP"}));
  ASSERT_EQ(run().status, 0);
  std::time_t after = std::time(nullptr);
  std::string out = readBack();
  // hide and count apply: JOHN, then MARY (seeded, no date), not the sysop.
  ASSERT_TRUE(std::regex_match(out, std::regex("[0-9a-f]+ [-0-9T:]+Z\n"
                                               "3 4a4f484e [ 0-9a-f]+ true \"[-0-9T:]+Z\"\n"
                                               "1 4d415259 [ 0-9a-f]+ true null\n")))
      << out;
  History history = parseHistory(dir.read("briskole.his"));
  ASSERT_EQ(history.entries.size(), 3u);
  EXPECT_GE(history.entries.back().seen, before);
  EXPECT_LE(history.entries.back().seen, after);
  EXPECT_EQ(history.changed, history.entries.back().seen);

  // Nothing new: the feed is left as it is.
  struct stat was {}, now {};
  stat(dir.file("feed.json").c_str(), &was);
  ASSERT_EQ(run().status, 0);
  stat(dir.file("feed.json").c_str(), &now);
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
}

TEST_F(JsonFeedRun, WithoutAListTheLastCallerOnly) {
  dir.write("briskole.cfg", std::string(kFour) + "json=feed.json\r\n");
  dir.write("LASTON.DAT", recordBytes({.number = 2, .name = "JOHN"}) + recordBytes({.number = 1, .name = "MARY"}));
  ASSERT_EQ(run().status, 0);
  EXPECT_TRUE(std::regex_match(readBack(), std::regex("[0-9a-f]+ [-0-9T:]+Z\n2 4a4f484e [ 0-9a-f]+ true null\n")))
      << readBack();
  EXPECT_FALSE(dir.exists("text/lastten.asc"));
}

// With a board directory, the feed holds its boards too, their texts as
// the network sent them.
TEST_F(JsonFeedRun, TheBoardsOfTheBoardDirectory) {
  dir.makeDir("msgbase");
  makeJamArea(dir.file("msgbase/fsx"));
  JamPost post =
      ilcJamPost(ilcBody({"Jane", "Quiet \"Modem\" @HANGUP@", "12/20/26", "09:41p", "Oslo", "Linux", "21:1/101"}));
  appendJamMessage(dir.file("msgbase/fsx"), post, 1);
  dir.write("LASTON.DAT", recordBytes({.number = 1, .name = "MARY"}));
  dir.write("reader.py", "import json, sys\nprint(json.load(open(sys.argv[1], encoding='utf-8')).get('boards'))\n");
  auto boards = [&] {
    ProcessResult r = runProcess({"python3", dir.file("reader.py"), dir.file("feed.json")}, ProcessOptions{});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  dir.write("briskole.cfg", std::string(kFour) + "json=feed.json\r\nilcarea=msgbase/fsx\r\nilcboards=text/boards\r\n");
  ASSERT_EQ(run().status, 0);
  EXPECT_EQ(boards(),
            "[{'name': 'Quiet \"Modem\" @HANGUP@', 'address': '21:1/101', 'system': 'Linux', 'seen': "
            "'2026-12-20T21:41:00', 'callers': 1}]\n");
  // Without one, the feed is of the callers alone.
  dir.write("briskole.cfg", std::string(kFour) + "json=feed.json\r\nilcarea=msgbase/fsx\r\nilclist=text/ilc\r\n");
  ASSERT_EQ(run().status, 0);
  EXPECT_EQ(boards(), "None\n");
}

TEST_F(JsonFeedRun, AFeedNamedAsAnotherFileFails) {
  dir.write("LASTON.DAT", recordBytes({.number = 1, .name = "MARY"}));
  const struct {
    const char* json;
    std::string other;
  } cases[] = {
      {"text/lastcall.asc", "the bulletin \"text/lastcall.asc\""},
      {"LASTON.DAT", "the last-callers file \"LASTON.DAT\""},
      {"briskole.his", "the history \"briskole.his\""},
      {"text/lastten.rip", "the list \"text/lastten.rip\""},
      {"briskole.cfg", "the settings file \"briskole.cfg\""},
      {".briskole.lock", "the board's lock file \".briskole.lock\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    dir.write("briskole.cfg", std::string(kFour) + "list=text/lastten\r\njson=" + c.json + "\r\n");
    ProcessResult r = run();
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("briskole.cfg: the JSON feed \"" + std::string(c.json) + "\" is " + c.other +
                         " (edit the json= line; CONFIG keeps it)"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(dir.read("LASTON.DAT"), recordBytes({.number = 1, .name = "MARY"}));

  // A history that a run keeps as it is, and so does not write, is read
  // all the same: the feed may not take its place.
  dir.write("briskole.cfg", std::string(kFour) + "list=text/lastten\r\n");
  ASSERT_EQ(run().status, 0);
  const std::string history = dir.read("briskole.his");
  dir.write("briskole.cfg", std::string(kFour) + "list=text/lastten\r\njson=briskole.his\r\n");
  ProcessResult kept = run();
  EXPECT_EQ(kept.status, 3);
  EXPECT_NE(kept.err.find("briskole.cfg: the JSON feed \"briskole.his\" is the history \"briskole.his\" (edit the "
                          "json= line; CONFIG keeps it)"),
            std::string::npos)
      << kept.err;
  EXPECT_EQ(dir.read("briskole.his"), history);
}

}  // namespace
}  // namespace briskole
