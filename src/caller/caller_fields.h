#pragma once
// The printable values derived once per run from the caller record.

#include <cstdint>
#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "config/settings.h"

namespace briskole {

struct CallerFields {
  std::string callerName;
  std::string firstName;
  std::string location;
  std::string logonTime;
  // "Yep!" or "Nope", "Was" or "Wasn't": fixed texts, so views of literals.
  std::string_view newUserYesNo;
  std::string_view newUserWas;
  float bpsRate = 0;
  std::int32_t callerNumber = 0;
  float centerPad = 0;
};

// The blanks before the board's name in the bulletins' title rows: 12 less
// half its length, the half rounded down.
float centerPadFor(std::string_view bbsName);

// Fails when the speed text overflows.
CallerFields deriveCallerFields(const CallerRecord& record, const Settings& settings);
// The same into `fields`, in place; on a failure `fields` is as it was.
void deriveCallerFields(const CallerRecord& record, const Settings& settings, CallerFields& fields);

// The record's speed as `bpsRate` holds it; fails as deriveCallerFields does.
float bpsRateOf(const CallerRecord& record);

}  // namespace briskole
