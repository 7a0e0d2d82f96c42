/*
 * Runs byte strings through appendHtmlText and compares the result with the UTF-8 and character
 * references expected, covering markup, control bytes and the upper half of code page 437.
 */
#include "bulletin/html_text.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

TEST(HtmlText, MarkupBecomesReferencesAndBytesTheirGlyphs) {
  struct Case {
    // Text that already looks like a reference is escaped again, so the page shows what was typed.
    std::string text;
    const char* want;
  } cases[] = {
      {"", ""},
      {"plain text, 100%", "plain text, 100%"},
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      {"\"a\" & 'b'", "&quot;a&quot; &amp; &#39;b&#39;"},
      {"&amp;", "&amp;amp;"},
      {"]]> -->", "]]&gt; --&gt;"},
      // The PC's glyphs of the controls and of 7Fh: no control reaches the page.
      {std::string("\0\x01\x1b\x0d\x0a\x7f", 6), " \xE2\x98\xBA\xE2\x86\x90\xE2\x99\xAA\xE2\x97\x99\xE2\x8C\x82"},
      {"J\x99RG \xDB\xB0\xFF", "J\xC3\x96RG \xE2\x96\x88\xE2\x96\x91\xC2\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // Starting from a non-empty string shows that the text is appended and what was there is kept.
    std::string out = "x";
    appendHtmlText(out, c.text);
    EXPECT_EQ(out, std::string("x") + c.want);
  }
}

}  // namespace
}  // namespace briskole
