#include "app/config_mode.h"

#include <cerrno>

#include "base/files.h"
#include "base/ascii.h"
#include "screen/crunched_image.h"
#include "screen/form_image.h"

namespace briskole {
namespace {

constexpr std::size_t kBbsNameLength = 24;

std::string ask(Console& console, int row, int col, int background) {
  console.setColour(0, background);
  console.moveCursor(row, col);
  return console.readLine();
}

bool endsInDat(std::string_view text) {
  if (text.size() < 3) return false;
  std::string_view last = text.substr(text.size() - 3);
  return upperCaseAscii(last[0]) == 'D' && upperCaseAscii(last[1]) == 'A' && upperCaseAscii(last[2]) == 'T';
}

std::string shownCase(std::string_view text, const PathStyle& style) {
  std::string out(text);
  if (style.upperCase) {
    for (char& c : out) c = upperCaseAscii(c);
  }
  return out;
}

}  // namespace

std::string completeLastonPath(std::string_view text, const PathStyle& style) {
  if (!text.empty() && style.isSeparator(text.back())) return shownCase(text, style) + "LASTON.DAT";
  if (!endsInDat(text)) return shownCase(text, style) + style.separators.front() + "LASTON.DAT";
  return std::string(text);
}

void runConfigMode(Console& console, TrapState& traps) {
  traps.armTrap(ErrorTrap::lastonMissing);
  console.clearScreen();
  drawCrunched(console, formImage(), 0);

  Settings answers;
  answers.bbsName = ask(console, 8, 47, 4).substr(0, kBbsNameLength);
  answers.lastonPath = ask(console, 11, 47, 7);
  traps.armTrap(ErrorTrap::lastonMissing, answers.lastonPath);
  answers.lastonPath = completeLastonPath(answers.lastonPath);
  traps.armTrap(ErrorTrap::lastonMissing, answers.lastonPath);
  {
    FileHandle lastonFile;
    if (openForReading(answers.lastonPath, lastonFile) != LookupResult::opened) {
      errno = ENOENT;
      failSystem(answers.lastonPath, "open");
    }
    lastonFile.close();
  }
  answers.bulletinBase = ask(console, 15, 47, 1);
  answers.pauseAnswer = ask(console, 18, 68, 2);

  console.setColour(9, 0);
  for (int i = 0; i < 3; ++i) console.print("");
  console.print("Hang on, writing BRISKOLE.CFG....");
  traps.armTrap(ErrorTrap::settingsUnwritable);
  writeSettings(answers);
  console.setColour(15);
  console.print("All done!  BRISKOLE is ready to GO!");
  console.setColour(7);
}

}  // namespace briskole
