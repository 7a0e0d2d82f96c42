/*
 * Turns the raw arguments into a CommandLine and builds the version and usage texts as strings.
 * Parsing writes nothing and reports no failure: an unknown option is only recorded in `ask`, on
 * which runProgram switches before it joins `words` into the command tail. Both texts end their
 * lines in a bare "\n"; runProgram passes them through plainLines before writing.
 */
#include "app/command_line.h"

#include "app/service.h"
#include "base/platform.h"
#include "base/version.h"

namespace briskole {

// The loop only collects and the ranking comes after it, so the order of arguments does not
// matter: "--help -x" and "-x --help" both give badOption.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool help = false;
  bool version = false;
  for (const std::string& arg : args) {
    // Windows programs take these for their help too; elsewhere they are
    // words of the command tail ("/?") or an unknown option ("-?").
    if (kDosHelpSwitches && (arg == "/?" || arg == "-?" || arg == "/h" || arg == "/H")) {
      help = true;
    } else if (arg.empty() || arg[0] != '-') {
      // An empty argument is kept as a word, and testing for it first keeps arg[0] from being
      // asked of an empty string.
      line.words.push_back(arg);
    } else if (arg == "-q" || arg == "--quiet") {
      line.quiet = true;
    } else if (arg == "--html") {
      line.html = true;
    } else if (arg == "-h" || arg == "--help") {
      help = true;
    } else if (arg == "-V" || arg == "--version") {
      version = true;
    } else if (line.badOption.empty()) {
      // Later unknown options match no branch and are dropped. Short options do not combine: "-qV"
      // is unknown as a whole.
      line.badOption = arg;
    }
  }
  if (!line.badOption.empty()) {
    line.ask = CommandLine::Ask::badOption;
  } else if (help) {
    line.ask = CommandLine::Ask::help;
  } else if (version) {
    line.ask = CommandLine::Ask::version;
  }
  return line;
}

std::string versionText() {
  // An empty kSystemName drops the blank and the brackets with it.
  return std::string("briskole ") + kVersion + (kSystemName.empty() ? "" : " (" + std::string(kSystemName) + ")") +
         "\n";
}

std::string usageText() {
  // The exit statuses are typed into this text, not taken from constants such as kExitUsage (64),
  // so a changed constant must be changed here too.
  return "Usage: briskole [-q] [CONFIG | WATCH | CHECK | SHOW [--html] [FILE]]\n"
         "Writes the last-caller bulletins of a BBS from its last-callers file.\n"
         "\n"
         "  briskole           read briskole.cfg in the current directory and the\n"
         "                     newest caller, and write the three bulletins\n"
         "  briskole CONFIG    ask the four settings and write briskole.cfg\n"
         "  briskole WATCH     keep the bulletins current: write them again after\n"
         "                     every change of the last-callers file, until stopped\n"
         "  briskole CHECK     look at everything a run would use, change nothing,\n"
         "                     and say what is wrong (status 1) and how to mend it\n"
         "  briskole SHOW      show the .ans bulletin, or FILE, as a caller sees it\n"
         "  SHOW --html        write that screen to standard output as a web page\n"
         "  -q, --quiet        print nothing on standard output; failures and\n"
         "                     notices still go to standard error\n"
         "  briskole --help    show this text (-h); --version shows the version (-V)\n" +
         serviceHelp() +
         "\n"
         "Files: briskole.cfg in the current directory, the last-callers file it\n"
         "names (LASTON.DAT), and the bulletins <name>.rip, <name>.ans, <name>.asc.\n"
         "\n"
         "Exit status: 0 done; 1 the last-callers file was not found (CONFIG);\n"
         "2 no briskole.cfg; 3 briskole.cfg is corrupt or the last-callers file\n"
         "can not be read; 4 a bulletin could not be written; 5 briskole.cfg could\n"
         "not be written (CONFIG); 1 a check failed (CHECK); 64 an unknown option,\n"
         "SHOW of a .rip, or --html without SHOW; 66 nothing SHOW can read; 70 a\n"
         "failure while reporting a failure; 74 the console could not be written;\n"
         "130 interrupted, nothing written.\n"
         "\n" +
         std::string(kManualLine) + "\n";
}

}  // namespace briskole
