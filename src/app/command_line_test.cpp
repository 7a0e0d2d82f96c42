#include "app/command_line.h"

#include <gtest/gtest.h>

#include "app/dispatch.h"

namespace briskole {
namespace {

TEST(ParseCommandLine, OptionsAreTakenOutOfTheCommandTail) {
  using Ask = CommandLine::Ask;
  struct Case {
    std::vector<std::string> args;
    Ask ask;
    bool quiet;
    std::string tail;
    std::string bad;
  } cases[] = {
      {{}, Ask::mode, false, "", ""},
      {{"-q"}, Ask::mode, true, "", ""},
      {{"--quiet", "WATCH"}, Ask::mode, true, "WATCH", ""},
      {{"CONFIG", "-q"}, Ask::mode, true, "CONFIG", ""},
      {{"--help"}, Ask::help, false, "", ""},
      {{"-h", "x"}, Ask::help, false, "x", ""},
      {{"-V"}, Ask::version, false, "", ""},
      {{"--version", "--help"}, Ask::help, false, "", ""},
      {{"--config"}, Ask::badOption, false, "", "--config"},
      {{"--help", "-x", "--y"}, Ask::badOption, false, "", "-x"},
      {{"-"}, Ask::badOption, false, "", "-"},
      {{"--HELP"}, Ask::badOption, false, "", "--HELP"},
      {{"-qV"}, Ask::badOption, false, "", "-qV"},
      // Only a leading "-" makes an option; the rest is the design's tail.
      {{" --help"}, Ask::mode, false, " --help", ""},
      {{"/CONFIG"}, Ask::mode, false, "/CONFIG", ""},
      {{"CONFIG", "x"}, Ask::mode, false, "CONFIG x", ""},
      {{""}, Ask::mode, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(commandTail(c.args));
    CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.ask, c.ask);
    EXPECT_EQ(line.quiet, c.quiet);
    EXPECT_EQ(commandTail(line.words), c.tail);
    EXPECT_EQ(line.badOption, c.bad);
  }
}

}  // namespace
}  // namespace briskole
