/*
 * Checks the parsing of the JOURNAL_STREAM value alone, against one fixed device and inode,
 * without opening a stream.
 */
#include "base/journal_stream.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

TEST(JournalStream, NamesOnlyItsOwnStream) {
  // Besides wrong numbers, the rows hold empty halves, a missing colon, signs, a leading space and
  // trailing text.
  struct Case {
    const char* value;
    bool names;  // device 8, inode 12345
  } cases[] = {
      {"8:12345", true},   {"8:12346", false}, {"9:12345", false}, {"8:", false},     {":12345", false},
      {"", false},         {"812345", false},  {"8:12345x", false}, {" 8:12345", false}, {"8:12345:1", false},
      {"-8:12345", false}, {"8:+12345", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(journalStreamNames(c.value, 8, 12345), c.names);
  }
}

}  // namespace
}  // namespace briskole
