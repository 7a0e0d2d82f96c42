/*
 * Plays short byte strings through appendHtmlDisplay and compares the text it appends byte for
 * byte. The first test lists only the rows a case is about, and pre() builds the element expected
 * around them; the second looks at the opening tag alone. The label is the letter L wherever pre()
 * is used.
 */
#include "bulletin/html_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace briskole {
namespace {

// The <pre> of a screen whose rows are `rows`, the rest of the 25 empty.
std::string pre(std::vector<std::string> rows) {
  std::string out = "<pre class=\"s\" role=\"img\" aria-label=\"L\">\n";
  // Short lists are filled up with empty rows, so one listed row is followed by 24 line feeds; the
  // 25th has none before the closing tag.
  rows.resize(25);
  for (std::size_t i = 0; i < rows.size(); ++i) out += rows[i] + (i + 1 < rows.size() ? "\n" : "");
  return out + "</pre>\n";
}

// The classes count in the VGA's order, not ANSI's: bold red, 1;31, is 4 + 8 = f12, and a blue
// background, 44, is b1.
TEST(HtmlScreen, RowsOfRunsOfOneColour) {
  struct Case {
    const char* name;
    std::string ans;
    std::vector<std::string> rows;
  } cases[] = {
      {"grey on black is the screen's own", "plain <&> text", {"plain &lt;&amp;&gt; text"}},
      {"one element a colour; blanks join the run of their background",
       "\x1b[1;31mAB\x1b[0;41m  \x1b[1;33mC\x1b[0m D",
       {"<span class=\"f12\">AB</span><span class=\"f14 b4\">  C</span> D"}},
      {"a blank on black between two glyphs of one colour", "\x1b[32mA B", {"<span class=\"f2\">A B</span>"}},
      {"blanks on black at the end are left out, on a colour kept", "A   \r\n\x1b[44m   \x1b[40m   ",
       {"A", "<span class=\"b1\">   </span>"}},
      {"an empty first row keeps its place", "\r\n\r\nX", {"", "", "X"}},
      {"a glyph in grey on a colour", "\x1b[47;30mk\x1b[37mg",
       {"<span class=\"f0 b7\">k</span><span class=\"b7\">g</span>"}},
      {"reverse, and blink shown steady", "\x1b[5;7;32mR", {"<span class=\"f0 b2\">R</span>"}},
      {"the PC's glyphs", "\xC9\xCD\xBB\xDB\xB1\x01",
       {"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x96\x88\xE2\x96\x92\xE2\x98\xBA"}},
      {"a row of all 80 cells", std::string(80, 'x') + "y", {std::string(80, 'x'), "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    appendHtmlDisplay(out, c.ans, "L");
    EXPECT_EQ(out, pre(c.rows));
  }
}

TEST(HtmlScreen, TheLabelIsText) {
  std::string out;
  appendHtmlDisplay(out, "", "\"><script>");
  // The rows start after the first line feed, so the cut leaves just the tag that holds the label.
  EXPECT_EQ(out.substr(0, out.find('\n')), "<pre class=\"s\" role=\"img\" aria-label=\"&quot;&gt;&lt;script&gt;\">");
}

}  // namespace
}  // namespace briskole
