#include "base/ascii.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

// The case rule of file names: a-z and A-Z alone are one; every byte is
// looked at, the first and the last included.
TEST(Ascii, SameIgnoringCaseFoldsLettersAlone) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"lastcall.rip", "lastcall.rip", true},
      {"lastcall.rip", "LASTCALL.RIP", true},
      {"", "", true},
      {"lastcall.rip", "lastcall.ans", false},
      {"lastcall.rip", "xastcall.rip", false},
      {"lastcall.rip", "lastcall.ri", false},
      {"a", "b", false},
      // Bytes 32 apart that are no letters are not folded.
      {"[", "{", false},
      {"@", "`", false},
      {"\xE4", "\xC4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(sameIgnoringCase(c.a, c.b), c.same);
    EXPECT_EQ(sameIgnoringCase(c.b, c.a), c.same);
  }
}

}  // namespace
}  // namespace briskole
