/*
 * Checks how arguments are joined into the command tail and which tails choose configuration and
 * watch mode.
 */
#include "app/dispatch.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

TEST(CommandTail, JoinsArgumentsWithSingleBlanks) {
  EXPECT_EQ(commandTail({}), "");
  EXPECT_EQ(commandTail({"CONFIG", "x"}), "CONFIG x");
  EXPECT_EQ(commandTail({"  Config"}), "  Config");
}

// The row with a NUL gives its length, 6 + 1 + 1 = 8, because a plain literal would end at the NUL
// and test only "config". Only leading blanks are dropped: a trailing blank or a leading tab makes
// the tail differ.
TEST(SelectsConfigMode, ComparesTheNormalisedTail) {
  struct Case {
    std::string tail;
    bool config;
  } cases[] = {
      {"CONFIG", true},      {"config", true},     {"  Config", true},    {"CONFIG\rjunk", true},
      {std::string("config\0x", 8), true},         {"", false},           {"CONFIG x", false},
      {"CONFIG ", false},    {"/CONFIG", false},   {"CONFIGURE", false},  {"\tCONFIG", false},
      {"CONFI", false},
  };
  for (const auto& c : cases) EXPECT_EQ(selectsConfigMode(c.tail), c.config) << c.tail;
}

// "CONFIG" is among the refused tails, so the two selectors are not mixed up.
TEST(SelectsWatchMode, ComparesTheNormalisedTail) {
  struct Case {
    std::string tail;
    bool watch;
  } cases[] = {
      {"WATCH", true},   {"watch", true},     {"   Watch", true},  {"WATCH\rjunk", true},
      {"", false},       {"WATCH ", false},   {"WATCH x", false}, {"/WATCH", false},
      {"WATCHES", false}, {"\tWATCH", false}, {"CONFIG", false},
  };
  for (const auto& c : cases) EXPECT_EQ(selectsWatchMode(c.tail), c.watch) << c.tail;
}

}  // namespace
}  // namespace briskole
