/*
 * Checks separately the steps that lead from the settings file to a caller's speed label.
 * ItemReader gives the rest of the file after the fourth item with the number of its first line,
 * parseOwnSettings turns such lines into settings or a failure on a numbered line, and
 * speedLabelFor looks a speed up in the labels read. Expected settings are built from the defaults
 * and compared as whole structs, so an unwanted change to another field shows too.
 */
#include "config/own_settings.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/failure.h"
#include "config/settings.h"

namespace briskole {
namespace {

// The settings, or the reason of the failure (its fix, the same for every
// line, is checked once below).
struct Parsed {
  // Empty when the lines were refused; `reason` is then filled, and is empty otherwise.
  std::optional<OwnSettings> settings;
  std::string reason;
};

// Turns the exception into a value, so that good and bad rows go through one loop. Only Failure is
// caught. The default of 5 is the first line after four settings that take a line each.
Parsed parse(std::string_view lines, int firstLine = 5) {
  try {
    return {parseOwnSettings(lines, firstLine), ""};
  } catch (const Failure& failure) {
    return {std::nullopt, failure.reason()};
  }
}

// Fields without a parameter keep their defaults, so own("") equals an untouched OwnSettings,
// which is what a parse of no lines must give.
OwnSettings own(std::string list, int count = kListCountDefault, std::vector<std::string> hide = {}) {
  OwnSettings settings;
  settings.list = std::move(list);
  settings.count = count;
  settings.hide = std::move(hide);
  return settings;
}

// The default settings with one change.
OwnSettings ownWith(void (*change)(OwnSettings&)) {
  OwnSettings settings;
  // A plain function pointer accepts a lambda only if it captures nothing, so a row's change has
  // to be written with constants.
  change(settings);
  return settings;
}

// With empty texts and `sauce` false this equals the defaults, so the row for "sauce=NO" shows
// that the value is accepted, not that it changes anything.
OwnSettings withArt(std::string list, std::string art, std::string listart, bool sauce) {
  OwnSettings settings = own(std::move(list));
  settings.art = std::move(art);
  settings.listart = std::move(listart);
  settings.sauce = sauce;
  return settings;
}

TEST(OwnSettings, Table) {
  struct Case {
    const char* name;
    // The row with a zero byte gives its length, 18, because a std::string made from a plain
    // literal would end at that byte: 5 for "list=", 10 for the name, 1 for the zero and 2 for the
    // line end. After \x1A the literal is split, since the "c" of "count" would otherwise be read
    // as another hex digit.
    std::string lines;
    std::optional<OwnSettings> want;
    // Holds the line number as well, so a row also checks how lines are counted.
    const char* reason = "";
  } cases[] = {
      {"none: no list", "", own("")},
      {"the three names", "list=/bbs/text/lastten\r\ncount=15\r\nhide=The Sysop\r\nhide=CO-SYSOP\r\n",
       own("/bbs/text/lastten", 15, {"The Sysop", "CO-SYSOP"})},
      {"LF line ends, no end on the last", "list=a\ncount=3", own("a", 3)},
      {"blanks and tabs around name and value", " \tlist \t= \t/bbs/last ten \t\r\n", own("/bbs/last ten")},
      {"names in any a-z case", "LIST=a\r\nCount=2\r\nHiDe=x\r\n", own("a", 2, {"x"})},
      {"comments and empty lines", "# lists\r\n\r\n   \r\n  # count=99\r\nlist=a\r\n", own("a")},
      {"a # inside a value is kept", "hide=Bob #1\r\n", own("", 10, {"Bob #1"})},
      {"the first = splits", "list=a=b\r\n", own("a=b")},
      {"empty list: no list", "list=\r\n", own("")},
      {"count at both ends", "count=1\r\n", own("", 1)},
      {"count with a leading zero", "count=07\r\n", own("", 7)},
      {"a 1Ah byte ends the file", "list=a\r\n\x1A" "count=99\r\n", own("a")},
      {"bytes 80h-FFh kept", "hide=J\x99RG\r\n", own("", 10, {"J\x99RG"})},
      {"unknown name, numbered from firstLine", "list=a\r\n\r\nlst=b\r\n", std::nullopt,
       "line 7: unknown setting \"lst\""},
      {"empty name", "=a\r\n", std::nullopt, "line 5: unknown setting \"\""},
      {"a name longer than any", "ListListListListListListListListList=a\r\n", std::nullopt,
       "line 5: unknown setting \"ListListListListListListListListList\""},
      {"a zero byte in the list's path", std::string("list=LASTON.DAT\0\r\n", 18), std::nullopt,
       "line 5: the value holds a zero byte"},
      {"no =", "list=a\r\ny, please\r\n", std::nullopt, "line 6: \"y, please\" is not name=value"},
      {"count 0", "count=0\r\n", std::nullopt, "line 5: count \"0\" is not a number from 1 to 15"},
      {"count 16", "count=16\r\n", std::nullopt, "line 5: count \"16\" is not a number from 1 to 15"},
      {"count empty", "count=\r\n", std::nullopt, "line 5: count \"\" is not a number from 1 to 15"},
      {"count with a sign", "count=+5\r\n", std::nullopt, "line 5: count \"+5\" is not a number from 1 to 15"},
      {"count with text", "count=10 callers\r\n", std::nullopt,
       "line 5: count \"10 callers\" is not a number from 1 to 15"},
      {"count beyond int", "count=99999999999999999999\r\n", std::nullopt,
       "line 5: count \"99999999999999999999\" is not a number from 1 to 15"},
      {"list twice", "list=a\r\n# b\r\nlist=b\r\n", std::nullopt, "line 7: list is set again (first on line 5)"},
      {"count twice", "count=5\r\ncount=5\r\n", std::nullopt, "line 6: count is set again (first on line 5)"},
      {"collapse at both ends", "collapse=1\r\n", ownWith([](OwnSettings& s) { s.collapse = 1; })},
      {"collapse a day", "Collapse = 1440\r\n", ownWith([](OwnSettings& s) { s.collapse = 1440; })},
      {"collapse 0", "collapse=0\r\n", std::nullopt, "line 5: collapse \"0\" is not a number from 1 to 1440"},
      {"collapse 1441", "collapse=1441\r\n", std::nullopt,
       "line 5: collapse \"1441\" is not a number from 1 to 1440"},
      {"collapse twice", "collapse=5\r\ncollapse=6\r\n", std::nullopt,
       "line 6: collapse is set again (first on line 5)"},
      {"json", "json=/var/www/callers.json\r\n", ownWith([](OwnSettings& s) { s.json = "/var/www/callers.json"; })},
      {"json twice", "json=a\r\njson=b\r\n", std::nullopt, "line 6: json is set again (first on line 5)"},
      {"the page and its font, in either order", "htmlfont=fonts/vga.woff2\r\nhtml=www/index.html\r\n",
       ownWith([](OwnSettings& s) {
         // The font line comes first in this row, so the need for a page can be judged only after
         // all lines are read.
         s.html = "www/index.html";
         s.htmlFont = "fonts/vga.woff2";
       })},
      {"a font without a page", "htmlfont=fonts/vga.ttf\r\n", std::nullopt,
       "line 5: htmlfont needs html, the path of the board's web page"},
      {"both formats", "datefmt=%a %e %b %Y\r\ntimefmt=%I:%M%p\r\n", ownWith([](OwnSettings& s) {
         // Blanks inside a value are part of it; only those at its ends are trimmed.
         s.dateFormat = "%a %e %b %Y";
         s.timeFormat = "%I:%M%p";
       })},
      {"a format without conversions", "timefmt=at noon\r\n", ownWith([](OwnSettings& s) { s.timeFormat = "at noon"; })},
      {"an unknown conversion, on its line", "\r\ndatefmt=%d.%m.%G\r\n", std::nullopt,
       "line 6: datefmt \"%d.%m.%G\" has \"%G\"; only %Y %y %m %d %e %b %a %H %I %M %p %% are known"},
      {"a lone % at the end", "timefmt=%H%\r\n", std::nullopt,
       "line 5: timefmt \"%H%\" has \"%\"; only %Y %y %m %d %e %b %a %H %I %M %p %% are known"},
      {"timefmt twice", "timefmt=%H\r\ntimefmt=%H\r\n", std::nullopt,
       "line 6: timefmt is set again (first on line 5)"},
      {"the art settings", "ART=art/mine\r\nlist=l\r\nListArt=art/ten\r\nsauce=Yes\r\n",
       withArt("l", "art/mine", "art/ten", true)},
      {"listart before its list", "listart=t\r\nlist=l\r\n", withArt("l", "", "t", false)},
      {"sauce no", "sauce=NO\r\n", withArt("", "", "", false)},
      {"listart without list", "count=3\r\nlistart=t\r\n", std::nullopt,
       "line 6: listart needs list, the path and base name of the lists of the last callers"},
      {"sauce neither yes nor no", "sauce=y\r\n", std::nullopt, "line 5: sauce \"y\" is neither yes nor no"},
      {"art twice", "art=a\r\nart=b\r\n", std::nullopt, "line 6: art is set again (first on line 5)"},
      {"sauce twice", "sauce=no\r\nsauce=yes\r\n", std::nullopt, "line 6: sauce is set again (first on line 5)"},
      {"speed labels in file order, a label with blanks",
       "speedlabel=38400 Telnet\r\nSpeedLabel = ssh \t Secure Shell\r\n", ownWith([](OwnSettings& s) {
         // A speed of digits alone has its number set, and any other has nullopt, which decides
         // how speedLabelFor compares it. The blanks and the tab between "ssh" and its label are
         // dropped, but the blank within the label is kept.
         s.speedLabels = {{"38400", 38400, "Telnet"}, {"ssh", std::nullopt, "Secure Shell"}};
       })},
      {"a number and a text of the same value are two speeds", "speedlabel=0 Local\r\nspeedlabel=TELNET Telnet\r\n",
       ownWith([](OwnSettings& s) { s.speedLabels = {{"0", 0, "Local"}, {"TELNET", std::nullopt, "Telnet"}}; })},
      {"a label of 12 bytes", "speedlabel=2400 Modem 2400 8\r\n",
       ownWith([](OwnSettings& s) { s.speedLabels = {{"2400", 2400, "Modem 2400 8"}}; })},
      {"a label of 13 bytes", "speedlabel=2400 Modem 2400 8N\r\n", std::nullopt,
       "line 5: speedlabel \"2400 Modem 2400 8N\" is not a speed, a blank and a label of 1 to 12 bytes"},
      {"a speed without a label", "speedlabel=SSH \r\n", std::nullopt,
       "line 5: speedlabel \"SSH\" is not a speed, a blank and a label of 1 to 12 bytes"},
      {"a text speed twice, in another case", "speedlabel=SSH a\r\nspeedlabel=ssh b\r\n", std::nullopt,
       "line 6: speedlabel \"ssh\" is set again (first on line 5)"},
      {"a number twice, spelt apart", "speedlabel=38400 a\r\n\r\nspeedlabel=038400 b\r\n", std::nullopt,
       "line 7: speedlabel \"038400\" is set again (first on line 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed got = parse(c.lines);
    // Unlike an ASSERT this lets the later rows run after a mismatch, so the code below looks at
    // both optionals before it reads through them.
    EXPECT_EQ(got.settings.has_value(), c.want.has_value()) << got.reason;
    if (got.settings && c.want) {
      EXPECT_EQ(*got.settings, *c.want);
    } else if (!c.want) {
      // Also reached when bad lines were accepted; the reason is then empty and differs from the
      // expected one.
      EXPECT_EQ(got.reason, c.reason);
    }
  }
}

// The first label for the speed counts; a number is the speed's value,
// so a text speed whose value is 0 takes a label of 0.
TEST(SpeedLabelFor, TheFirstLabelOfTheSpeed) {
  // The order matters for a caller stored as "SSH" with the value 0: the ssh label matches its
  // text first. With the label for 0 ahead of it, the same caller would be shown as "Local".
  // "TELNT" matches no text and 38400 is not 0, so it falls to "Local".
  OwnSettings own = parseOwnSettings("speedlabel=ssh SSH\r\nspeedlabel=38400 Telnet\r\nspeedlabel=0 Local\r\n", 5);
  struct Case {
    // "38400.0" still finds the label for 38400, because a numeric label is compared with `value`
    // and the text is ignored.
    const char* speedText;
    double value;
    const char* label;
  } cases[] = {
      {"38400", 38400, "Telnet"}, {"38400.0", 38400, "Telnet"}, {"SSH", 0, "SSH"},
      {"TELNT", 0, "Local"},      {"SSH2", 0, "Local"},         {"2400", 2400, "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speedText);
    const SpeedLabel* got = speedLabelFor(own.speedLabels, c.speedText, c.value);
    // "(none)" in a row means that no label fits, which speedLabelFor reports as null.
    EXPECT_EQ(got == nullptr ? "(none)" : got->label, c.label);
  }
}

// CONFIG rewrites only the four settings, so the cause says what does mend it.
TEST(OwnSettings, TheCauseNamesTheSettingsFileAndTheFix) {
  try {
    parseOwnSettings("list=a\r\nlst=x\r\n", 5);
    // Without this the test would pass when nothing is thrown, as the only check is in the
    // handler.
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    // The parser is given lines and no file name, so the name is added here, as a caller that
    // knows the file would do.
    EXPECT_EQ(failure.inFile("briskole.cfg").cause(),
              "briskole.cfg: line 6: unknown setting \"lst\" (edit line 6; CONFIG keeps it)");
  }
}

// What follows the four settings.
TEST(ItemReaderRest, FollowsTheLineOfTheFourthItem) {
  struct Case {
    const char* name;
    std::string file;
    // In the row with 1Ah that byte heads the rest, and parseOwnSettings cuts its text there, so
    // the "list=x" behind it would never be read as a setting.
    std::string rest;
    int firstLine;
  } cases[] = {
      {"four lines", "a\r\nb\r\nc\r\nd\r\nlist=x\r\n", "list=x\r\n", 5},
      {"the rest of the fourth line is skipped", "a\r\nb\r\nc\r\ny, please\r\nlist=x\r\n", "list=x\r\n", 5},
      {"text after a closing quote is skipped", "a\r\nb\r\nc\r\n\"y\" junk\r\nlist=x", "list=x", 5},
      {"four items on one line", "a, b, c, d\r\nlist=x", "list=x", 2},
      {"line ends inside quotes count", "\"a\r\nb\"\r\nc\r\nd\r\ne\r\nlist=x\r\n", "list=x\r\n", 6},
      {"LF after the fourth line", "a\r\nb\r\nc\r\nd, e\nlist=x\n", "list=x\n", 5},
      {"a lone CR ends the item, not the line", "a\r\nb\r\nc\r\nd\rlist=x\r\nhide=y\r\n", "hide=y\r\n", 5},
      {"nothing after the fourth", "a\r\nb\r\nc\r\nd", "", 4},
      {"1Ah ends the fourth item: what follows stays behind it", "a\r\nb\r\nc\r\nd\x1A\r\nlist=x", "\x1A\r\nlist=x",
       4},
  };
  for (const Case& c : cases) {
    ItemReader reader{std::string_view(c.file)};
    // Has to come before restOfFile: it reads the four settings and so moves the reader to the
    // place where the rest begins.
    readSettingsFrom(reader);
    ItemReader::Rest rest = reader.restOfFile();
    EXPECT_EQ(rest.bytes, c.rest) << c.name;
    // With nothing left there is no line to number, so the 4 in the row "nothing after the fourth"
    // is not compared.
    if (!c.rest.empty()) {
      EXPECT_EQ(rest.firstLine, c.firstLine) << c.name;
    }
  }
}

}  // namespace
}  // namespace briskole
