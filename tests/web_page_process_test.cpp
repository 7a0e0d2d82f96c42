// The board's web page as a run writes it: one of the board's files, made
// with the others from the same caller and replaced only when its bytes
// change; its font read with the templates, so that a bad one leaves every
// file as it was.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/board.h"
#include "support/record.h"

namespace briskole {
namespace {

using namespace briskole::testing;

constexpr char kPage[] = "text/lastcall.html";

struct stat statOf(const Board& board, const char* name) {
  struct stat st {};
  EXPECT_EQ(stat(board.file(name).c_str(), &st), 0) << name;
  return st;
}

// The rows of the page's table of callers, each "<tr>...</tr>".
std::vector<std::string> tableRows(const std::string& page) {
  std::vector<std::string> rows;
  std::size_t body = page.find("<tbody>");
  for (std::size_t at = page.find("<tr>", body); body != std::string::npos && at != std::string::npos;
       at = page.find("<tr>", at + 1)) {
    rows.push_back(page.substr(at, page.find("</tr>", at) + 5 - at));
  }
  return rows;
}

std::string row(const char* name, const char* from, const char* speed, const char* time, const char* isNew) {
  return std::string("<tr><td>") + name + "</td><td>" + from + "</td><td>" + speed + "</td><td>" + time +
         "</td><td>" + isNew + "</td></tr>";
}

// Without a list the table holds the newest caller alone, as the feed
// does; a run with nothing new leaves the page as it is.
TEST(WebPageRun, MadeWithTheBulletinsAndReplacedOnlyWhenItChanges) {
  Board board;
  board.withSettings(kTestSettings, "html=text/lastcall.html\r\n")
      .withLastCallers(recordBytes({.number = 1, .name = "MARY", .time = "09:00"}));
  ProcessResult r = board.run({"-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string first = board.read(kPage);
  EXPECT_NE(first.find("<title>My BBS</title>"), std::string::npos);
  ASSERT_EQ(tableRows(first).size(), 1u);
  // A history started from LASTON.DAT: the caller's own logon time.
  EXPECT_EQ(tableRows(first)[0], row("MARY", "Springfield, USA", "14,400", "09:00", "Yep!"));

  struct stat was = statOf(board, kPage);
  ASSERT_EQ(board.run({"-q"}).status, 0);
  struct stat now = statOf(board, kPage);
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
  EXPECT_EQ(board.read(kPage), first);

  board.withLastCallers(recordBytes({.number = 2, .name = "JOHN", .newUser = 0}));
  ASSERT_EQ(board.run({"-q"}).status, 0);
  std::string second = board.read(kPage);
  std::vector<std::string> rows = tableRows(second);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].rfind("<tr><td>JOHN</td>", 0), 0u) << rows[0];
  // The bulletin on the page is the one the run wrote, of the same caller.
  EXPECT_LT(second.find("JOHN"), second.find("<table>"));
}

// A caller the list leaves out, for a speed it can not show, is left out
// of the page's table too, and each other row keeps its own speed.
TEST(WebPageRun, TheTableShowsTheCallersOfTheList) {
  Board board;
  board.withSettings(kTestSettings, "list=text/lastten\r\nhtml=text/lastcall.html\r\n")
      .withLastCallers(recordBytes({.number = 3, .name = "THIRD", .speed = "2400", .time = "03:00"}) +
                       recordBytes({.number = 2, .name = "SECOND", .speed = "9E99", .time = "02:00"}) +
                       recordBytes({.number = 1, .name = "FIRST", .speed = "300", .time = "01:00"}));
  ProcessResult r = board.run({"-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("caller 2 left out of the list"), std::string::npos) << r.err;
  EXPECT_EQ(tableRows(board.read(kPage)),
            (std::vector<std::string>{row("THIRD", "Springfield, USA", "2,400", "03:00", "Yep!"),
                                      row("FIRST", "Springfield, USA", "300", "01:00", "Yep!")}));
}

TEST(WebPageRun, TheFeedIsLinkedFromThePagesOwnDirectoryOnly) {
  const struct {
    const char* lines;
    const char* link;  // nullptr: none
  } cases[] = {
      {"html=text/index.html\r\njson=text/callers.json\r\n", "callers.json"},
      {"html=index.html\r\njson=callers.json\r\n", "callers.json"},
      {"html=text/index.html\r\njson=callers.json\r\n", nullptr},
      {"html=index.html\r\njson=text/callers.json\r\n", nullptr},
      {"html=text/index.html\r\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    Board board;
    board.withSettings(kTestSettings, c.lines).withLastCallers(recordBytes());
    ProcessResult r = board.run({"-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string page = board.read(std::string(c.lines).substr(5, std::string(c.lines).find('\r') - 5));
    if (c.link) {
      EXPECT_NE(page.find(std::string("<a href=\"") + c.link + "\" type=\"application/json\">"), std::string::npos);
    } else {
      EXPECT_EQ(page.find("<a "), std::string::npos);
    }
  }
}

// The font is read with the templates: a run that can not use it fails
// with the settings' message, and every file stays as it was.
TEST(WebPageRun, AFontItCanNotUseFailsTheRunBeforeAnyFileIsWritten) {
  const struct {
    const char* row;
    std::string font;  // the bytes of fonts/vga.ttf; "-" for none, "/" for a directory
    std::string cause;
  } cases[] = {
      {"no such file", "-", "fonts/vga.ttf: No such file or directory"},
      {"a directory", "/", "fonts/vga.ttf: Is a directory"},
      {"an OpenType font of outlines", "OTTO font", "fonts/vga.ttf: neither a WOFF2 nor a TrueType font"},
      {"a font larger than 1 MiB", "wOF2" + std::string(1024 * 1024 - 3, 'x'), "fonts/vga.ttf: larger than 1 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    Board board;
    board.withSettings(kTestSettings, "html=text/lastcall.html\r\nhtmlfont=fonts/vga.ttf\r\n")
        .withLastCallers(recordBytes({.number = 2, .name = "JOHN"}))
        .withHistory("old history")
        .withFile("text/lastcall.ans", "old bulletin")
        .withFile(kPage, "old page");
    board.dir().makeDir("fonts");
    if (c.font == "/") {
      board.dir().makeDir("fonts/vga.ttf");
    } else if (c.font != "-") {
      board.withFile("fonts/vga.ttf", c.font);
    }
    ProcessResult r = board.run({"-q"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: " + c.cause +
                         " (edit the htmlfont= line, or mend the file; CONFIG keeps it)\n");
    EXPECT_EQ(board.read(kPage), "old page");
    EXPECT_EQ(board.read("text/lastcall.ans"), "old bulletin");
    EXPECT_EQ(board.read("briskole.his"), "old history");
    EXPECT_EQ(board.textListing(), "lastcall.ans lastcall.html");
  }
}

// The font of 1 MiB, a WOFF2 one, is embedded, and the policy lets it in.
TEST(WebPageRun, AFontOfTheLimitIsEmbedded) {
  Board board;
  board.withSettings(kTestSettings, "html=text/lastcall.html\r\nhtmlfont=vga.woff2\r\n")
      .withLastCallers(recordBytes())
      .withFile("vga.woff2", "wOF2" + std::string(1024 * 1024 - 4, '\xff'));
  ProcessResult r = board.run({"-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string page = board.read(kPage);
  EXPECT_NE(page.find("src:url(data:font/woff2;base64,d09GMv///"), std::string::npos);
  EXPECT_NE(page.find("; font-src data:; "), std::string::npos);
}

TEST(WebPageRun, APageNamedAsAnotherFileFails) {
  const struct {
    const char* lines;
    std::string cause;
  } cases[] = {
      {"html=text/lastcall.ans\r\n", "the web page \"text/lastcall.ans\" is the bulletin \"text/lastcall.ans\" (edit the "
                                     "html= line; CONFIG keeps it)"},
      {"html=LASTON.DAT\r\n", "the web page \"LASTON.DAT\" is the last-callers file \"LASTON.DAT\" (edit the html= "
                              "line; CONFIG keeps it)"},
      {"html=vga.ttf\r\nhtmlfont=vga.ttf\r\n",
       "the web page \"vga.ttf\" is the web page's font \"vga.ttf\" (edit the html= line; CONFIG keeps it)"},
      {"list=text/vga\r\nhtml=index.html\r\nhtmlfont=text/vga.rip\r\n",
       "the list \"text/vga.rip\" is the web page's font \"text/vga.rip\" (edit the list= line; CONFIG keeps it)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    Board board;
    board.withSettings(kTestSettings, c.lines)
        .withLastCallers(recordBytes())
        .withFile("vga.ttf", std::string("\0\x01\0\0", 4))
        .withFile("text/vga.rip", "true");
    ProcessResult r = board.run({"-q"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("briskole: briskole.cfg: " + c.cause), std::string::npos) << r.err;
    EXPECT_EQ(board.read("vga.ttf"), std::string("\0\x01\0\0", 4));
    EXPECT_EQ(board.read("text/vga.rip"), "true");
  }
}

}  // namespace
}  // namespace briskole
