/*
 * Works out how to start the program under test and builds command lines for it and for helper
 * commands. The environment chooses between the build made with the tests and a Windows build, and
 * briskoleCommand() puts an emulator in front when one is named. The copied and shell-quoted forms
 * are both made from that command.
 */
#include "support/process.h"

#include <cstdlib>
#include <stdexcept>

namespace briskole::testing {

namespace {

std::string environmentOr(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset, so BRISKOLE_WINDOWS_BINARY="" still selects the
  // ordinary build.
  return value != nullptr && *value != '\0' ? value : otherwise;
}

}  // namespace

std::string briskoleBinary() { return environmentOr("BRISKOLE_WINDOWS_BINARY", BRISKOLE_BINARY); }

std::vector<std::string> briskoleCommand() {
  std::string emulator = windowsProgram() ? environmentOr("BRISKOLE_WINE", "/usr/lib/wine/wine64") : BRISKOLE_EMULATOR;
  if (emulator.empty()) return {briskoleBinary()};
  return {emulator, briskoleBinary()};
}

std::vector<std::string> briskoleCommandCopiedTo(const std::string& dir) {
  std::vector<std::string> command = briskoleCommand();
  std::string copy = dir + "/briskole";
  shell("cp " + shellQuote(briskoleBinary()) + " " + shellQuote(copy) + " && chmod 0755 " + shellQuote(copy));
  // The program's path is the last word with or without an emulator, so replacing that word keeps
  // the emulator in place.
  command.back() = copy;
  return command;
}

std::vector<std::string> asUser(unsigned uid, std::vector<std::string> argv) {
  std::vector<std::string> command = {"setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),
                                      "--clear-groups"};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

bool windowsProgram() { return !environmentOr("BRISKOLE_WINDOWS_BINARY", "").empty(); }

bool fileSizeLimits() { return true; }

std::string briskoleShellCommand() {
  std::string command;
  for (const std::string& word : briskoleCommand()) command += (command.empty() ? "" : " ") + shellQuote(word);
  return command;
}

std::string shellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // A single quote can not stand inside single quotes: it closes them, adds an escaped quote and
    // opens them again, so it's becomes 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::string shell(const std::string& command) {
  ProcessResult r = runProcess({"/bin/sh", "-c", command}, {});
  if (r.status != 0) throw std::runtime_error("command failed: " + command + "\n" + r.err);
  return r.out;
}

}  // namespace briskole::testing
