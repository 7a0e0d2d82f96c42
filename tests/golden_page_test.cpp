// The board's web page of fixed boards against bytes kept in tests/golden:
// the example board's, from its files and the bulletin and list a run
// writes there, and the hostile board's. With BRISKOLE_WRITE_GOLDEN=1 in
// the environment the kept pages are written anew instead (then look at
// them, in a browser too, before committing).

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/golden.h"
#include "support/web_page.h"

namespace briskole {
namespace {

using namespace briskole::testing;

std::string examplePage() {
  PageFiles files;
  files.settings = readSourceFile("examples/board/BRISKOLE.CFG");
  files.history = readSourceFile("examples/board/briskole.his");
  files.bulletin = readSourceFile("tests/golden/example-board/lastcall.ans");
  files.list = readSourceFile("tests/golden/example-board/lastten.ans");
  return pageOf(files);
}

TEST(GoldenPages, SameBytesOnEveryMachine) {
  bool write = std::getenv("BRISKOLE_WRITE_GOLDEN") != nullptr;
  const struct {
    const char* kept;
    std::string page;
  } pages[] = {
      {"tests/golden/example-board/lastcall.html", examplePage()},
      {"tests/golden/hostile/lastcall.html", hostilePage().page},
  };
  for (const auto& page : pages) {
    if (write) {
      writeSourceFile(page.kept, page.page);
      continue;
    }
    std::string want = readSourceFile(page.kept);
    EXPECT_TRUE(page.page == want) << page.kept << ": " << firstDifference(page.page, want);
  }
}

// Nothing on the page is fetched from elsewhere and nothing runs; the
// example board's page is small enough for the slowest link a sysop
// serves it on.
TEST(GoldenPages, SelfContainedAndSmall) {
  for (const std::string& page : {examplePage(), hostilePage().page}) {
    for (const char* reference : {"http:", "https:", "//", "<script", "<img", "url(", "@import"}) {
      SCOPED_TRACE(reference);
      EXPECT_EQ(page.find(reference), std::string::npos);
    }
  }
  EXPECT_LT(examplePage().size(), 64u * 1024);
}

}  // namespace
}  // namespace briskole
