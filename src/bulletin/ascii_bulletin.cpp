// The plain code-page-437 bulletin: a double-sided frame 74 columns wide.

#include <string>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"

namespace briskole {
namespace {

const std::string kIndent(5, ' ');

std::string frameLine(char left, char fill, char right) {
  return kIndent + left + std::string(67, fill) + right;
}

}  // namespace

std::string asciiBulletin(const Settings& settings, const CallerFields& callerFields) {
  CallerFields f = harmlessFields(callerFields);
  const std::string topBorder = frameLine('\xD6', '\xC4', '\xB7');
  const std::string titleRow =
      kIndent + "\xBA" + std::string(24, ' ') + "The Last Caller To" + std::string(25, ' ') + "\xBA";
  const std::string separator = frameLine('\xC7', '\xC4', '\xB6');
  const std::string emptyRow = frameLine('\xBA', ' ', '\xBA');
  const std::string bottomBorder = frameLine('\xD3', '\xC4', '\xBD');
  const std::string rowEnd = kIndent + "\xBA";

  BulletinWriter out;
  out.line("%CL");
  out.line("");
  out.line("");
  out.line(topBorder);
  out.line(titleRow);
  out.writeText(kIndent + "\xBA" + std::string(21, ' '));
  out.spacesRounded(f.centerPad);
  out.writeText(settings.bbsName);
  out.spacesRounded(46.0f - f.centerPad - static_cast<float>(settings.bbsName.size()));
  out.line("\xBA");
  out.line(separator);
  out.line(emptyRow);
  out.writeText("     \xBA  Was : ");
  out.writeText(f.callerName);
  out.spaces(35 - std::ssize(f.callerName));
  out.writeText("Baud Rate : ");
  out.masked(f.bpsRate, "###,###");
  out.line(rowEnd);
  out.line(emptyRow);
  out.writeText("     \xBA From : ");
  out.writeText(f.location);
  out.spaces(35 - std::ssize(f.location));
  out.writeText(" Caller # : ");
  out.masked(f.callerNumber, "###,###");
  out.line(rowEnd);
  out.line(emptyRow);
  out.writeText("     \xBA ");
  out.writeText(f.firstName);
  out.writeText(" ");
  out.writeText(f.newUserWas);
  out.writeText(" a new user");
  out.spaces(12 - std::ssize(f.firstName));
  out.spaces(6 - std::ssize(f.newUserWas));
  out.writeText("       Time Logged on :  ");
  out.writeText(f.logonTime);
  // The frame closes in column 74 for any time up to its 8 bytes; a
  // six-byte time gets the five blanks of every other row's end.
  out.spaces(11 - std::ssize(f.logonTime));
  out.line("\xBA");
  out.line(emptyRow);
  out.line(bottomBorder);
  out.line("     Created by - BRISKOLE v1.20 - by\xFFKestrune");
  out.line("");
  if (wantsPause(settings)) out.line("%PA");
  return out.bytes();
}

}  // namespace briskole
