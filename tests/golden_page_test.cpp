// The board's web page as a run writes it on fixed boards, against bytes
// kept in tests/golden: the example board's, and that of a board whose
// name, callers and network write markup, with the texts that page must
// show as text (which .ci/web.sh looks for in Chromium's DOM of it). With
// BRISKOLE_WRITE_GOLDEN=1 in the environment the kept files are written
// anew instead (then look at them, in a browser too, before committing).

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/cp437.h"
#include "bulletin/caller_text.h"
#include "bulletin/ilc_list.h"
#include "caller/caller_record.h"
#include "caller/history.h"
#include "caller/interbbs.h"
#include "caller/jam_base.h"
#include "support/board.h"
#include "support/golden.h"
#include "support/jam_area.h"
#include "support/record.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// When the callers of both boards last changed: 2026-12-24 11:42:27 UTC.
constexpr std::int64_t kChanged = 1798112547;

// The page the run writes on `board`, as text/lastcall.html.
std::string pageOf(const Board& board) {
  ProcessResult r = board.run({"-q"});
  EXPECT_EQ(r.status, 0) << r.err;
  return board.read("text/lastcall.html");
}

// The example board with its page line taken in, its history in the
// layout its first run leaves it, changed at kChanged.
std::string examplePage() {
  std::string settings = readSourceFile("examples/board/BRISKOLE.CFG");
  std::size_t line = settings.find("#html=");
  EXPECT_NE(line, std::string::npos) << "the example board has no #html= line";
  if (line != std::string::npos) settings.erase(line, 1);
  History history = parseHistory(readSourceFile("examples/board/briskole.his"));
  history.changed = kChanged;
  Board board;
  board.withSettingsFile(settings)
      .withLastCallers(readSourceFile("examples/board/LASTON.DAT"))
      .withHistory(historyBytes(history));
  return pageOf(board);
}

struct HostilePage {
  std::string page;
  // The texts it must show as text, a line each after its kind and a tab:
  // bbs (the title, the heading and the caption), caller (the whole text
  // of a cell of the table) or remote (in the InterBBS list), in UTF-8
  // after the caller-text rules.
  std::string texts;
};

// A board whose name, callers and InterBBS posts are markup, quotes,
// character references, comment and CDATA ends, BBS codes and code page
// 437's high bytes, with a list, an InterBBS list and a feed.
HostilePage hostilePage() {
  const Settings settings{"<b>Hostile</b> & \"BBS\" ]]> -->", "LASTON.DAT", "text/lastcall", "Y"};
  // Oldest first; the first was seen before the history began.
  const RecordFields callers[] = {
      {.number = 1, .name = "<script>alert(1)</script>", .location = "</pre><script>", .time = "<i>"},
      {.number = 2, .name = "<img src=x onerror=alert(1)>", .location = "\"'&amp;<!--", .newUser = 0},
      {.number = 3, .name = "]]> --> <!-- x", .location = "M\x81nchen \x8e\x99\x9a \xe1\xff"},
      {.number = 4, .name = "\x1b[2J|01%CL\x07 &lt;", .location = "<style>*{}</style>"},
      {.number = 5, .name = "' onmouseover='x", .location = "\" autofocus=\"", .newUser = 0},
  };
  History history;
  std::int64_t seen = kChanged - 4 * 3600;
  for (const RecordFields& fields : callers) {
    HistoryEntry entry;
    std::string bytes = recordBytes(fields);
    std::copy(bytes.begin(), bytes.end(), entry.record.begin());
    entry.seen = fields.number == 1 ? kUnknownMoment : seen;
    seen += 3600;
    history.entries.push_back(entry);
  }
  history.changed = kChanged;
  const std::vector<IlcRecord> network = {
      {{"<script>x</script>", "<img onerror=a>", "12/24/26", "09:00p", "\"'&]]>-->", "Linux", "21:1/1"}},
      {{"J\x99RG \xe1\xff", "</pre><b>", "12/24/26", "08:00p", "<!-- &amp; -->", "DOS", "21:1/2"}},
  };

  Board board;
  board.withSettings(settings,
                     "list=text/lastten\r\nilcarea=echo/ilc\r\nilclist=text/ilc\r\n"
                     "json=text/feed #1 'a&b'.json\r\nhtml=text/lastcall.html\r\n")
      .withLastCallers(recordBytes(callers[4]))
      .withHistory(historyBytes(history));
  board.dir().makeDir("echo");
  makeJamArea(board.file("echo/ilc"));
  for (auto it = network.rbegin(); it != network.rend(); ++it) {
    JamPost post;
    post.sender = kIlcSender;
    post.receiver = "ALL";
    post.subject = kIlcSubject;
    post.originAddress = it->fields.address;
    post.text = ilcBody(it->fields);
    appendJamMessage(board.file("echo/ilc"), post, 1);
  }

  HostilePage hostile;
  hostile.page = pageOf(board);
  hostile.texts = "bbs\t" + toUtf8(settings.bbsName) + "\n";
  for (auto it = std::rbegin(callers); it != std::rend(callers); ++it) {
    CallerRecord record = decodeCallerRecord(recordBytes(*it));
    std::vector<std::string_view> shown = {pascalText(record.callerName), pascalText(record.location)};
    if (it->number == 1) shown.push_back(pascalText(record.logonTime));
    for (std::string_view text : shown) hostile.texts += "caller\t" + toUtf8(harmless(text)) + "\n";
  }
  IlcCounts counts;
  for (const IlcEntry& entry : ilcEntries(network, IlcClock{*ilcMinutes("12/24/26", "10:00p")}, counts)) {
    ListCells cells = ilcCells(entry);
    for (std::size_t column : {0u, 1u, 4u}) hostile.texts += "remote\t" + toUtf8(cells[column].view()) + "\n";
  }
  return hostile;
}

TEST(GoldenPages, SameBytesOnEveryMachine) {
  bool write = std::getenv("BRISKOLE_WRITE_GOLDEN") != nullptr;
  HostilePage hostile = hostilePage();
  const struct {
    const char* kept;
    std::string made;
  } files[] = {
      {"tests/golden/example-board/lastcall.html", examplePage()},
      {"tests/golden/hostile/lastcall.html", hostile.page},
      {"tests/golden/hostile/lastcall-texts.txt", hostile.texts},
  };
  for (const auto& file : files) {
    if (write) {
      writeSourceFile(file.kept, file.made);
      continue;
    }
    std::string want = readSourceFile(file.kept);
    EXPECT_TRUE(file.made == want) << file.kept << ": " << firstDifference(file.made, want);
  }
}

// Nothing on the page is fetched from elsewhere and nothing runs; the
// example board's page is small enough for the slowest link a sysop
// serves it on.
TEST(GoldenPages, SelfContainedAndSmall) {
  std::string example = examplePage();
  for (const std::string& page : {example, hostilePage().page}) {
    for (const char* reference : {"http:", "https:", "//", "<script", "<img", "url(", "@import"}) {
      SCOPED_TRACE(reference);
      EXPECT_EQ(page.find(reference), std::string::npos);
    }
  }
  EXPECT_LT(example.size(), 64u * 1024);
}

}  // namespace
}  // namespace briskole
