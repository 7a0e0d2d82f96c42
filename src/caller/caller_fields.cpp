#include "caller/caller_fields.h"

#include "base/failure.h"
#include "caller/numeric_value.h"

namespace briskole {

float centerPadFor(std::string_view bbsName) { return 12.0f - static_cast<float>(bbsName.size() / 2); }

CallerFields deriveCallerFields(const CallerRecord& record, const Settings& settings) {
  CallerFields fields;
  fields.callerName = pascalToString(record.callerName);
  fields.firstName = fields.callerName.substr(0, fields.callerName.find(' '));
  fields.location = pascalToString(record.location);
  fields.logonTime = pascalToString(record.logonTime);
  bool newUser = record.newUserFlag > 0;
  fields.newUserYesNo = newUser ? "Yep!" : "Nope";
  fields.newUserWas = newUser ? "Was" : "Wasn't";
  std::string speed = pascalToString(record.speedText);
  try {
    fields.bpsRate = toSingle(numericValue(speed));
  } catch (const Failure&) {
    fail("", "read the speed", "the speed " + quoted(speed) + " is too large");
  }
  fields.callerNumber = record.callerNumber;
  fields.centerPad = centerPadFor(settings.bbsName);
  return fields;
}

}  // namespace briskole
