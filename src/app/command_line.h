#pragma once
// The options of the command line. Every argument that begins with "-" is
// an option; the other arguments, joined, are the command tail that chooses
// the mode.

#include <string>
#include <vector>

namespace briskole {

struct CommandLine {
  enum class Ask { mode, help, version, badOption };
  Ask ask = Ask::mode;
  bool quiet = false;              // -q, --quiet: nothing on standard output
  bool html = false;               // --html: SHOW writes a web page of the display
  std::string badOption;           // the first option not known, for Ask::badOption
  std::vector<std::string> words;  // the arguments that are not options
};

// An option not known wins over --help, which wins over --version. On
// Windows /?, -?, /h and /H ask for the help too.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The usage text, also shown on standard error after an unknown option.
std::string usageText();

// "briskole 1.20", and on Windows the build: "briskole 1.20 (Windows x86-64)".
std::string versionText();

// A command line that asks for nothing the program does: an unknown
// option, SHOW of a .rip or of more than one file, an unknown charset.
inline constexpr int kExitUsage = 64;

}  // namespace briskole
