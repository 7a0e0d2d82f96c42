/*
 * Checks the option parser together with commandTail, then the version and usage texts, all on
 * plain strings without a terminal. What differs by platform is chosen in two ways: the
 * preprocessor picks the version and manual lines, while the help switches follow
 * kDosHelpSwitches. Tails are compared as joined, before dispatch normalises them, so a leading
 * blank still shows.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "app/dispatch.h"
#include "base/platform.h"

namespace briskole {
namespace {

TEST(ParseCommandLine, OptionsAreTakenOutOfTheCommandTail) {
  using Ask = CommandLine::Ask;
  struct Case {
    std::vector<std::string> args;
    Ask ask;
    bool quiet;
    std::string tail;
    // Empty unless `ask` is badOption.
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
    // Joins the raw arguments, options included, so that a failing row can be told by its input.
    SCOPED_TRACE(commandTail(c.args));
    CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.ask, c.ask);
    EXPECT_EQ(line.quiet, c.quiet);
    // An option leaves no blank behind: {"CONFIG", "-q"} gives "CONFIG".
    EXPECT_EQ(commandTail(line.words), c.tail);
    EXPECT_EQ(line.badOption, c.bad);
  }
}

#if defined(_WIN32) && defined(__x86_64__)
const char kVersionLine[] = "briskole 1.20 (Windows x86-64)\n";
#elif defined(_WIN32) && defined(__i386__)
const char kVersionLine[] = "briskole 1.20 (Windows x86)\n";
#else
const char kVersionLine[] = "briskole 1.20\n";
#endif

TEST(CommandLineTexts, VersionAndUsage) {
  EXPECT_EQ(versionText(), kVersionLine);
  // rfind from position 0 can match only at the start, which makes this a test of the beginning.
  EXPECT_EQ(usageText().rfind("Usage: briskole", 0), 0u);
#ifdef _WIN32
  const char* manual = "The manual: briskole.txt, and the section \"Windows\" of README.txt";
#else
  const char* manual = "The manual: man briskole";
#endif
  EXPECT_NE(usageText().find(manual), std::string::npos);
}

// Windows programs take these for their help too; elsewhere "/?" is a
// run's command line, as any other text, and "-?" an unknown option.
TEST(ParseCommandLine, TheHelpSwitchesOfWindows) {
  using Ask = CommandLine::Ask;
  for (const char* arg : {"/?", "-?", "/h", "/H"}) {
    SCOPED_TRACE(arg);
    Ask otherwise = arg[0] == '-' ? Ask::badOption : Ask::mode;
    // Reads the constant the parser itself uses, so both change together.
    EXPECT_EQ(parseCommandLine({arg}).ask, kDosHelpSwitches ? Ask::help : otherwise);
  }
  // The parser compares whole arguments, so these near misses stay words even where the switches
  // are on.
  for (const char* arg : {"/??", "?", "/help", "/"}) {
    SCOPED_TRACE(arg);
    EXPECT_EQ(parseCommandLine({arg}).ask, Ask::mode);
  }
}

}  // namespace
}  // namespace briskole
