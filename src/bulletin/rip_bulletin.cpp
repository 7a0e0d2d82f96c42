// The RIPscrip scene: a framed panel with the board's name, the caller's
// fields, a Continue button and the credit line.

#include <algorithm>
#include <string>
#include <string_view>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"
#include "bulletin/rip_lines.h"
#include "bulletin/rip_text.h"

namespace briskole {
namespace {

// The fonts the scene draws its values in: the board's name in the
// sans-serif font, the caller's fields in the triplex one, both at size 1.
constexpr RipFont kNameFont{3, 1};
constexpr RipFont kFieldFont{1, 1};

// Where the values stand, and the right edges of their boxes.
constexpr int kBoardNameX = 211;
constexpr int kTitleBoxRight = 550;
constexpr int kLeftBoxRight = 350;
constexpr int kRightBoxRight = 603;
constexpr int kQuestionX = 51;
constexpr int kQuestionY = 190;
constexpr int kAnswerX = 280;

// A caller's text as the scene draws it: harmless, then cut to what its
// ink may take from `x` to `right`.
std::string fittedText(std::string_view text, int x, int right) {
  return std::string(ripFitted(harmless(text), kFieldFont, x, right));
}

// A number that does not fit its box is not cut: it shows as "*" marks,
// `count` of them, or one for each of its characters.
std::string fittedNumber(std::string_view text, int x, int right, std::size_t count = 0) {
  if (x + kFieldFont.pixels(kFieldFont.inkUnits(text)) <= right) return std::string(text);
  if (count == 0) count = static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
  return std::string(ripFitted(std::string(count, '*'), kFieldFont, x, right));
}

// The question's first name and where the answer stands: at x 280 while
// the question ends before it; else the answer moves to the right of its
// box, and the first name is cut to what is left, a blank's width from
// the answer.
struct Question {
  std::string firstName;
  int answerX;
};

Question fittedQuestion(std::string_view firstName, std::string_view answer) {
  const std::string shown = harmless(firstName);
  const long around = kFieldFont.units("Was ") + kFieldFont.inkUnits(" a new user?");
  if (kQuestionX + kFieldFont.pixels(around + kFieldFont.units(shown)) <= kAnswerX) return {shown, kAnswerX};
  int answerX = kLeftBoxRight - kFieldFont.pixels(kFieldFont.inkUnits(answer));
  int questionRight = answerX - kFieldFont.pixels(kFieldFont.units(" "));
  double room = kFieldFont.unitsIn(questionRight - kQuestionX) - static_cast<double>(around);
  return {shown.substr(0, ripFittingSize(shown, kFieldFont, room)), answerX};
}

}  // namespace

void writeRipBoardName(BulletinWriter& out, std::string_view bbsName, float centerPad) {
  BulletinWriter name;
  name.spacesRounded(centerPad);
  name.writeText(bbsName);
  out.writeRipEscaped(ripFitted(name.bytes(), kNameFont, kBoardNameX, kTitleBoxRight));
}

std::string ripBulletin(const Settings& settings, const CallerFields& f) {
  // The caller's texts are made harmless, then cut to their boxes, then
  // escaped, so that no escape is cut in two.
  BulletinWriter out;
  out.reserve(1024);
  out.line("\f");
  out.line("!|1K|*|w0010271610|W00|=00000001|c0D|R0K11H86Y|c0B|S0B02|F695Y0D");
  out.line("!|R2I15FA2J|S0001|B2J16F92I|c0C|Y09000100|@5A11The Last Caller To|c0D");
  out.writeText("!|Y03000100|@5V1V");
  writeRipBoardName(out, settings.bbsName, f.centerPad);
  out.line("|c09|R182X9Q3L|B192Y9P3K");
  out.line("!|RB22XGR3L|RB245GR4T|BB32YGQ3K|BB346GQ4S|R18459Q4T|R185A9Q5Y");
  out.line("!|RB25AGR5Y|B19469P4S|B195B9P5X|BB35BGQ5X|c0E|Y01000100|@1E2XWas :");
  out.line("!|@B72XBPS Rate : |@1D45From :|@B645Caller # :");
  Question question = fittedQuestion(f.firstName, f.newUserYesNo);
  out.writeText("!|@1F5AWas ");
  out.writeRipEscaped(question.firstName);
  out.line(" a new user?|@B55ALogged On :|c0B");
  out.writeText("!|@2X2X");
  out.writeRipEscaped(fittedText(f.callerName, 105, kLeftBoxRight));
  out.writeText("|@E72X");
  if (f.speedLabel.empty()) {
    out.writeText(fittedNumber(BulletinWriter::maskedText(f.bpsRate, "##,###"), 511, kRightBoxRight, 6));
  } else {
    // The sysop's label is text: cut to the number's six places, then to
    // the box.
    out.writeRipEscaped(fittedText(std::string_view(f.speedLabel).substr(0, 6), 511, kRightBoxRight));
  }
  out.writeText("|@DV45");
  BulletinWriter number;
  number.numberText(f.callerNumber);
  out.writeText(fittedNumber(number.bytes(), 499, kRightBoxRight));
  out.endLine();
  out.writeText("!|@3C45");
  out.writeRipEscaped(fittedText(f.location, 120, kLeftBoxRight));
  out.ripTextAt(question.answerX, kQuestionY);
  out.writeRipEscaped(f.newUserYesNo);
  out.writeText("|@E85A");
  out.writeRipEscaped(fittedText(f.logonTime, 512, kRightBoxRight));
  out.line("|Y06000100");
  out.line("!|1B00000201DS0209000B080300000F07000000|1U7369AP6T0000<>Continue<>y");
  out.line("!|c08|Y02000500|@0K6YCreated by - BRISKOLE v1.20 - By Kestrune|#|#|#");
  if (wantsPause(settings)) out.line("%PA");
  return ripLinesWithin(out.release());
}

}  // namespace briskole
