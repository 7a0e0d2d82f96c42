#include "caller/caller_fields.h"

#include <algorithm>

#include "base/failure.h"
#include "caller/numeric_value.h"

namespace briskole {

float centerPadFor(std::string_view bbsName) { return 12.0f - static_cast<float>(bbsName.size() / 2); }

float bpsRateOf(const CallerRecord& record) {
  std::size_t length = std::min<std::size_t>(record.speedText[0], record.speedText.size() - 1);
  std::string_view speed(reinterpret_cast<const char*>(record.speedText.data()) + 1, length);
  try {
    return toSingle(numericValue(speed));
  } catch (const Failure&) {
    fail("", "read the speed", "the speed " + quoted(speed) + " is too large");
  }
}

CallerFields deriveCallerFields(const CallerRecord& record, const Settings& settings) {
  CallerFields fields;
  fields.callerName = pascalToString(record.callerName);
  fields.firstName = fields.callerName.substr(0, fields.callerName.find(' '));
  fields.location = pascalToString(record.location);
  fields.logonTime = pascalToString(record.logonTime);
  bool newUser = record.newUserFlag > 0;
  fields.newUserYesNo = newUser ? "Yep!" : "Nope";
  fields.newUserWas = newUser ? "Was" : "Wasn't";
  fields.bpsRate = bpsRateOf(record);
  fields.callerNumber = record.callerNumber;
  fields.centerPad = centerPadFor(settings.bbsName);
  return fields;
}

}  // namespace briskole
