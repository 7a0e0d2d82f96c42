/*
 * Runs the two text parsers of the journal code over tables of inputs: one compares a
 * JOURNAL_STREAM value with a device and inode, the other finds the service in control group text.
 * Both work on their arguments alone, so no journal or systemd is needed.
 */
#include "base/journal_stream.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

// The whole of both parts must be digits: "8:12345:1" fails because parsing the inode stops at the
// second colon.
TEST(JournalStream, NamesOnlyItsOwnStream) {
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

// ".service" alone is no name, as something must precede the ending. A line without a service,
// like the cpuset one, passes the search to the next.
TEST(JournalStream, TheServiceOfTheControlGroups) {
  struct Case {
    const char* groups;  // as /proc/self/cgroup holds them
    const char* service;
  } cases[] = {
      {"0::/system.slice/briskole@home-bbs.service\n", "briskole@home-bbs.service"},
      {"0::/system.slice/briskole.service", "briskole.service"},
      // A user's own service manager is a service too: the innermost counts.
      {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/briskole.service\n", "briskole.service"},
      {"0::/system.slice/briskole.service/helper\n", "briskole.service"},
      {"12:cpuset:/\n1:name=systemd:/system.slice/briskole.service\n0::/\n", "briskole.service"},
      {"0::/user.slice/user-1000.slice/session-3.scope\n", ""},
      {"0::/\n", ""},
      {"0::/.service\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    EXPECT_EQ(serviceOfControlGroups(c.groups), c.service);
  }
}

}  // namespace
}  // namespace briskole
