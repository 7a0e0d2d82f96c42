/*
 * Checks the settings table from three sides: the lines CHECK shows for settings in force, the
 * masking of a secret, and the agreement of the rows with the manual. The line tests send text
 * through readSettingLines and then settingLines, both with the same rows, so reader and display
 * are tested as a pair. The secret tests use a small table of their own in place of settingRows.
 * The manual test builds one map from the page and one from the rows and compares the two.
 */
#include "config/settings_table.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "base/failure.h"
#include "support/golden.h"

namespace briskole {
namespace {

using testing::readSourceFile;

// The pause answer "y" shows as yes in CHECK's lines; linesOf cuts the lines of these four off
// again.
const Settings kFour{"My BBS", "LASTON.DAT", "text/lastcall", "y"};

std::vector<std::string> linesOf(std::string_view own, std::span<const SettingRow> rows = settingRows()) {
  std::vector<std::string> lines = settingLines(BoardSettings{kFour, readSettingLines(rows, own, 5)}, rows);
  // settingLines puts the four first, one line each, so at least four lines are there to erase.
  lines.erase(lines.begin(), lines.begin() + 4);
  return lines;
}

TEST(SettingLines, TheFourAsCheckShowsThem) {
  EXPECT_EQ(settingLines(BoardSettings{kFour, {}}),
            (std::vector<std::string>{"board name: \"My BBS\"", "last-callers file: LASTON.DAT",
                                      "bulletins: text/lastcall.rip, .ans, .asc", "pause at the end: yes"}));
  Settings noPause = kFour;
  // The whole answer counts, not its first letter: "y" shows as yes, "yes" as no.
  noPause.pauseAnswer = "yes";
  EXPECT_EQ(settingLines(BoardSettings{noPause, {}})[3], "pause at the end: no");
}

// One line a setting in force, in the table's order; a default shows while
// a setting that uses it is in force.
TEST(SettingLines, OneLineASettingInForce) {
  struct Case {
    const char* row;
    const char* own;
    std::vector<std::string> lines;
  } cases[] = {
      {"none", "", {}},
      {"defaults that nothing uses, and given as they are", "count=10\r\nsauce=no\r\ntimefmt=%H:%M\r\n", {}},
      {"a list uses its count's default",
       "list=lists/lastten\r\n",
       {"list=lists/lastten: the path and base name of the lists of the last callers",
        "count=10 (the default): the callers a list shows"}},
      {"a value a line of those that repeat, in file order",
       "speedlabel=38400 Telnet\r\nhide=The Sysop\r\nspeedlabel=0 Local\r\nhide=Co Sysop\r\n",
       {"hide=The Sysop: a caller's name that is never listed", "hide=Co Sysop: a caller's name that is never listed",
        "speedlabel=38400 Telnet: what a caller's speed is shown as",
        "speedlabel=0 Local: what a caller's speed is shown as"}},
      {"art uses both formats", "datefmt=%d.%m.%Y\r\nart=art/last\r\nsauce=yes\r\n",
       {"datefmt=%d.%m.%Y: how the art's @DATE@ shows a caller's date",
        "timefmt=%H:%M (the default): how the art's @SEEN@ shows a caller's time of day",
        "art=art/last: the path and base name of the bulletins' templates",
        "sauce=yes: a SAUCE record at the end of every .ans and .asc"}},
      {"the page and its font", "html=www/index.html\r\nhtmlfont=fonts/vga.ttf\r\n",
       {"html=www/index.html: the path of the board's web page",
        "htmlfont=fonts/vga.ttf: the font of the web page's screens, a .woff2 or .ttf file"}},
      {"posting uses the system's default, not the count's",
       "ilcarea=msgbase/fsx\r\nilcaddress=21:1/100\r\nilcpost=yes\r\nilccount=10\r\n",
       {"ilcarea=msgbase/fsx: the JAM base of the InterBBS echo area", "ilcaddress=21:1/100: the board's FTN address",
        "ilcpost=yes: this board's callers posted into the InterBBS area",
        "ilcsystem=" + std::string(kIlcSystemDefault) + " (the default): the system sent with each caller"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Whole lists are compared, so a line too many or one out of order fails as well.
    EXPECT_EQ(linesOf(c.own), c.lines);
  }
}

// A secret setting, as a table of two rows.
constexpr SettingRow kWithSecret[] = {
    {.name = "list", .kind = SettingKind::path, .field = ownField(&OwnSettings::list), .text = "the lists"},
    {.name = "password", .kind = SettingKind::ascii, .field = ilcField(&IlcSettings::system), .low = 1, .high = 8,
     .needs = {"list"}, .secret = true, .text = "the password"},
};

// Neither CHECK nor a cause shows a secret in the clear, whatever is wrong
// with its line.
TEST(SecretSetting, IsShownMaskedInCheckAndInEveryCause) {
  // Hunter2 has seven bytes, within the row's 1 to 8, and the list it needs is given: the value is
  // taken, and only its display is masked.
  EXPECT_EQ(linesOf("list=l\r\npassword=Hunter2\r\n", kWithSecret),
            (std::vector<std::string>{"list=l: the lists", "password=********: the password"}));
  struct Case {
    const char* row;
    const char* own;
    const char* reason;
  } cases[] = {
      {"too long", "password=Hunter2Hunter2\r\n",
       "line 5: password \"********\" is not 1 to 8 printable ASCII characters"},
      {"without its =", "password Hunter2\r\n", "line 5: \"password ********\" is not name=value"},
      {"given twice", "list=l\r\npassword=Hunter2\r\npassword=Hunter2\r\n",
       "line 7: password is set again (first on line 6)"},
      {"without what it needs", "password=Hunter2\r\n", "line 5: password needs list, the lists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    try {
      readSettingLines(kWithSecret, c.own, 5);
      // Reached only when the reader took the line. It records the failure without leaving the
      // loop, so the other cases still run.
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.reason(), c.reason);
      // Looks for a part of the value only, so that a shortened secret in the cause is found too.
      EXPECT_EQ(failure.cause().find("Hunter"), std::string::npos) << failure.cause();
    }
  }
}

// The manual's SETTINGS table: a tab-separated row for each setting, its
// name and its value as the manual's words for the kind say it.
std::map<std::string, std::string> manualSettings() {
  // Gives an empty map when the section or its table is not found, which the caller has to check.
  std::string page = readSourceFile("docs/briskole.1");
  std::size_t section = page.find("\n.SH SETTINGS\n");
  // A search from npos finds nothing, so a missing heading leaves `start` and `end` at npos too,
  // and the check below covers all three.
  std::size_t start = page.find("\n.TS\n", section);
  std::size_t end = page.find("\n.TE\n", start);
  if (section == std::string::npos || start == std::string::npos || end == std::string::npos) return {};
  std::istringstream table(page.substr(start, end - start));
  std::map<std::string, std::string> settings;
  // The rows follow the headings' rule ("_"); each starts with a name and
  // a tab, and its text block (T{ ... T}) runs over more lines.
  bool inRows = false;
  for (std::string line; std::getline(table, line);) {
    if (!inRows) {
      // The rule itself is used up here; the first row is the line after it.
      inRows = line == "_";
      continue;
    }
    std::size_t tab = line.find('\t');
    // Lines of a text block without a tab are no rows, and the line that closes a block is skipped
    // even if a tab follows.
    if (tab == std::string::npos || line.starts_with("T}")) continue;
    std::size_t tab2 = line.find('\t', tab + 1);
    // With no second tab the count is far larger than the line, and substr stops at the line's
    // end.
    settings[line.substr(0, tab)] = line.substr(tab + 1, tab2 - tab - 1);
  }
  return settings;
}

// The value column as the manual has it, roff's en dash "\(en" included: a number from 1 to 15
// gives "1\(en15". A new kind needs a case here, or its value starts out empty.
std::string manualValue(const SettingRow& row) {
  auto range = [&](const char* what) {
    return std::to_string(row.low) + "\\(en" + std::to_string(row.high) + what;
  };
  std::string value;
  switch (row.kind) {
    case SettingKind::text: value = "text"; break;
    case SettingKind::path: value = row.low > 0 ? "path, not empty" : "path"; break;
    case SettingKind::yesNo: value = "yes or no"; break;
    case SettingKind::number: value = range(""); break;
    case SettingKind::timeFormat: value = "format"; break;
    case SettingKind::ftnAddress: value = "FTN address"; break;
    case SettingKind::ascii: value = range(" ASCII"); break;
    case SettingKind::speedLabel: value = "speed label"; break;
    case SettingKind::areaTag: value = "echo tag"; break;
    case SettingKind::packetPassword: value = "password"; break;
  }
  // The order is fixed: ", repeats" comes before ", secret".
  if (repeats(row)) value += ", repeats";
  if (row.secret) value += ", secret";
  return value;
}

TEST(SettingRows, AreTheManualsTable) {
  std::map<std::string, std::string> manual = manualSettings();
  // Stops here with one clear message, where the comparison would list every row as missing.
  ASSERT_FALSE(manual.empty()) << "no SETTINGS table in docs/briskole.1";
  std::map<std::string, std::string> rows;
  for (const SettingRow& row : settingRows()) rows[std::string(row.name)] = manualValue(row);
  // Equal maps mean that neither side has a setting the other lacks. Both are sorted by name, so
  // the order of the rows is not tested.
  EXPECT_EQ(manual, rows);
}

}  // namespace
}  // namespace briskole
