#include "app/dispatch.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

TEST(CommandTail, JoinsArgumentsWithSingleBlanks) {
  EXPECT_EQ(commandTail({}), "");
  EXPECT_EQ(commandTail({"CONFIG", "x"}), "CONFIG x");
  EXPECT_EQ(commandTail({"  Config"}), "  Config");
}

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

#if defined(_WIN32) && defined(__x86_64__)
const char kVersionLine[] = "briskole 1.20 (Windows x86-64)\n";
#elif defined(_WIN32) && defined(__i386__)
const char kVersionLine[] = "briskole 1.20 (Windows x86)\n";
#else
const char kVersionLine[] = "briskole 1.20\n";
#endif

TEST(CommandLineInfo, OnlyTheWholeCommandLineAsksForIt) {
  EXPECT_EQ(commandLineInfo({"--version"}), kVersionLine);
  EXPECT_EQ(commandLineInfo({"-V"}), kVersionLine);
  EXPECT_EQ(commandLineInfo({"--help"}).rfind("Usage: briskole", 0), 0u);
  EXPECT_EQ(commandLineInfo({"-h"}), commandLineInfo({"--help"}));
  for (auto args : {std::vector<std::string>{}, {"CONFIG"}, {"--help", "x"}, {"-v"}, {"--HELP"}, {" --help"}}) {
    EXPECT_EQ(commandLineInfo(args), "") << commandTail(args);
  }
}

// Windows programs take these for their help too; elsewhere they are a
// run's command line, as any other text.
TEST(CommandLineInfo, TheHelpSwitchesOfWindows) {
#ifdef _WIN32
  const bool help = true;
  const char* manual = "The manual: the section \"Windows\" of README.md";
#else
  const bool help = false;
  const char* manual = "The manual: man briskole";
#endif
  for (const char* arg : {"/?", "-?", "/h", "/H"}) {
    SCOPED_TRACE(arg);
    EXPECT_EQ(commandLineInfo({arg}) == commandLineInfo({"--help"}), help);
  }
  for (const char* arg : {"/??", "?", "/help", "/"}) {
    SCOPED_TRACE(arg);
    EXPECT_EQ(commandLineInfo({arg}), "");
  }
  EXPECT_NE(commandLineInfo({"--help"}).find(manual), std::string::npos);
}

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
