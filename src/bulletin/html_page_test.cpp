/*
 * Renders whole pages with boardPage and displayPage and checks single pieces of them, mostly cut
 * out by between(). The cases cover the optional parts, both present and left out: the feed link,
 * the moment of the last change and the embedded font. A test sets only the fields it is about and
 * leaves the others at their defaults.
 */
#include "bulletin/html_page.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

// Without `from` the result is a text that says so, which then shows in the failed comparison.
// Without `to` the count is huge and substr stops at the end of the page.
std::string between(const std::string& page, const std::string& from, const std::string& to) {
  std::size_t start = page.find(from);
  if (start == std::string::npos) return "(no " + from + ")";
  start += from.size();
  return page.substr(start, page.find(to, start) - start);
}

TEST(HtmlPage, TheFeedLinkNamesAFileAndNothingElse) {
  struct Case {
    const char* link;
    const char* href;
  } cases[] = {
      {"lastcall.json", "lastcall.json"},
      {"feeds/last-callers_1~.json", "feeds/last-callers_1~.json"},
      {"javascript:alert(1)", "javascript%3Aalert%281%29"},
      {"a b#c?d.json", "a%20b%23c%3Fd.json"},
      {"\"><script>.json", "%22%3E%3Cscript%3E.json"},
      {"caf\xC3\xA9.json", "caf%C3%A9.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    BoardPage page;
    page.feedLink = c.link;
    EXPECT_EQ(between(boardPage(page), "<a href=\"", "\""), c.href);
  }
  // A default page has an empty feedLink, and no other part of it makes a link.
  EXPECT_EQ(boardPage(BoardPage{}).find("<a "), std::string::npos);
}

TEST(HtmlPage, TheUpdatedMomentWhenItIsKnown) {
  BoardPage page;
  page.updated = 1798112547;
  EXPECT_EQ(between(boardPage(page), "<p>Updated ", "</p>"),
            "<time datetime=\"2026-12-24T11:42:27Z\">2026-12-24 11:42 UTC</time>");
  page.updated = kUnknownMoment;
  EXPECT_EQ(boardPage(page).find("Updated"), std::string::npos);
}

TEST(HtmlPage, AFontIsEmbeddedAndAllowedOnlyAsData) {
  struct Case {
    std::string font;
    const char* source;  // nullptr: no font
  } cases[] = {
      {"wOF2", "url(data:font/woff2;base64,d09GMg==) format(\"woff2\")"},
      {"wOF2x", "url(data:font/woff2;base64,d09GMng=) format(\"woff2\")"},
      {std::string("\0\x01\0\0\xFF", 5), "url(data:font/ttf;base64,AAEAAP8=) format(\"truetype\")"},
      {"true\xFB\xFF", "url(data:font/ttf;base64,dHJ1Zfv/) format(\"truetype\")"},
      {"OTTO", nullptr},
      {"", nullptr},
  };
  // The first four bytes alone decide the kind, so these stubs will do. Their lengths of 4, 5 and
  // 6 bytes reach the three endings of base64: "==", "=" and none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source ? c.source : "none");
    std::string page = displayPage("art.ans", "x", c.font);
    if (c.source) {
      EXPECT_EQ(between(page, "@font-face{font-family:board;src:", "}"), c.source);
      EXPECT_NE(page.find("; font-src data:; "), std::string::npos);
    } else {
      EXPECT_EQ(page.find("@font-face"), std::string::npos);
      EXPECT_EQ(page.find("font-src"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace briskole
