#include "app/config_mode.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "app/output_fixes.h"

#include "base/files.h"
#include "bulletin/board_files.h"
#include "config/own_settings.h"
#include "base/ascii.h"
#include "screen/crunched_image.h"
#include "screen/form_image.h"

namespace briskole {
namespace {

// briskole.cfg puts a value between double quotes where it must, and has
// no way to write one inside a value.
constexpr std::string_view kRefusedInAnswers = "\"";

// Where the questions are asked: in the form's fields, as prompt lines on a
// terminal too small for the form, or not at all when the output goes to a
// log or a pipe (the answers then come as lines, usually from a script).
enum class Asking { inForm, byPrompts, silently };

// How the causes name each answer, in the order they are asked.
constexpr std::array<std::string_view, kFormFields.size()> kAnswerNames = {
    "answer 1 (the BBS name)", "answer 2 (the path to LASTON.DAT)", "answer 3 (the bulletins' path and name)",
    "answer 4 (the pause)"};

// The answer to kFormFields[index]. Input that ends before it ends the
// mode with *Break* and, for piped answers, a notice of how many came.
std::string ask(Console& console, std::size_t index, Asking asking, std::vector<std::string>& notices) {
  const FormField& field = kFormFields[index];
  if (asking == Asking::byPrompts) {
    console.print(std::string(field.question) + " (" + std::to_string(field.limit) + " Characters MAX) : ", false);
  } else {
    console.setColour(field.foreground, field.background);
    console.moveCursor(field.row, field.col);
  }
  std::string answer;
  try {
    answer = console.readLine(kRefusedInAnswers, kAnswerNames[index]);
  } catch (const Break& stop) {
    if (stop.inputEnded) {
      notices.push_back("standard input ended after " + std::to_string(index) + " of " +
                        std::to_string(kFormFields.size()) + " answers; nothing written");
    }
    throw;
  }
  // The form refuses the key; a line of standard input can still hold one.
  if (answer.find_first_of(kRefusedInAnswers) != std::string::npos) {
    fail("standard input", "read an answer from",
         std::string(kAnswerNames[index]) + " holds a double quote (\"), which briskole.cfg can not keep");
  }
  return answer.substr(0, field.limit);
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

std::vector<std::string> missingOutputDirectories(const std::string& bulletinBase, std::string_view ownLines) {
  BoardSettings board;
  board.settings.bulletinBase = bulletinBase;
  try {
    board.own = parseOwnSettings(ownLines, 1);
  } catch (const Failure&) {
    // CONFIG keeps the lines as they are; the run names what is wrong in them.
  }
  std::vector<std::string> looked, missing;
  for (const BoardFile& file : boardFiles(board)) {
    std::string dir = directoryOf(file.path);
    if (std::find(looked.begin(), looked.end(), dir) != looked.end()) continue;
    looked.push_back(dir);
    if (directoryState(dir) == DirectoryState::missing) missing.push_back(std::move(dir));
  }
  return missing;
}

std::string completeLastonPath(std::string_view text, const PathStyle& style) {
  if (!text.empty() && style.isSeparator(text.back())) return shownCase(text, style) + "LASTON.DAT";
  if (!endsInDat(text)) return shownCase(text, style) + style.separators.front() + "LASTON.DAT";
  return std::string(text);
}

void runConfigMode(Console& console, TrapState& traps, std::vector<std::string>& notices) {
  traps.armTrap(ErrorTrap::lastonMissing);
  console.clearScreen();
  Asking asking = console.textModeOk() ? Asking::inForm : console.plain() ? Asking::silently : Asking::byPrompts;
  drawCrunched(console, formImage(), 0);
  if (asking == Asking::byPrompts) console.usePlainLines();

  Settings answers;
  answers.bbsName = ask(console, 0, asking, notices);
  answers.lastonPath = ask(console, 1, asking, notices);
  // The handler shows the path as typed until it is completed.
  traps.armTrap(ErrorTrap::lastonMissing, answers.lastonPath);
  answers.lastonPath = completeLastonPath(answers.lastonPath);
  traps.armTrap(ErrorTrap::lastonMissing, answers.lastonPath);
  {
    FileHandle lastonFile;
    if (LookupResult found = openForReading(answers.lastonPath, lastonFile); found != LookupResult::opened) {
      failLookup(answers.lastonPath, "open", found);
    }
    lastonFile.close();
  }
  answers.bulletinBase = ask(console, 2, asking, notices);
  answers.pauseAnswer = ask(console, 3, asking, notices);

  console.setColour(9, 0);
  for (int i = 0; i < 3; ++i) console.print("");
  console.print("Hang on, writing BRISKOLE.CFG....");
  traps.armTrap(ErrorTrap::settingsUnwritable);
  std::vector<std::string> missing;
  {
    // A run reads the settings under the same lock: it sees them old or new.
    FileHandle lock = withOutputFix(lockBoard);
    std::string ownLines = ownLinesOfSettingsFile();
    // Looked at first, so that a look that fails leaves the settings as they were.
    missing = missingOutputDirectories(answers.bulletinBase, ownLines);
    writeSettings(answers, ownLines);
    removeLeftTemporaries({kSettingsFileName});  // of a configuration that was killed outright
    lock.close();
  }
  console.setColour(15);
  console.print("All done!  BRISKOLE is ready to GO!");
  console.setColour(7);
  for (const std::string& dir : missing) notices.push_back(dir + " does not exist yet; create it before the first run");
}

}  // namespace briskole
