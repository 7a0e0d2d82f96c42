/*
 * Builds CallerFields records for the bulletin tests: an ordinary caller, one with hardly any
 * data, one with very long fields and extreme numbers, and one full of control bytes and negative
 * numbers. Each takes the name of the board it is shown on, because centerPad is worked out from
 * that name.
 */
#pragma once
// Callers the bulletin tests share, each for the board it is shown on.

#include <string_view>

#include "caller/caller_fields.h"

namespace briskole::testing {

inline CallerFields johnQPublic(std::string_view bbsName = "My BBS") {
  CallerFields f;
  f.callerName = "JOHN Q PUBLIC";
  f.firstName = "JOHN";
  f.location = "Springfield, USA";
  f.logonTime = "21:34";
  f.newUserYesNo = "Yep!";
  f.newUserWas = "Was";
  f.bpsRate = 14400;
  f.callerNumber = 12345;
  f.centerPad = centerPadFor(bbsName);
  return f;
}

inline CallerFields emptyCaller(std::string_view bbsName) {
  CallerFields f;
  // The name, location, time and numbers keep the defaults of CallerFields.
  f.newUserYesNo = "Nope";
  f.newUserWas = "Wasn't";
  f.centerPad = centerPadFor(bbsName);
  return f;
}

// The longest fields the record allows; numbers beyond the masks.
inline CallerFields longestCaller(std::string_view bbsName) {
  CallerFields f;
  f.callerName = std::string(36, 'N');
  f.firstName = f.callerName;
  f.location = std::string(30, 'L');
  f.logonTime = "12:34:56";
  f.newUserYesNo = "Nope";
  f.newUserWas = "Wasn't";
  f.bpsRate = 1e9f;
  f.callerNumber = 2147483647;
  f.centerPad = centerPadFor(bbsName);
  return f;
}

inline CallerFields hostileCaller(std::string_view bbsName) {
  CallerFields f;
  f.callerName = "\x1b[2J\r\n!|1K|\\ X";
  f.firstName = "\x1b[2J\r\n!|1K|\\";
  f.location = std::string("\x1a\x01|c0F\x7f", 7);
  // The explicit length keeps the leading NUL, at which a plain literal would end as an empty
  // string.
  f.logonTime = std::string("\0\x1b[5m\\", 6);
  f.newUserYesNo = "Nope";
  f.newUserWas = "Wasn't";
  f.bpsRate = -300;
  f.callerNumber = -5;
  f.centerPad = centerPadFor(bbsName);
  return f;
}

}  // namespace briskole::testing
